/*
 * Presents a list of attachments as table columns: texts, a tinted symbol and, for missing files,
 * a struck-through name. The owner replaces the whole list through setAttachments, and the model
 * reset makes the attached views ask data() and headerData() again. Nothing is sorted or filtered,
 * so a row number is also the index into attachments(), which the tab depends on.
 */
#include "views/content/attachments_table_model.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace agendo::ui {

QString attachmentKindLabel(AttachmentKind kind)
{
    // Without a default label, compilers that check switches can point out a kind that was
    // forgotten. The return at the end covers values outside the enum.
    switch (kind) {
    case AttachmentKind::image: return QStringLiteral("Image");
    case AttachmentKind::word: return QStringLiteral("Word");
    case AttachmentKind::excel: return QStringLiteral("Excel");
    case AttachmentKind::powerPoint: return QStringLiteral("PowerPoint");
    case AttachmentKind::pdf: return QStringLiteral("PDF");
    case AttachmentKind::markdown: return QStringLiteral("Markdown");
    case AttachmentKind::archive: return QStringLiteral("Archive");
    case AttachmentKind::text: return QStringLiteral("Text");
    case AttachmentKind::log: return QStringLiteral("Log");
    case AttachmentKind::other: return QStringLiteral("Other");
    }
    return QStringLiteral("Other");
}

QString attachmentTableSymbol(AttachmentKind kind)
{
    switch (kind) {
    case AttachmentKind::image: return QStringLiteral("photo");
    case AttachmentKind::word: return QStringLiteral("doc.richtext");
    case AttachmentKind::excel: return QStringLiteral("tablecells");
    case AttachmentKind::powerPoint: return QStringLiteral("rectangle.on.rectangle");
    case AttachmentKind::markdown: return QStringLiteral("doc.plaintext");
    case AttachmentKind::archive: return QStringLiteral("doc.zipper");
    // These three share one symbol, so only the Kind column tells them apart.
    case AttachmentKind::pdf:
    case AttachmentKind::text:
    case AttachmentKind::log: return QStringLiteral("doc.text");
    case AttachmentKind::other: return QStringLiteral("doc");
    }
    return QStringLiteral("doc");
}

void AttachmentsTableModel::setAttachments(QList<AttachmentInfo> attachments)
{
    // The list may only change between these two calls. A reset also clears the selection of
    // attached views, so no row is selected after a reload.
    beginResetModel();
    attachments_ = std::move(attachments);
    endResetModel();
}

int AttachmentsTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a table have no children. The same holds for
    // columnCount.
    return parent.isValid() ? 0 : int(attachments_.size());
}

int AttachmentsTableModel::columnCount(const QModelIndex& parent) const
{
    // The last enumerator serves as the count: with five columns numbered 0 to 4 it is 5. New
    // columns must go before it.
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AttachmentsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= attachments_.size()) return {};
    const AttachmentInfo& attachment = attachments_[index.row()];
    // Fetched on each call rather than stored, so the colours follow a changed application
    // palette.
    const QPalette palette = QGuiApplication::palette();
    switch (index.column()) {
    case name:
        switch (role) {
        // "images/a.png" shows as "a.png"; the tooltip keeps the folder, which tells equal names
        // apart.
        case Qt::DisplayRole: return attachment.file.section(u'/', -1);
        case Qt::ToolTipRole: return attachment.file;
        case Qt::DecorationRole: {
            const QColor color = paletteColor(attachment.exists ? PaletteRole::accent : PaletteRole::red, palette);
            const QIcon symbol = symbolIcon(attachmentTableSymbol(attachment.kind));
            // A symbol that can't be found gives no decoration instead of a blank picture.
            return symbol.isNull() ? QVariant() : QVariant(QIcon(tintedPixmap(symbol, QSize(16, 16), 1, color)));
        }
        case Qt::FontRole: {
            // An empty value leaves the view's own font in place; only a missing file gets
            // another.
            if (attachment.exists) return {};
            QFont struck;
            struck.setStrikeOut(true);
            return struck;
        }
        default: return {};
        }
    case kind: return role == Qt::DisplayRole ? QVariant(attachmentKindLabel(attachment.kind)) : QVariant();
    case size:
        return role == Qt::DisplayRole ? QVariant(formattedFileSize(qint64(attachment.size))) : QVariant();
    case added: return role == Qt::DisplayRole ? QVariant(attachment.added) : QVariant();
    case description:
        if (role == Qt::DisplayRole) return attachment.description;
        if (role == Qt::ForegroundRole) return paletteColor(PaletteRole::secondary, palette);
        return {};
    default: return {};
    }
}

QVariant AttachmentsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Must keep the order of the Column enum, since the section number is used as the index. A
    // section outside the list gets no title.
    static const QStringList titles{"Name", "Kind", "Size", "Added", "Description"};
    return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
}

}  // namespace agendo::ui
