// Attaching files to an item or a spec, describing and removing attachments.
// The core copies, names, lists and links the files; these functions ask
// first where needed (converting a single-file item into an item folder, file
// types the assistant can't read, removal), save the document before the core
// rewrites its front matter, reload it afterwards, insert links at the caret
// and bump Workspace::attachmentsVersion. Failures go to Workspace::report.
// Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace agendo::ui {

class Document;
class Workspace;

// The attachments actually added, in the order of `files` (absolute paths).
// `insertLinks` puts their Markdown at the editor's caret; `flashResult`
// confirms the count.
QList<AddedAttachment> addAttachments(Workspace& workspace, const QStringList& files, Document& document,
                                      bool insertLinks, bool flashResult);
// Lets the user choose files and attaches them, confirming the count.
void pickAttachments(Workspace& workspace, Document& document);
// `file` is the attachment's path relative to the item's folder.
void setAttachmentDescription(Workspace& workspace, const QString& file, Document& document);
void removeAttachment(Workspace& workspace, const QString& file, Document& document);

// An attachment's path as a Markdown link target: CommonMark ends a bare target at a space,
// so spaces are written as %20 ("images/shot%201.png").
QString markdownLinkTarget(QString path);

// The freedesktop icon name shown for an attachment of this kind.
QString attachmentIconName(AttachmentKind kind);

}  // namespace agendo::ui
