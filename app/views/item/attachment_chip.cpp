/*
 * Shows an attachment of an item as a small painted chip and offers the actions on its file by
 * double click and context menu. The chip keeps the attachment's data from its construction, so
 * its look doesn't follow later changes. The file itself is looked up again at each double click
 * and each opening of the menu, through existingLocation(), and without a location nothing can be
 * opened or revealed. The edits, describing and removing, are passed on to functions that work on
 * the document.
 */
#include "views/item/attachment_chip.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "kit/desktop_hooks.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/workspace.h"
#include "views/item/quick_look.h"
#include "views/item/status_chip.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace agendo::ui {
namespace {

// The part after the last slash: "shots/a.png" gives "a.png", and a path without a slash is
// returned whole.
QString fileName(const AttachmentInfo& attachment)
{
    return attachment.file.section(QLatin1Char('/'), -1);
}

// The location when the file is there now.
std::optional<QString> existingLocation(const Workspace& workspace, const Document& document,
                                        const AttachmentInfo& attachment)
{
    // The recorded flag is tested first, which spares a missing file the lookup. The disk is asked
    // as well, because the file may have gone since the flag was set, and isFile() also turns down
    // a folder of that name.
    if (!attachment.exists) return std::nullopt;
    std::optional<QString> location = attachmentLocation(workspace, document, attachment);
    if (!location || !QFileInfo(*location).isFile()) return std::nullopt;
    return location;
}

void openFile(const QString& path)
{
    // The beep is the only sign the user gets here when the file can't be opened.
    if (!desktopHooks().openWithDefaultApplication(path)) desktopHooks().beep();
}

}  // namespace

QString attachmentSymbol(AttachmentKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. The return after the switch covers values outside the enum.
    switch (kind) {
    case AttachmentKind::image: return QStringLiteral("photo");
    case AttachmentKind::word: return QStringLiteral("doc.richtext");
    case AttachmentKind::excel: return QStringLiteral("tablecells");
    case AttachmentKind::powerPoint: return QStringLiteral("rectangle.on.rectangle");
    case AttachmentKind::pdf: return QStringLiteral("doc.text.fill");
    case AttachmentKind::markdown: return QStringLiteral("text.document");
    case AttachmentKind::archive: return QStringLiteral("doc.zipper");
    case AttachmentKind::text: return QStringLiteral("doc.plaintext");
    case AttachmentKind::log: return QStringLiteral("list.bullet.rectangle");
    case AttachmentKind::other: return QStringLiteral("paperclip");
    }
    return QStringLiteral("paperclip");
}

// An image gets a leading "!", which makes Markdown show it in place instead of linking to it. The
// image "shots/my view.png" gives "![my view.png](shots/my%20view.png)": the label keeps its
// space, the target can't.
QString attachmentMarkdownLink(const AttachmentInfo& attachment)
{
    // The target as the attach buttons write it, each space "%20": a target with a bare space is
    // no link in Markdown, so the path exactly as recorded would not work where it is pasted.
    const QString link = QStringLiteral("[%1](%2)").arg(fileName(attachment), markdownLinkTarget(attachment.file));
    return attachment.kind == AttachmentKind::image ? QLatin1Char('!') + link : link;
}

QString attachmentHelpText(const AttachmentInfo& attachment)
{
    QStringList lines{attachment.file, attachment.description};
    if (!attachment.exists) lines.append(QStringLiteral("Missing on disk"));
    // Drops the empty lines, so an attachment without a description leaves no gap in the tooltip.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Says where the recorded path leads, not whether a file is there; existingLocation() adds that
// check. A path the repository refuses with an exception gives no location, so callers need no try
// of their own.
std::optional<QString> attachmentLocation(const Workspace& workspace, const Document& document,
                                          const AttachmentInfo& attachment)
{
    try {
        return workspace.repo()->attachmentPath(document.path(), attachment.file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The location is looked up once, as the menu is built, and the actions keep a copy of the path.
// Without a location the path is empty and the entries that would use it are disabled. Copy Link
// stays enabled, since it needs only the recorded path.
QList<MenuEntry> attachmentMenu(Workspace& workspace, Document& document, const AttachmentInfo& attachment)
{
    const std::optional<QString> location = existingLocation(workspace, document, attachment);
    const QString path = location.value_or(QString());
    // During a review the attachment can still be opened and copied, but not described or removed.
    const bool editable = !document.inReview();
    // Makes the action for an edit. The returned function holds weak pointers and its own copy of
    // the file name, because it may run after the workspace or the document has gone, and it then
    // does nothing. The outer lambda captures by reference, which is fine as it is used only
    // before this function returns.
    auto onDocument = [&](void (*edit)(Workspace&, const QString&, Document&)) {
        return [w = QPointer<Workspace>(&workspace), d = QPointer<Document>(&document), file = attachment.file, edit] {
            if (w && d) edit(*w, file, *d);
        };
    };
    return {
        {MenuEntry::Kind::action, QStringLiteral("Open"), location.has_value(), {}, [path] { openFile(path); }, {}},
        {MenuEntry::Kind::action, QStringLiteral("Quick Look"), location.has_value(), {},
         [path] { QuickLookWindow::shared().show(path); }, {}},
        {MenuEntry::Kind::action, revealInFileManagerTitle, location.has_value(), {},
         [path] { desktopHooks().reveal({path}); }, {}},
        {MenuEntry::Kind::action, QStringLiteral("Copy Link"), true, {},
         [link = attachmentMarkdownLink(attachment)] { desktopHooks().copyText(link); }, {}},
        MenuEntry::divider(),
        {MenuEntry::Kind::action, QStringLiteral("Describe…"), editable, {}, onDocument(&setAttachmentDescription), {}},
        {MenuEntry::Kind::action, QStringLiteral("Remove…"), editable, {}, onDocument(&removeAttachment), {}},
    };
}

AttachmentChip::AttachmentChip(Workspace& workspace, Document& document, const AttachmentInfo& attachment, QWidget* parent)
    : QFrame(parent), workspace_(&workspace), document_(&document), attachment_(attachment)
{
    setObjectName(QStringLiteral("attachment:") + attachment.file);
    setAccessibleName(fileName(attachment));
    setToolTip(attachmentHelpText(attachment));
    const QFont caption = captionFont(font());
    setFont(caption);

    // For a missing file this orange colours the symbol, the name and the size alike, so the whole
    // chip reads as a warning.
    const QColor ink = paletteColor(attachment.exists ? PaletteRole::primary : PaletteRole::orange, palette());
    fill_ = paletteColor(PaletteRole::secondary, palette(), 0.12);
    // Painted rather than styled: a style sheet per chip made a header of 50 chips take tens of milliseconds.
    QPalette inked = palette();
    inked.setColor(QPalette::WindowText, ink);
    // Set on the chip itself, so the name label takes the ink from its parent's palette. The size
    // label gets a palette of its own further down.
    setPalette(inked);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    auto* symbol = new QLabel(this);
    const int side = QFontMetrics(caption).height();
    // A missing file shows the warning triangle in place of the symbol of its kind.
    const QString symbolName = attachment.exists ? attachmentSymbol(attachment.kind) : QStringLiteral("exclamationmark.triangle");
    symbol->setObjectName(QStringLiteral("symbol:") + symbolName);
    symbol->setPixmap(tintedPixmap(symbolIcon(symbolName), QSize(side, side), devicePixelRatioF(), ink));
    auto* name = new QLabel(fileName(attachment), this);
    // A label guesses its text format by default, so a file name that looks like markup would be
    // rendered instead of shown as it is.
    name->setTextFormat(Qt::PlainText);
    auto* size = new QLabel(formattedFileSize(qint64(attachment.size)), this);
    const QColor secondary = attachment.exists ? paletteColor(PaletteRole::secondary, palette()) : ink;
    QPalette muted = inked;
    muted.setColor(QPalette::WindowText, secondary);
    size->setPalette(muted);
    for (QLabel* label : {symbol, name, size}) {
        label->setFont(caption);
        row->addWidget(label);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Paints just the rounded background; the labels are child widgets and draw themselves on top of
// it.
void AttachmentChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
}

void AttachmentChip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted before the checks, so the double click doesn't travel on to the parent widget even
    // when nothing is opened.
    event->accept();
    if (!workspace_ || !document_) return;
    // Nothing is opened for a missing file, nor for a path outside the item's folder.
    if (const std::optional<QString> location = existingLocation(*workspace_, *document_, attachment_)) openFile(*location);
}

void AttachmentChip::contextMenuEvent(QContextMenuEvent* event)
{
    if (!workspace_ || !document_) return;
    // Not this chip's child: an entry's question may see the header built anew, and the chip go,
    // before the menu has returned.
    QMenu menu;
    addEntries(menu, attachmentMenu(*workspace_, *document_, attachment_));
    // This runs an event loop of its own, and the chip may be deleted before it returns. Nothing
    // after it may touch a member.
    menu.exec(event->globalPos());
}

}  // namespace agendo::ui
