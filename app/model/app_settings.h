// The user-interface preferences: one property with a change signal per
// preference, read from the defaults store once at creation and written back
// under the property's own name on every assignment, also an unchanged one.
// A stored value of the wrong type counts as absent and the default applies.
// The AI settings are not here: they live in the core's configuration file.
#pragma once

#include "model/defaults_store.h"

#include <QFont>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace agendo::ui {

class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool restoreSession READ restoreSession WRITE setRestoreSession NOTIFY restoreSessionChanged)
    Q_PROPERTY(bool openReposInSameWindow READ openReposInSameWindow WRITE setOpenReposInSameWindow NOTIFY openReposInSameWindowChanged)
    Q_PROPERTY(bool showOtherFolders READ showOtherFolders WRITE setShowOtherFolders NOTIFY showOtherFoldersChanged)
    Q_PROPERTY(bool autoAssignIDs READ autoAssignIDs WRITE setAutoAssignIDs NOTIFY autoAssignIDsChanged)
    Q_PROPERTY(SidebarTab sidebarTab READ sidebarTab WRITE setSidebarTab NOTIFY sidebarTabChanged)
    Q_PROPERTY(bool autoUpdateDate READ autoUpdateDate WRITE setAutoUpdateDate NOTIFY autoUpdateDateChanged)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
    Q_PROPERTY(bool softWrap READ softWrap WRITE setSoftWrap NOTIFY softWrapChanged)
    Q_PROPERTY(bool lineNumbers READ lineNumbers WRITE setLineNumbers NOTIFY lineNumbersChanged)
    Q_PROPERTY(int tabWidth READ tabWidth WRITE setTabWidth NOTIFY tabWidthChanged)
    Q_PROPERTY(bool useSpaces READ useSpaces WRITE setUseSpaces NOTIFY useSpacesChanged)
    Q_PROPERTY(bool autoPair READ autoPair WRITE setAutoPair NOTIFY autoPairChanged)
    Q_PROPERTY(bool spellCheck READ spellCheck WRITE setSpellCheck NOTIFY spellCheckChanged)
    Q_PROPERTY(bool grammarCheck READ grammarCheck WRITE setGrammarCheck NOTIFY grammarCheckChanged)
    Q_PROPERTY(bool autoFormatTables READ autoFormatTables WRITE setAutoFormatTables NOTIFY autoFormatTablesChanged)
    Q_PROPERTY(bool imageHoverPreview READ imageHoverPreview WRITE setImageHoverPreview NOTIFY imageHoverPreviewChanged)
    Q_PROPERTY(bool showTableToolbar READ showTableToolbar WRITE setShowTableToolbar NOTIFY showTableToolbarChanged)
    Q_PROPERTY(QString previewTheme READ previewTheme WRITE setPreviewTheme NOTIFY previewThemeChanged)
    Q_PROPERTY(QString customCSSPath READ customCSSPath WRITE setCustomCSSPath NOTIFY customCSSPathChanged)
    Q_PROPERTY(bool showFrontMatter READ showFrontMatter WRITE setShowFrontMatter NOTIFY showFrontMatterChanged)
    Q_PROPERTY(bool loadRemoteImages READ loadRemoteImages WRITE setLoadRemoteImages NOTIFY loadRemoteImagesChanged)
    Q_PROPERTY(bool inlineRendering READ inlineRendering WRITE setInlineRendering NOTIFY inlineRenderingChanged)
    Q_PROPERTY(bool convertImagesToPNG READ convertImagesToPNG WRITE setConvertImagesToPNG NOTIFY convertImagesToPNGChanged)

public:
    // Stored by its raw value, the case name.
    enum class SidebarTab { folders, favorites, recents };
    Q_ENUM(SidebarTab)
    static constexpr std::array<SidebarTab, 3> allSidebarTabs{SidebarTab::folders, SidebarTab::favorites,
                                                              SidebarTab::recents};

    // Reads every preference from `store`, writing nothing back.
    explicit AppSettings(DefaultsStore& store, QObject* parent = nullptr);

    // The application's one instance, over DefaultsStore::standard(); created on first use.
    static AppSettings& shared();
    // The store the preferences live in; the window model keeps its other per-user lists there too.
    DefaultsStore& defaults() const { return store_; }

    // Exact case names only: "Folders" is no tab.
    static std::optional<SidebarTab> sidebarTabFromRawValue(const QString& raw);
    static QString rawValue(SidebarTab tab);

    bool restoreSession() const { return restoreSession_; }
    bool openReposInSameWindow() const { return openReposInSameWindow_; }
    bool showOtherFolders() const { return showOtherFolders_; }
    bool autoAssignIDs() const { return autoAssignIDs_; }
    SidebarTab sidebarTab() const { return sidebarTab_; }
    bool autoUpdateDate() const { return autoUpdateDate_; }
    QString fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    double lineHeight() const { return lineHeight_; }
    bool softWrap() const { return softWrap_; }
    bool lineNumbers() const { return lineNumbers_; }
    int tabWidth() const { return tabWidth_; }
    bool useSpaces() const { return useSpaces_; }
    bool autoPair() const { return autoPair_; }
    bool spellCheck() const { return spellCheck_; }
    bool grammarCheck() const { return grammarCheck_; }
    bool autoFormatTables() const { return autoFormatTables_; }
    bool imageHoverPreview() const { return imageHoverPreview_; }
    bool showTableToolbar() const { return showTableToolbar_; }
    QString previewTheme() const { return previewTheme_; }
    QString customCSSPath() const { return customCSSPath_; }
    bool showFrontMatter() const { return showFrontMatter_; }
    bool loadRemoteImages() const { return loadRemoteImages_; }
    bool inlineRendering() const { return inlineRendering_; }
    bool convertImagesToPNG() const { return convertImagesToPNG_; }

    void setRestoreSession(bool value);
    void setOpenReposInSameWindow(bool value);
    void setShowOtherFolders(bool value);
    void setAutoAssignIDs(bool value);
    void setSidebarTab(SidebarTab value);
    void setAutoUpdateDate(bool value);
    void setFontName(const QString& value);
    void setFontSize(double value);
    void setLineHeight(double value);
    void setSoftWrap(bool value);
    void setLineNumbers(bool value);
    void setTabWidth(int value);
    void setUseSpaces(bool value);
    void setAutoPair(bool value);
    void setSpellCheck(bool value);
    void setGrammarCheck(bool value);
    void setAutoFormatTables(bool value);
    void setImageHoverPreview(bool value);
    void setShowTableToolbar(bool value);
    void setPreviewTheme(const QString& value);
    void setCustomCSSPath(const QString& value);
    void setShowFrontMatter(bool value);
    void setLoadRemoteImages(bool value);
    void setInlineRendering(bool value);
    void setConvertImagesToPNG(bool value);

    // One tab, or `tabWidth` blanks but at least one.
    QString indentUnit() const;
    // "SF Mono" or empty: the system's fixed-pitch font; "System": the system's
    // proportional font; else that family when installed, the fixed-pitch font
    // when not. Always at `fontSize` points, however unusual.
    QFont editorFont() const;

signals:
    // The AI settings live in the core's configuration file, not here; whoever
    // saves the model, web access or blend weights there emits this on the shared
    // instance so that every window re-reads them.
    void aiSettingsChanged();

    void restoreSessionChanged(bool value);
    void openReposInSameWindowChanged(bool value);
    void showOtherFoldersChanged(bool value);
    void autoAssignIDsChanged(bool value);
    void sidebarTabChanged(SidebarTab value);
    void autoUpdateDateChanged(bool value);
    void fontNameChanged(const QString& value);
    void fontSizeChanged(double value);
    void lineHeightChanged(double value);
    void softWrapChanged(bool value);
    void lineNumbersChanged(bool value);
    void tabWidthChanged(int value);
    void useSpacesChanged(bool value);
    void autoPairChanged(bool value);
    void spellCheckChanged(bool value);
    void grammarCheckChanged(bool value);
    void autoFormatTablesChanged(bool value);
    void imageHoverPreviewChanged(bool value);
    void showTableToolbarChanged(bool value);
    void previewThemeChanged(const QString& value);
    void customCSSPathChanged(const QString& value);
    void showFrontMatterChanged(bool value);
    void loadRemoteImagesChanged(bool value);
    void inlineRenderingChanged(bool value);
    void convertImagesToPNGChanged(bool value);

private:
    template <class Value, class Argument>
    void assign(Value& field, const Value& value, const char* key, void (AppSettings::*changed)(Argument));

    DefaultsStore& store_;
    bool restoreSession_ = true;
    bool openReposInSameWindow_ = true;
    bool showOtherFolders_ = true;
    bool autoAssignIDs_ = true;
    SidebarTab sidebarTab_ = SidebarTab::folders;
    bool autoUpdateDate_ = true;
    QString fontName_ = QStringLiteral("SF Mono");
    double fontSize_ = 14;
    double lineHeight_ = 1.35;
    bool softWrap_ = true;
    bool lineNumbers_ = false;
    int tabWidth_ = 4;
    bool useSpaces_ = true;
    bool autoPair_ = true;
    bool spellCheck_ = true;
    bool grammarCheck_ = false;
    bool autoFormatTables_ = true;
    bool imageHoverPreview_ = true;
    bool showTableToolbar_ = true;
    QString previewTheme_ = QStringLiteral("system");
    QString customCSSPath_ = QString();
    bool showFrontMatter_ = true;
    bool loadRemoteImages_ = false;
    bool inlineRendering_ = false;
    bool convertImagesToPNG_ = true;
};

}  // namespace agendo::ui
