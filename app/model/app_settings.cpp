/*
 * Keeps each preference in a member and mirrors it to a DefaultsStore. After the constructor has
 * filled the members, the getters answer from memory, so a change made to the store by other means
 * is not noticed. A setter updates the member, writes the store and emits the signal, in that
 * order, mostly through `assign`. The key text stands both in the constructor and in the setter,
 * and the two must stay equal, or a saved preference is not found at the next start.
 */
#include "model/app_settings.h"

#include <QFontDatabase>

namespace agendo::ui {
namespace {

// One overload per type of value, picked by the static type of the argument, so what is written
// has the type the constructor reads back. A bare string literal would pick the bool overload:
// pass a QString.
void store(DefaultsStore& defaults, const char* key, bool value) { defaults.setBool(QLatin1StringView(key), value); }
void store(DefaultsStore& defaults, const char* key, int value) { defaults.setInt(QLatin1StringView(key), value); }
void store(DefaultsStore& defaults, const char* key, double value) { defaults.setDouble(QLatin1StringView(key), value); }
void store(DefaultsStore& defaults, const char* key, const QString& value)
{
    defaults.setString(QLatin1StringView(key), value);
}
void store(DefaultsStore& defaults, const char* key, AppSettings::SidebarTab value)
{
    defaults.setString(QLatin1StringView(key), AppSettings::rawValue(value));
}

}  // namespace

// `value_or` is given the member itself, which at this point still holds its initial value from
// the header, and that is the default. No change signal is emitted here.
AppSettings::AppSettings(DefaultsStore& store, QObject* parent) : QObject(parent), store_(store)
{
    restoreSession_ = store.boolValue(QStringLiteral("restoreSession")).value_or(restoreSession_);
    openReposInSameWindow_ = store.boolValue(QStringLiteral("openReposInSameWindow")).value_or(openReposInSameWindow_);
    showOtherFolders_ = store.boolValue(QStringLiteral("showOtherFolders")).value_or(showOtherFolders_);
    autoAssignIDs_ = store.boolValue(QStringLiteral("autoAssignIDs")).value_or(autoAssignIDs_);
    // Two fallbacks in a row: a missing entry becomes an empty text, which matches no tab, and an
    // unknown text matches none either. Both end at the initial tab, folders.
    sidebarTab_ = sidebarTabFromRawValue(store.stringValue(QStringLiteral("sidebarTab")).value_or(QString())).value_or(sidebarTab_);
    autoUpdateDate_ = store.boolValue(QStringLiteral("autoUpdateDate")).value_or(autoUpdateDate_);
    fontName_ = store.stringValue(QStringLiteral("fontName")).value_or(fontName_);
    fontSize_ = store.doubleValue(QStringLiteral("fontSize")).value_or(fontSize_);
    lineHeight_ = store.doubleValue(QStringLiteral("lineHeight")).value_or(lineHeight_);
    softWrap_ = store.boolValue(QStringLiteral("softWrap")).value_or(softWrap_);
    lineNumbers_ = store.boolValue(QStringLiteral("lineNumbers")).value_or(lineNumbers_);
    tabWidth_ = store.intValue(QStringLiteral("tabWidth")).value_or(tabWidth_);
    useSpaces_ = store.boolValue(QStringLiteral("useSpaces")).value_or(useSpaces_);
    autoPair_ = store.boolValue(QStringLiteral("autoPair")).value_or(autoPair_);
    spellCheck_ = store.boolValue(QStringLiteral("spellCheck")).value_or(spellCheck_);
    grammarCheck_ = store.boolValue(QStringLiteral("grammarCheck")).value_or(grammarCheck_);
    autoFormatTables_ = store.boolValue(QStringLiteral("autoFormatTables")).value_or(autoFormatTables_);
    imageHoverPreview_ = store.boolValue(QStringLiteral("imageHoverPreview")).value_or(imageHoverPreview_);
    showTableToolbar_ = store.boolValue(QStringLiteral("showTableToolbar")).value_or(showTableToolbar_);
    previewTheme_ = store.stringValue(QStringLiteral("previewTheme")).value_or(previewTheme_);
    customCSSPath_ = store.stringValue(QStringLiteral("customCSSPath")).value_or(customCSSPath_);
    showFrontMatter_ = store.boolValue(QStringLiteral("showFrontMatter")).value_or(showFrontMatter_);
    loadRemoteImages_ = store.boolValue(QStringLiteral("loadRemoteImages")).value_or(loadRemoteImages_);
    inlineRendering_ = store.boolValue(QStringLiteral("inlineRendering")).value_or(inlineRendering_);
    convertImagesToPNG_ = store.boolValue(QStringLiteral("convertImagesToPNG")).value_or(convertImagesToPNG_);
}

AppSettings& AppSettings::shared()
{
    // Made on the first call, so DefaultsStore::standard() is not asked for here before that, and
    // kept until the program ends.
    static AppSettings settings(DefaultsStore::standard());
    return settings;
}

std::optional<AppSettings::SidebarTab> AppSettings::sidebarTabFromRawValue(const QString& raw)
{
    // Compares against `rawValue`, so the names are written down in one place. A new tab needs an
    // entry in `allSidebarTabs` as well as a case there, or its stored name would not be
    // recognised.
    for (SidebarTab tab : allSidebarTabs) {
        if (raw == rawValue(tab)) return tab;
    }
    return std::nullopt;
}

QString AppSettings::rawValue(SidebarTab tab)
{
    // Without a default case the compiler can warn of a tab that is left out. Getting past the
    // switch is undefined behaviour.
    switch (tab) {
    case SidebarTab::folders: return QStringLiteral("folders");
    case SidebarTab::favorites: return QStringLiteral("favorites");
    case SidebarTab::recents: return QStringLiteral("recents");
    }
    Q_UNREACHABLE();
}

// `Value` is deduced from both the field and the new value, so their types have to agree exactly;
// the signal's parameter type is deduced separately.
template <class Value, class Argument>
void AppSettings::assign(Value& field, const Value& value, const char* key, void (AppSettings::*changed)(Argument))
{
    // The field and the store are both updated before the signal goes out, so a slot that asks the
    // getter sees the new value.
    field = value;
    store(store_, key, field);
    emit(this->*changed)(field);
}

void AppSettings::setRestoreSession(bool value)
{
    assign(restoreSession_, value, "restoreSession", &AppSettings::restoreSessionChanged);
}

void AppSettings::setOpenReposInSameWindow(bool value)
{
    assign(openReposInSameWindow_, value, "openReposInSameWindow", &AppSettings::openReposInSameWindowChanged);
}

void AppSettings::setShowOtherFolders(bool value)
{
    assign(showOtherFolders_, value, "showOtherFolders", &AppSettings::showOtherFoldersChanged);
}

void AppSettings::setAutoAssignIDs(bool value)
{
    assign(autoAssignIDs_, value, "autoAssignIDs", &AppSettings::autoAssignIDsChanged);
}

void AppSettings::setSidebarTab(SidebarTab value)
{
    assign(sidebarTab_, value, "sidebarTab", &AppSettings::sidebarTabChanged);
}

void AppSettings::setAutoUpdateDate(bool value)
{
    assign(autoUpdateDate_, value, "autoUpdateDate", &AppSettings::autoUpdateDateChanged);
}

void AppSettings::setFontName(const QString& value)
{
    // The same three steps as in `assign`. The name is not checked for an installed family;
    // `editorFont` settles that each time it is called.
    fontName_ = value;
    store(store_, "fontName", fontName_);
    emit fontNameChanged(fontName_);
}

void AppSettings::setFontSize(double value)
{
    assign(fontSize_, value, "fontSize", &AppSettings::fontSizeChanged);
}

void AppSettings::setLineHeight(double value)
{
    assign(lineHeight_, value, "lineHeight", &AppSettings::lineHeightChanged);
}

void AppSettings::setSoftWrap(bool value)
{
    assign(softWrap_, value, "softWrap", &AppSettings::softWrapChanged);
}

void AppSettings::setLineNumbers(bool value)
{
    assign(lineNumbers_, value, "lineNumbers", &AppSettings::lineNumbersChanged);
}

void AppSettings::setTabWidth(int value)
{
    // Stored as given, also 0 or a negative width; `indentUnit` applies the lower limit.
    assign(tabWidth_, value, "tabWidth", &AppSettings::tabWidthChanged);
}

void AppSettings::setUseSpaces(bool value)
{
    assign(useSpaces_, value, "useSpaces", &AppSettings::useSpacesChanged);
}

void AppSettings::setAutoPair(bool value)
{
    assign(autoPair_, value, "autoPair", &AppSettings::autoPairChanged);
}

void AppSettings::setSpellCheck(bool value)
{
    assign(spellCheck_, value, "spellCheck", &AppSettings::spellCheckChanged);
}

void AppSettings::setGrammarCheck(bool value)
{
    assign(grammarCheck_, value, "grammarCheck", &AppSettings::grammarCheckChanged);
}

void AppSettings::setAutoFormatTables(bool value)
{
    assign(autoFormatTables_, value, "autoFormatTables", &AppSettings::autoFormatTablesChanged);
}

void AppSettings::setImageHoverPreview(bool value)
{
    assign(imageHoverPreview_, value, "imageHoverPreview", &AppSettings::imageHoverPreviewChanged);
}

void AppSettings::setShowTableToolbar(bool value)
{
    assign(showTableToolbar_, value, "showTableToolbar", &AppSettings::showTableToolbarChanged);
}

void AppSettings::setPreviewTheme(const QString& value)
{
    previewTheme_ = value;
    store(store_, "previewTheme", previewTheme_);
    emit previewThemeChanged(previewTheme_);
}

void AppSettings::setCustomCSSPath(const QString& value)
{
    customCSSPath_ = value;
    store(store_, "customCSSPath", customCSSPath_);
    emit customCSSPathChanged(customCSSPath_);
}

void AppSettings::setShowFrontMatter(bool value)
{
    assign(showFrontMatter_, value, "showFrontMatter", &AppSettings::showFrontMatterChanged);
}

void AppSettings::setLoadRemoteImages(bool value)
{
    assign(loadRemoteImages_, value, "loadRemoteImages", &AppSettings::loadRemoteImagesChanged);
}

void AppSettings::setInlineRendering(bool value)
{
    assign(inlineRendering_, value, "inlineRendering", &AppSettings::inlineRenderingChanged);
}

void AppSettings::setConvertImagesToPNG(bool value)
{
    assign(convertImagesToPNG_, value, "convertImagesToPNG", &AppSettings::convertImagesToPNGChanged);
}

QString AppSettings::indentUnit() const
{
    if (!useSpaces_) return QStringLiteral("\t");
    // A width of 4 gives four blanks; 0 or -2 is raised to 1, so an indent is never empty.
    return QString(qMax(tabWidth_, 1), u' ');
}

QFont AppSettings::editorFont() const
{
    QFont font;
    // The special names are tested before the family lookup, so they give system fonts whatever
    // families are installed.
    if (fontName_ == u"System") {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (fontName_.isEmpty() || fontName_ == u"SF Mono" || !QFontDatabase::hasFamily(fontName_)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else {
        font = QFont(fontName_);
    }
    // Set last, because each branch replaces the whole font, and the system fonts come with a size
    // of their own.
    font.setPointSizeF(fontSize_);
    return font;
}

}  // namespace agendo::ui
