// Attaching files from the editor's action strip: the files are picked (or
// named by AGENDO_SCOUTRY_UITEST_PICK), folders and files over 50 MB are
// refused, the rest copied into the item through addAttachments, and links
// to them written into the document, at the caret or appended at the end,
// pictures as images and other files as bullets under "## Attachments".
// Main thread only.
#pragma once

#include "model/attach_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace agendo::ui {

class Document;
class Workspace;

struct AttachLink {
    bool image = false;
    QString md;
    bool operator==(const AttachLink&) const = default;
};

// What attaching reads of a document's editor: whether its text view has its
// window's focus, and where its selection starts (a UTF-16 offset). Nothing
// when the document has no editor or only the preview shows.
struct EditorCaret {
    bool focused = false;
    qsizetype selectionStart = 0;
};
using CaretProbe = std::function<std::optional<EditorCaret>(const Document&)>;

// Files over this size are not attached; a file of exactly this size is.
constexpr qint64 attachSizeLimit = 50LL * 1024 * 1024;

// "images/ in FEAT-1" ("spec-assets/images/" for a spec), as tooltips and the panel name it.
QString attachTarget(const Workspace& workspace, const Document& document, AttachKind kind);

// The refusal of one picked file, or nothing when it may be attached.
std::optional<QString> attachRefusal(const QString& path);

// The UTF-16 offset where the text's front matter ends, or nothing when it
// has none (it must open with "---" and a line break and be closed).
std::optional<qsizetype> frontMatterEnd(const QString& text);

// The text with the links added at its end: pictures as paragraphs of their
// own, other files as bullets in the "## Attachments" section (made when missing).
QString appendLinks(const QList<AttachLink>& links, const QString& text);

// Where the links of a strip button go is decided now (at the caret when the
// editor shows and has focus), then the files are picked.
void attachFromStrip(Workspace& workspace, AttachKind kind, Document& document, const CaretProbe& caret);
void attachPicked(Workspace& workspace, const QStringList& files, AttachKind kind, Document& document, bool atCaret,
                  const CaretProbe& caret);

}  // namespace agendo::ui
