/*
 * Maps symbol names to icons through one constant table, which also yields the list of names. An
 * icon comes from the desktop's theme where the table gives a theme name and the theme has it,
 * else from the drawing in the resources. Found icons are cached by symbol name. Tinting is a
 * separate step on any icon, and leaves the cached one as it is.
 */
#include "icons/symbol_icons.h"

#include <QHash>
#include <QPainter>

#include <array>

namespace agendo::ui {

namespace {

// One row of the table. The name is both the key callers use and the file name of the drawing, so
// renaming one means renaming the other.
struct Symbol {
    const char* name;
    // Empty where the freedesktop naming has no icon that means the same.
    const char* themeName;
};

// The drawing of each name is app/resources/icons/symbols/<name>.svg.
constexpr std::array symbols{
    // Text formats and blocks.
    Symbol{"textformat", ""},
    Symbol{"textformat.size", ""},
    Symbol{"textformat.size.larger", ""},
    Symbol{"textformat.size.smaller", ""},
    Symbol{"textformat.superscript", ""},
    Symbol{"bold", "format-text-bold"},
    Symbol{"italic", "format-text-italic"},
    Symbol{"strikethrough", "format-text-strikethrough"},
    Symbol{"chevron.left.forwardslash.chevron.right", ""},
    Symbol{"curlybraces", ""},
    Symbol{"list.bullet", ""},
    Symbol{"list.number", ""},
    Symbol{"list.bullet.indent", ""},
    Symbol{"checklist", ""},
    Symbol{"text.quote", ""},
    Symbol{"minus", "list-remove"},
    Symbol{"link", "insert-link"},
    Symbol{"paperclip", "mail-attachment"},
    Symbol{"nosign", ""},
    Symbol{"photo", "insert-image"},
    Symbol{"photo.badge.arrow.down", ""},
    Symbol{"flowchart", ""},
    Symbol{"function", ""},
    Symbol{"doc.text", "text-x-generic"},
    Symbol{"calendar", "x-office-calendar"},
    Symbol{"clock", "preferences-system-time"},
    Symbol{"chevron.right.square", ""},
    // Alerts.
    Symbol{"info.circle", "dialog-information"},
    Symbol{"lightbulb", ""},
    Symbol{"exclamationmark.bubble", ""},
    Symbol{"exclamationmark.triangle", "dialog-warning"},
    Symbol{"exclamationmark.triangle.fill", ""},
    Symbol{"exclamationmark.octagon", "dialog-error"},
    // Tables and alignment.
    Symbol{"tablecells", ""},
    Symbol{"tablecells.badge.ellipsis", ""},
    Symbol{"wand.and.stars", ""},
    Symbol{"arrow.up.and.down.and.arrow.left.and.right", ""},
    Symbol{"text.alignleft", "format-justify-left"},
    Symbol{"text.aligncenter", "format-justify-center"},
    Symbol{"text.alignright", "format-justify-right"},
    Symbol{"text.justify.leading", "format-justify-fill"},
    Symbol{"ellipsis", ""},
    Symbol{"line.3.horizontal", ""},
    Symbol{"minus.circle", ""},
    // Window toolbar and settings.
    Symbol{"text.below.photo", ""},
    Symbol{"sidebar.left", ""},
    Symbol{"plus.square.on.square", ""},
    Symbol{"checkmark.seal", ""},
    Symbol{"checkmark.seal.fill", ""},
    Symbol{"checkmark.shield", ""},
    Symbol{"checkmark.shield.fill", ""},
    Symbol{"arrow.down.document", "document-save-as"},
    Symbol{"doc.richtext", "x-office-document"},
    Symbol{"sparkles", ""},
    Symbol{"list.bullet.clipboard", ""},
    Symbol{"character.cursor.ibeam", ""},
    Symbol{"eye", ""},
    // Window views and the assistant panel.
    Symbol{"arrow.2.squarepath", ""},
    Symbol{"arrow.clockwise", "view-refresh"},
    Symbol{"arrow.left.arrow.right", ""},
    Symbol{"arrow.up.circle.fill", "go-up"},
    Symbol{"checklist.checked", ""},
    Symbol{"checkmark", ""},
    Symbol{"checkmark.circle.fill", ""},
    Symbol{"chevron.down", "go-down"},
    Symbol{"chevron.left", "go-previous"},
    Symbol{"chevron.right", "go-next"},
    Symbol{"circle.dashed", ""},
    Symbol{"circle.lefthalf.filled", ""},
    Symbol{"doc.badge.ellipsis", ""},
    Symbol{"doc.plaintext", "text-x-generic"},
    Symbol{"doc.text.fill", ""},
    Symbol{"doc.text.image", "image-x-generic"},
    Symbol{"doc.zipper", "package-x-generic"},
    Symbol{"eye.slash", ""},
    Symbol{"flag", ""},
    Symbol{"folder", "folder"},
    Symbol{"folder.badge.gearshape", ""},
    Symbol{"folder.badge.plus", "folder-new"},
    Symbol{"globe", ""},
    Symbol{"globe.badge.chevron.backward", ""},
    Symbol{"hand.raised.fill", ""},
    Symbol{"ladybug", ""},
    Symbol{"ladybug.fill", ""},
    Symbol{"lightbulb.fill", ""},
    Symbol{"line.3.horizontal.decrease.circle", ""},
    Symbol{"line.3.horizontal.decrease.circle.fill", ""},
    Symbol{"line.diagonal", ""},
    Symbol{"list.bullet.rectangle", ""},
    Symbol{"magnifyingglass", "edit-find"},
    Symbol{"plus", "list-add"},
    Symbol{"questionmark.bubble", ""},
    Symbol{"rectangle.on.rectangle", ""},
    Symbol{"scroll.fill", ""},
    Symbol{"shippingbox", "package-x-generic"},
    Symbol{"square.and.pencil", ""},
    Symbol{"square.stack.3d.up.fill", ""},
    Symbol{"star", ""},
    Symbol{"star.fill", ""},
    Symbol{"stop.circle.fill", "process-stop"},
    Symbol{"text.document", "text-x-generic"},
    Symbol{"wrench.and.screwdriver", ""},
    Symbol{"wrench.and.screwdriver.fill", ""},
    Symbol{"xmark", ""},
    Symbol{"xmark.circle.fill", ""},
};

}  // namespace

// The first request for a name walks the table, later ones are answered from the cache. "bold"
// asks the theme for "format-text-bold" and falls back to ":/symbols/bold.svg"; "ellipsis" has no
// theme name, so its drawing is used without asking the theme.
QIcon symbolIcon(const QString& name)
{
    // Shared by all callers and not locked, so calls must come from one thread at a time. Whether
    // a name gets the theme's icon or the drawing is settled at its first request and kept while
    // the program runs.
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(name); found != cache.cend()) return *found;
    for (const Symbol& symbol : symbols) {
        if (name != QLatin1String(symbol.name)) continue;
        // Made even when the theme may have the icon, since `fromTheme` takes it as the fallback.
        QIcon drawn(QStringLiteral(":/symbols/%1.svg").arg(name));
        QString themeName = QString::fromLatin1(symbol.themeName);
        QIcon icon = themeName.isEmpty() ? drawn : QIcon::fromTheme(themeName, drawn);
        cache.insert(name, icon);
        return icon;
    }
    // An unknown name gives a null icon. It isn't cached, so asking again walks the whole table
    // again.
    return {};
}

// Paints the icon's shape in one colour. Only its transparency survives, so a theme icon of
// several colours becomes a plain silhouette.
QPixmap tintedPixmap(const QIcon& icon, QSize size, qreal devicePixelRatio, const QColor& color)
{
    QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
    // A null icon gives a null pixmap, which a painter can't be opened on; the caller gets it back
    // as it is.
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    // Takes the colour from the fill and multiplies its opacity by that of the pixel beneath:
    // under an opaque red, a half-transparent edge pixel becomes half-transparent red, and an
    // empty one stays empty. This keeps the smooth edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The size is in device pixels while the painter counts in logical ones. At a ratio of 2, a 16
    // by 16 icon has 32 by 32 pixels, and the rectangle reaches twice as far as needed; what lies
    // outside is clipped, so the whole pixmap is covered.
    painter.fillRect(QRect(QPoint(), pixmap.size()), color);
    return pixmap;
}

// The names in table order, built anew at each call; no icon is loaded for it.
QStringList symbolNames()
{
    QStringList names;
    for (const Symbol& symbol : symbols) names.append(QString::fromLatin1(symbol.name));
    return names;
}

}  // namespace agendo::ui
