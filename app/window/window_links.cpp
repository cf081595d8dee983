// Links followed from a document, files dropped on the window, and images picked for the item.
#include "window/workspace_window_controller.h"

#include "editor/editor_controller.h"
#include "editor/editor_media.h"
#include "editor/markdown_text_view.h"
#include "kit/desktop_hooks.h"
#include "model/attach_kind.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/path_normalization.h"
#include "model/workspace.h"
#include "preview/preview_controller.h"
#include "window/document_editor.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace agendo::ui {
namespace {

// The formats are asked of Qt at run time, so the filter offers just what the installed image
// plugins can read.
QString imageNameFilter()
{
    QStringList formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) formats << QString::fromLatin1(format);
    return nameFilter(QStringLiteral("Images"), formats);
}

}  // namespace

// Tries the link as an anchor in the preview, then as a web address, and last as a file of
// `document`. With no document, or a path that leads to no existing file, it beeps.
void WorkspaceWindowController::openRelativeLink(const QString& link, Document* document)
{
    if (link.startsWith(u'#')) {
        ensurePreview();
        preview_->scrollToAnchor(link.mid(1));
        return;
    }
    // Tested before the fragment is cut off, so a web address keeps its own.
    if (openWebAddress(QUrl(link, QUrl::StrictMode))) return;
    // The file is looked up without its fragment: "notes/a.md#setup" resolves "notes/a.md".
    const QString path = link.section(u'#', 0, 0);
    const std::optional<QString> file = document ? document->resolve(path) : std::nullopt;
    if (!file || !QFileInfo::exists(*file)) return desktopHooks().beep();
    if (PathNormalization::isMarkdownFile(*file)) {
        const QString& root = workspace_->rootPath();
        // A Markdown file outside the root falls through to the default application.
        if (const std::optional<QString> inside = PathNormalization::canonicalInside(*file, root)) {
            workspace_->open(QDir(root).relativeFilePath(*inside), true);
            return;
        }
    }
    // Never a program: a cloned repo's link must not start one.
    if (!desktopHooks().openWithDefaultApplication(*file)) desktopHooks().beep();
}

// Markdown files inside the repo open in the workspace; the rest are gathered and attached
// together to the selected document.
void WorkspaceWindowController::openDropped(const QList<QUrl>& urls)
{
    const QString& root = workspace_->rootPath();
    QStringList others;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        const std::optional<QString> inside = PathNormalization::isMarkdownFile(path) ? PathNormalization::canonicalInside(path, root) : std::nullopt;
        if (inside) workspace_->open(QDir(root).relativeFilePath(*inside), true);
        else others.append(path);
    }
    if (others.isEmpty()) return;
    // Read after the loop, so this is the selection as the files opened above left it.
    Document* target = workspace_->selected();
    // Without a fitting target nothing is attached, but the files opened above stay open.
    if (!target || target->inReview() || target->isPendingNewFile()) return desktopHooks().beep();
    addAttachments(*workspace_, others, *target, false, true);
}

// A cancelled dialog gives an empty list, and nothing is inserted.
void WorkspaceWindowController::pickImage()
{
    Document* document = workspace_->selected();
    if (!document) return;
    const QStringList files = dialogs_->runOpenFiles(
        {QStringLiteral("Choose images to add to the item. They are copied into its images folder."),
         QStringLiteral("Add"), {imageNameFilter()}});
    // The dialog ran its own event loop: the selection may have closed meanwhile.
    if (files.isEmpty() || workspace_->selected() != document) return;
    editorFor(*document).editor().media().insertImageFiles(files);
}

}  // namespace agendo::ui
