// The program's own upkeep of an agendo folder's agent instruction files, kept
// from writing behind the user's open AGENTS.md or CLAUDE.md.
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "model/document.h"
#include "model/repo_reading.h"

#include <filesystem>
#include <functional>
#include <utility>

namespace agendo::ui {

bool Workspace::writeInstructions(const QString& folder)
{
    return writeInstructions(folder, this->folder(folder));
}

bool Workspace::writeInstructions(const QString& folder, const FolderNode* node)
{
    if (node && !takeInstructionsIntoDocuments(folder, node->kind)) return false;
    // The open ones took the block into their own text and save it themselves: a write here
    // would land behind them, over an outside change their save has yet to ask about.
    repo_->writeInstructionsExcept(folder, openPaths());
    return true;
}

bool Workspace::bringInstructionsUpToDate(const RepoSnapshot& snapshot)
{
    bool wrote = false;
    for (const QString& folder : snapshot.outdatedInstructions) {
        if (awaitsAnswerAboutOutsideChange(folder)) continue;
        try {
            wrote = writeInstructions(folder, findFolder(snapshot.scan.folders, folder)) || wrote;
        } catch (const AgendoError&) {
            // Tried again on the next refresh.
        }
    }
    return wrote;
}

// The user's edits over a file another program changed are theirs to settle, by the question
// their save asks. Until then the program's upkeep neither rewrites them (its block may leave
// nothing unsaved, and the document would then take the other program's text without a
// question) nor writes the folder's files behind the document.
bool Workspace::awaitsAnswerAboutOutsideChange(const QString& folder) const
{
    for (const QString& path : {agentsFilePath(folder), claudeFilePath(folder)}) {
        const Document* document = documentFor(path);
        if (document && document->isDirty() && document->changedOnDisk()) return true;
    }
    return false;
}

FolderNode Workspace::setFolderKind(const QString& folder, FolderKind kind)
{
    const FolderNode node = repo_->setFolderKindExcept(folder, kind, openPaths());
    takeInstructionsIntoDocuments(folder, node.kind);
    return node;
}

bool Workspace::takeInstructionsIntoDocuments(const QString& folder, FolderKind kind)
{
    using Upkeep = std::function<QString(const QString&)>;
    const Upkeep agents = [kind](const QString& text) { return agentsText(text, kind); };
    const Upkeep claude = [](const QString& text) { return claudeText(text).value_or(text); };
    // CLAUDE.md a link to AGENTS.md is AGENTS.md under another name.
    std::error_code unknown;
    const bool oneFile = std::filesystem::equivalent(absolutePath(agentsFilePath(folder)),
                                                     absolutePath(claudeFilePath(folder)), unknown);
    const std::pair<Document*, Upkeep> open[] = {{documentFor(agentsFilePath(folder)), agents},
                                                 {documentFor(claudeFilePath(folder)), oneFile ? agents : claude}};
    for (const auto& [document, upkeep] : open) {
        if (document && document->inReview()) return false;
    }
    bool unsaved = false;
    for (const auto& [document, upkeep] : open) {
        if (!document) continue;
        // The new text is made from the file as it stands now, not as the document last read it.
        if (!document->isDirty()) document->reloadIfChangedOnDisk();
        const QString text = upkeep(document->text());
        if (text != document->text()) editInDocument(*document, text, QStringLiteral("Update Agent Instructions"));
        unsaved = unsaved || document->isDirty();
    }
    return !unsaved;
}

}  // namespace agendo::ui
