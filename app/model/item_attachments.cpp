/*
 * Carries out what a user does with a document's attachments: adding, picking, describing and
 * removing them. Each change follows one order: ask the user, save pending edits, let the repo do
 * the work, then reload the document and raise the attachments version. Picking ends in the same
 * path as adding. Repo failures go through reportedCall(), and their effect differs: adding goes
 * on with the next file, describing still refreshes, removing stops.
 */
#include "model/item_attachments.h"

#include "agendo_core_wrappers.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_moves.h"
#include "model/reported_call.h"
#include "model/workspace.h"

#include <QFileInfo>

namespace agendo::ui {
namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

QString fileName(const QString& path)
{
    // Empty sections are skipped, so a folder given as "/tmp/photos/" yields "photos" instead of
    // an empty name.
    return path.section(u'/', -1, -1, QString::SectionSkipEmpty);
}

bool confirmUnreadableType(Workspace& workspace, const QString& name)
{
    if (!needsAttachmentConfirmation(name)) return true;
    Alert alert;
    alert.message = QStringLiteral("Attach %1?").arg(quoted(name));
    alert.informativeText =
        QStringLiteral("This file type isn't one the assistant can read. It is stored as kind \u201Cother\u201D.");
    alert.buttons = {QStringLiteral("Attach"), QStringLiteral("Cancel")};
    alert.skippedInUiTest = true;
    // The result is a position in the button list: 0 is Attach, and anything else leaves the file
    // out.
    return workspace.dialogs().runAlert(alert) == 0;
}

}  // namespace

// A path that names no file gets the folder message too: either way there is
// nothing to copy.
QList<AddedAttachment> addAttachments(Workspace& workspace, const QStringList& files, Document& document,
                                      bool insertLinks, bool flashResult)
{
    // Returns before any prompt, save or refresh when there is nothing to add or the document is
    // in review.
    if (files.isEmpty() || document.inReview()) return {};
    const bool isSpec = workspace.isSpec(document.path());
    // A spec takes attachments where it is; another document that isn't a folder item must be
    // converted first, and declining ends the call with nothing copied.
    if (!isSpec && !workspace.isFolderItem(document.path()) &&
        !offerConversion(workspace, document, QStringLiteral("Attachments are stored in the item's own folder."))) {
        return {};
    }
    // Comes before the repo call and the reload, so that pending edits are on disk by then.
    saveIfDirty(&document);

    QList<AddedAttachment> added;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile()) {
            workspace.report(AgendoError(
                AgendoError::Kind::Invalid,
                QStringLiteral("%1 is a folder. Zip it first, then attach the zip file.").arg(quoted(fileName(file)))));
            // One unsuitable file doesn't stop the others; it is reported and the loop goes on.
            continue;
        }
        if (!confirmUnreadableType(workspace, info.fileName())) continue;
        const auto attachment =
            reportedCall(workspace, [&] { return workspace.repo()->addAttachment(document.path(), file); });
        if (attachment) added.append(*attachment);
    }
    // A spec's list lives outside its text.
    if (!isSpec) workspace.reloadOpenDocument(document.path(), false);
    // Links go in after the reload, into the text it leaves, one per line with no line feed after
    // the last. Only files that were really added have one.
    if (insertLinks && !added.isEmpty()) {
        QStringList links;
        for (const AddedAttachment& attachment : added) links.append(attachment.markdown);
        document.insertAtCaret(links.join(u'\n'));
    }
    // Reached even when every file was skipped or failed, so the views refresh either way.
    workspace.bumpAttachmentsVersion();
    workspace.loadItems();
    if (flashResult && !added.isEmpty()) {
        const qsizetype count = added.size();
        // The second argument is just the plural ending: "Attached 1 file." but "Attached 3
        // files."
        emit workspace.flash(QStringLiteral("Attached %1 file%2.").arg(count).arg(count == 1 ? "" : "s"));
    }
    return added;
}

void pickAttachments(Workspace& workspace, Document& document)
{
    OpenFilesPrompt prompt;
    prompt.message = QStringLiteral("Choose files to attach to %1. Images go in images/, other files in attachments/.")
                         .arg(document.displayName());
    prompt.acceptLabel = QStringLiteral("Attach");
    const QStringList files = workspace.dialogs().runOpenFiles(prompt);
    // An empty choice needs no test here, as addAttachments() returns at once for it. No links are
    // inserted, but the result is flashed.
    addAttachments(workspace, files, document, false, true);
}

void setAttachmentDescription(Workspace& workspace, const QString& file, Document& document)
{
    QString current;
    try {
        // Looks up the present description just to prefill the prompt; a file not in the list
        // leaves it empty.
        for (const AttachmentInfo& attachment : workspace.repo()->listAttachments(document.path())) {
            if (attachment.file == file) {
                current = attachment.description;
                break;
            }
        }
    } catch (const AgendoError&) {
        // Then the prompt starts empty.
    }
    TextPrompt prompt;
    prompt.title = QStringLiteral("Describe %1").arg(quoted(fileName(file)));
    prompt.message = QStringLiteral("Agents read this description to decide whether the file is relevant.");
    prompt.initialText = current;
    const std::optional<QString> description = promptText(workspace.dialogs(), prompt, true);
    // No value ends the call with nothing saved or changed. An empty string is a value and is
    // passed on as the new description.
    if (!description) return;
    saveIfDirty(&document);
    // A failed change still brings the document and the attachment views in step.
    reportedCall(workspace, [&] { workspace.repo()->setAttachmentDescription(document.path(), file, *description); });
    workspace.reloadOpenDocument(document.path(), false);
    workspace.bumpAttachmentsVersion();
}

void removeAttachment(Workspace& workspace, const QString& file, Document& document)
{
    Alert alert;
    alert.message = QStringLiteral("Remove %1?").arg(quoted(fileName(file)));
    alert.informativeText =
        QStringLiteral("The file is deleted from the item's folder. You can get it back from git if it was committed.");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    // Counts into the button list above, where 0 is Remove, the same number the answer is compared
    // with.
    alert.destructiveButton = 0;
    if (workspace.dialogs().runAlert(alert) != 0) return;
    saveIfDirty(&document);
    // After a failed removal the document and the attachments version stay untouched, unlike after
    // a failed description change.
    if (!reportedCall(workspace, [&] { workspace.repo()->removeAttachment(document.path(), file); })) return;
    workspace.reloadOpenDocument(document.path(), false);
    workspace.bumpAttachmentsVersion();
}

QString attachmentIconName(AttachmentKind kind)
{
    // With no default case, a compiler can warn when a new kind lacks an icon; the empty name
    // below covers values outside the enum.
    switch (kind) {
    case AttachmentKind::image: return QStringLiteral("image-x-generic");
    case AttachmentKind::word: return QStringLiteral("x-office-document");
    case AttachmentKind::excel: return QStringLiteral("x-office-spreadsheet");
    case AttachmentKind::powerPoint: return QStringLiteral("x-office-presentation");
    case AttachmentKind::pdf: return QStringLiteral("application-pdf");
    case AttachmentKind::markdown: return QStringLiteral("text-markdown");
    case AttachmentKind::archive: return QStringLiteral("package-x-generic");
    case AttachmentKind::text: return QStringLiteral("text-x-generic");
    case AttachmentKind::log: return QStringLiteral("text-x-log");
    case AttachmentKind::other: return QStringLiteral("mail-attachment");
    }
    return {};
}

QString markdownLinkTarget(QString path)
{
    // Works on its own copy of the path, so the caller's string stays as it was: "my file.png"
    // becomes "my%20file.png".
    return path.replace(u' ', QStringLiteral("%20"));
}

}  // namespace agendo::ui
