#include "walk_checks.h"

#include "model/front_matter_part.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace agendo::ui::test {
namespace {

const QStringList losingAnswers{QStringLiteral("Load from Disk"), QStringLiteral("Reload"), QStringLiteral("Don't Save")};

// A question about `document` was answered in the step; with `losing`, with a button that lets its edits go.
bool answered(const StepRecord& step, const DocumentState& document, bool losing)
{
    for (const Answer& answer : step.answers) {
        const bool aboutIt = answer.message.contains(document.path) ||
                             (!document.displayName.isEmpty() && answer.message.contains(document.displayName));
        if (aboutIt && (!losing || losingAnswers.contains(answer.button))) return true;
    }
    return false;
}

// `after` is `before` with text added at one place: nothing of it was lost.
bool onlyAdded(const QString& before, const QString& after)
{
    if (after.size() < before.size()) return false;
    qsizetype prefix = 0;
    while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
    return QStringView(after).right(before.size() - prefix) == QStringView(before).mid(prefix);
}

// The part of `before` that `after` replaced: what lies between their common start and end.
struct Replacement {
    qsizetype at = 0;
    QStringView removed;
    QStringView added;
};

Replacement replacement(const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, QStringView(before).mid(prefix, before.size() - prefix - suffix),
            QStringView(after).mid(prefix, after.size() - prefix - suffix)};
}

// `text` as a save of an item writes it: with today's `updated:` date (when the setting is on),
// over whatever the user typed into that line.
QString withUpdatedDate(const QString& text)
{
    const std::optional<FrontMatterEdit> edit = documentUpdatedDateEdit(text);
    return edit ? QString(text).replace(edit->utf16Start, edit->utf16Length, edit->replacement) : text;
}

// The step saved `text` of the document, or that text with the `updated:` date, where the save sets one.
bool savedInStep(const StepRecord& step, const QUuid& id, const QString& text)
{
    return std::any_of(step.saves.begin(), step.saves.end(), [&](const SavedText& save) {
        return save.id == id && (save.text == text || (save.dated && save.text == withUpdatedDate(text)));
    });
}

// Some document saved `text` in the step.
bool anySaved(const StepRecord& step, const QString& text)
{
    return std::any_of(step.saves.begin(), step.saves.end(),
                       [&](const SavedText& save) { return savedInStep(step, save.id, text); });
}

std::string shown(QStringView text)
{
    const QString cut = text.size() > 120 ? text.left(120).toString() + QStringLiteral("…") : text.toString();
    return "\"" + cut.toStdString() + "\"";
}

// The text of an instruction file around its managed block: before the begin marker, and after
// the end marker and the one line break that closes the block. Nothing when it holds no block.
struct AroundBlock {
    std::string above;
    std::string below;
};

std::optional<AroundBlock> aroundBlock(const std::string& text)
{
    const std::size_t begin = text.find("<!-- agendo:begin");
    const std::string endMarker = "<!-- agendo:end -->";
    const std::size_t end = text.find(endMarker);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return std::nullopt;
    std::string below = text.substr(end + endMarker.size());
    if (below.starts_with("\r\n")) below.erase(0, 2);
    else if (below.starts_with("\n") || below.starts_with("\r")) below.erase(0, 1);
    return AroundBlock{text.substr(0, begin), below};
}

// The upkeep wrote `after` over `before` (none: the file was missing) changing the managed block
// only: empty when every byte of the user's is where it was, else what happened.
std::string upkeepKept(const std::optional<std::string>& before, const std::string& after, bool claude)
{
    if (!before) return {};
    if (claude) {
        // Left alone, or led by the lines that point at AGENTS.md, the user's text after them unchanged.
        return after.ends_with(*before) ? std::string() : "the user's text of CLAUDE.md is no longer whole after it";
    }
    const std::optional<AroundBlock> now = aroundBlock(after);
    if (!now) return "it holds no managed block";
    if (const std::optional<AroundBlock> old = aroundBlock(*before)) {
        if (now->above != old->above) return "the user's text above the block changed";
        if (now->below != old->below) return "the user's text below the block changed";
        return {};
    }
    // A file without a whole block gets one on top, an empty line, and its old text as it was.
    if (!now->above.empty() || now->below != "\n" + *before) {
        return "the block was not put on top of the user's text, followed by an empty line and that text unchanged";
    }
    return {};
}

}  // namespace

std::string changeBetween(const QString& before, const QString& after)
{
    const Replacement change = replacement(before, after);
    return "at " + std::to_string(change.at) + ", " + shown(change.removed) + " became " + shown(change.added);
}

std::string instructionName(const Observation& seen, const std::string& path)
{
    if (isInstructionFile(path)) return std::filesystem::path(path).filename().string();
    const auto linked = seen.linkedInstructions.find(path);
    return linked == seen.linkedInstructions.end() ? std::string() : linked->second;
}

// A document open in `seen` saved `text` in the step: with `own`, one open on the file `path`
// itself; otherwise one open under another name, a link that leads to `path`.
bool savedByDocument(const Observation& seen, const StepRecord& step, const std::string& path, const QString& text,
                     bool own)
{
    const QString relative = QString::fromStdString(path.substr(path.find('/') + 1));
    return std::any_of(seen.documents.begin(), seen.documents.end(), [&](const DocumentState& document) {
        return (document.path == relative) == own && savedInStep(step, document.id, text);
    });
}

std::set<std::string> upkeepWrites(const Observation& before, const Observation& after, const StepRecord& step)
{
    std::set<std::string> written;
    for (const auto& [path, bytes] : after.files) {
        const std::string beforeName = instructionName(before, path);
        const std::string afterName = instructionName(after, path);
        // What an applied review writes is the user's choice, also into a file a link in an
        // instruction file's place leads to.
        if ((beforeName.empty() && afterName.empty()) || step.reviewed.contains(path)) continue;
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        // The upkeep goes through an open document: it takes in the file as it stands (a change
        // from outside too) and saves it with the new block. Such a save changed the managed part
        // only, every byte of the user's text as the step found it kept.
        const QString text = readLines(bytes).text();
        // The file a link in an instruction file's place leads to, saved by its own document, holds
        // the user's text, even text typed above everything, where CLAUDE.md's header would go. An
        // instruction file saved by a document open on a link to it holds the user's typing, even in
        // the block: the upkeep goes only through a document open on the instruction file itself.
        const bool own = !isInstructionFile(path);
        if (savedByDocument(before, step, path, text, own) || savedByDocument(after, step, path, text, own)) continue;
        const bool claude = beforeName == "CLAUDE.md" || afterName == "CLAUDE.md";
        const bool managedOnly = old != before.files.end() && upkeepKept(old->second, bytes, claude).empty();
        if (!anySaved(step, text) || managedOnly) written.insert(path);
    }
    return written;
}

std::vector<std::string> checkStep(const Observation& before, const Observation& after, const StepRecord& step)
{
    std::vector<std::string> faults = step.faults;
    for (const auto& [path, bytes] : after.outside) {
        const auto old = before.outside.find(path);
        if (old == before.outside.end() || old->second != bytes) faults.push_back("written outside the repo: " + path);
    }
    for (const auto& [path, bytes] : before.outside) {
        if (!after.outside.contains(path)) faults.push_back("removed outside the repo: " + path);
    }
    // Converting an item into an item folder at the user's word moves its file to the README.md of a new folder.
    const bool converted = std::any_of(step.answers.begin(), step.answers.end(),
                                       [](const Answer& answer) { return answer.button == u"Convert"; });
    const auto movedByConversion = [&](const std::string& path) {
        return converted && path.ends_with("/README.md") && !before.files.contains(path);
    };
    const bool conversionArrived = std::any_of(after.files.begin(), after.files.end(),
                                               [&](const auto& file) { return movedByConversion(file.first); });
    for (const auto& [path, bytes] : before.files) {
        // A temporary file comes and goes while a worker writes; only one that stays is a fault.
        if (!after.files.contains(path) && !conversionArrived && !path.ends_with(".agendo-tmp")) {
            faults.push_back(path + " vanished");
        }
    }
    const std::set<std::string> upkeep = upkeepWrites(before, after, step);

    std::map<QUuid, const DocumentState*> now;
    for (const DocumentState& document : after.documents) now[document.id] = &document;
    std::vector<const DocumentState*> every;
    for (const DocumentState& document : before.documents) every.push_back(&document);
    for (const DocumentState& document : after.documents) every.push_back(&document);

    for (const auto& [path, bytes] : after.files) {
        if (path.ends_with(".agendo-tmp")) {
            if (before.files.contains(path)) faults.push_back("a temporary file was left: " + path);
            continue;
        }
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        // What an applied review writes is the user's choice, hunk by hunk.
        if (step.reviewed.contains(path) || movedByConversion(path)) continue;
        if (upkeep.contains(path)) {
            const bool claude =
                instructionName(before, path) == "CLAUDE.md" || instructionName(after, path) == "CLAUDE.md";
            const std::optional<std::string> was =
                old == before.files.end() ? std::nullopt : std::optional<std::string>(old->second);
            std::string why = upkeepKept(was, bytes, claude);
            // A document may have saved the file earlier in the step: the upkeep wrote over that text.
            const std::string text = readLines(bytes).text().toStdString();
            for (const SavedText& save : step.saves) {
                if (!why.empty() && upkeepKept(save.text.toStdString(), text, claude).empty()) why.clear();
            }
            if (!why.empty()) {
                faults.push_back("the application's upkeep of " + path + " changed more than its managed block: " + why);
            }
            continue;
        }
        const QString text = readLines(bytes).text();
        // Two documents can hold one text (one file under two names, one opened during the step):
        // the one that saved it in this step wrote it.
        const DocumentState* writer = nullptr;
        for (const DocumentState* document : every) {
            const bool savedIt = savedInStep(step, document->id, text);
            if ((document->text == text && !writer) || savedIt) writer = document;
        }
        if (!writer) {
            faults.push_back(path + " was written with a text no open document had: " + shown(text));
            continue;
        }
        if (old == before.files.end()) {
            if (step.kind != StepKind::save && !answered(step, *writer, false)) {
                faults.push_back(path + " was written again after it was deleted, by a save no one asked for");
            }
            continue;
        }
        // A question about the file, answered, may have loaded or kept a text of other breaks.
        if (!answered(step, *writer, false)) {
            if (const std::string why = untouchedBytesKept(old->second, bytes); !why.empty()) {
                faults.push_back(path + ": " + why);
            }
        }
        // The document's record as the step began: what it knew of its file. One opened during the
        // step read the file as it found it then.
        const DocumentState* known = nullptr;
        for (const DocumentState& document : before.documents) {
            if (document.id == writer->id) known = &document;
        }
        const QString disk = readLines(old->second).text();
        if (known && known->synced && *known->synced != disk && !answered(step, *writer, false)) {
            faults.push_back(path + " was overwritten without a question, though it had changed on disk since "
                                    "the document read it: the change from outside, " + shown(disk) + ", is lost");
        }
    }

    for (const DocumentState& document : before.documents) {
        // A document whose text is what it last read or wrote has nothing unsaved, whatever its
        // flag says until the dirty check runs: its file may have moved out of the repo since.
        const bool saved = savedInStep(step, document.id, document.text) || document.synced == document.text;
        if (!document.dirty || saved || step.edited == document.id || answered(step, document, true)) continue;
        if (const auto later = now.find(document.id); later != now.end()) {
            // The upkeep of an open instruction file is an undoable edit of its document that renews
            // the managed block, which the user's edits inside it don't outlast.
            const std::string instructions = instructionName(before, document.path.toStdString());
            const bool upkeep = !instructions.empty() && upkeepKept(document.text.toStdString(),
                                                                    later->second->text.toStdString(),
                                                                    instructions == "CLAUDE.md")
                                                             .empty();
            if (!onlyAdded(document.text, later->second->text) && !answered(step, *later->second, true) && !upkeep) {
                faults.push_back("the unsaved text of " + document.path.toStdString() + " changed without a question: " +
                                 changeBetween(document.text, later->second->text));
            }
            continue;
        }
        bool kept = false;
        for (const auto& [path, bytes] : after.files) kept = kept || readLines(bytes).text() == document.text;
        if (!kept) {
            faults.push_back(document.path.toStdString() + " was closed with unsaved text that no file holds: " +
                             shown(document.text));
        }
    }
    return faults;
}

}  // namespace agendo::ui::test
