/*
 * Tests the preferences in two ways: through Qt's meta-object, which lets a test walk all declared
 * properties without naming them, and through their own getters and setters. Tests that need
 * stored values open a store on a DefaultsFile of their own and lay an AppSettings over it;
 * opening the same file again plays the part of a restart. The others cover the raw names of tabs
 * and filters, the indent unit and the editor font.
 */
#include "model/app_settings.h"
#include "model/item_filters.h"
#include "model_fixtures.h"

#include <QFontDatabase>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

using SidebarTab = AppSettings::SidebarTab;

// Starting at propertyOffset() leaves out inherited properties such as QObject's objectName, which
// are no preferences and would upset the counts the tests compare.
QList<QMetaProperty> preferences()
{
    const QMetaObject& meta = AppSettings::staticMetaObject;
    QList<QMetaProperty> properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) properties.append(meta.property(i));
    return properties;
}

TEST(AppSettings, AFreshStoreYieldsTheDefaultsAndWritesNothing)
{
    const std::map<QString, QVariant> defaults = {
        {"restoreSession", true},      {"openReposInSameWindow", true}, {"showOtherFolders", true},
        {"autoAssignIDs", true},       {"sidebarTab", QVariant::fromValue(SidebarTab::folders)},
        {"autoUpdateDate", true},      {"fontName", "SF Mono"},          {"fontSize", 14.0},
        {"lineHeight", 1.35},          {"softWrap", true},               {"lineNumbers", false},
        {"tabWidth", 4},               {"useSpaces", true},              {"autoPair", true},
        {"spellCheck", true},          {"grammarCheck", false},          {"autoFormatTables", true},
        {"imageHoverPreview", true},   {"showTableToolbar", true},       {"previewTheme", "system"},
        {"customCSSPath", ""},         {"showFrontMatter", true},        {"loadRemoteImages", false},
        {"inlineRendering", false},    {"convertImagesToPNG", true},
    };
    DefaultsFile file;
    auto store = file.open();
    AppSettings settings(*store);
    // Equal sizes, together with the lookup of each name below, make the table and the properties
    // match exactly: a preference added without its default here fails the test.
    ASSERT_EQ(preferences().size(), qsizetype(defaults.size()));
    for (const QMetaProperty& property : preferences()) {
        const QString name = property.name();
        ASSERT_TRUE(defaults.count(name)) << property.name();
        EXPECT_EQ(property.read(&settings), defaults.at(name)) << property.name();
    }
    // Reading every preference must not write its default back, which would have created the file.
    EXPECT_FALSE(file.exists());
}

// A value of the property's own type that differs from its default: a bool is flipped, 7 replaces
// the tab width of 4, and 2.5 replaces 14.0 or 1.35. The tab enum has none of the built-in type
// ids and so reaches the last case. If a value equalled its default, reading it back couldn't show
// that it had been stored.
QVariant otherValue(const QMetaProperty& property, const QVariant& current)
{
    switch (property.metaType().id()) {
    case QMetaType::Bool: return !current.toBool();
    case QMetaType::Int: return 7;
    case QMetaType::Double: return 2.5;
    case QMetaType::QString: return QStringLiteral("Fira Code");
    default: return QVariant::fromValue(SidebarTab::recents);
    }
}

// Each preference is stored under its own name, with its own JSON type, and
// announced on every assignment, also of the value it already has.
TEST(AppSettings, EveryPreferenceIsStoredUnderItsNameAndReadBack)
{
    DefaultsFile file;
    auto store = file.open();
    AppSettings settings(*store);
    std::map<QString, QVariant> assigned;
    for (const QMetaProperty& property : preferences()) {
        const QVariant value = otherValue(property, property.read(&settings));
        QSignalSpy changes(&settings, property.notifySignal());
        ASSERT_TRUE(property.write(&settings, value)) << property.name();
        // The second write passes the value already held; a setter that returned early on equal
        // values would leave the count at 1.
        ASSERT_TRUE(property.write(&settings, value)) << property.name();
        EXPECT_EQ(changes.count(), 2) << property.name();
        assigned[property.name()] = value;
    }

    const nlohmann::json stored = file.read();
    // Rules out extra keys in the file, and also two preferences sharing one key, which would make
    // it smaller.
    EXPECT_EQ(stored.size(), assigned.size());
    EXPECT_TRUE(stored["restoreSession"].is_boolean());
    EXPECT_TRUE(stored["tabWidth"].is_number_integer());
    EXPECT_TRUE(stored["lineHeight"].is_number_float());
    EXPECT_EQ(stored["sidebarTab"], "recents");

    // Compared through a second store and settings object, not the ones the values were assigned
    // to.
    auto reopened = file.open();
    AppSettings reread(*reopened);
    for (const QMetaProperty& property : preferences())
        EXPECT_EQ(property.read(&reread), assigned.at(property.name())) << property.name();
}

TEST(AppSettings, StoredValuesOfTheWrongTypeFallBackToTheDefaults)
{
    DefaultsFile file;
    // Six of these don't fit: a quoted number, 1 for a bool, 2.5 for an integer, a number for a
    // name, a tab in the wrong case and a quoted "false". Each must give its default without
    // disturbing the two that do fit, fontSize and softWrap.
    file.write(R"({"lineHeight": "1.5", "restoreSession": 1, "tabWidth": 2.5, "fontName": 7,
                   "sidebarTab": "Favorites", "fontSize": 16, "softWrap": false, "useSpaces": "false"})");
    auto store = file.open();
    AppSettings settings(*store);
    EXPECT_EQ(settings.lineHeight(), 1.35);
    EXPECT_TRUE(settings.restoreSession());
    EXPECT_EQ(settings.tabWidth(), 4);
    EXPECT_EQ(settings.fontName(), "SF Mono");
    EXPECT_EQ(settings.sidebarTab(), SidebarTab::folders);
    EXPECT_EQ(settings.fontSize(), 16.0) << "an integer converts exactly to a size";
    EXPECT_FALSE(settings.softWrap());
    EXPECT_TRUE(settings.useSpaces());
}

TEST(AppSettings, RawValuesMatchOnlyTheExactCaseNames)
{
    EXPECT_EQ(AppSettings::sidebarTabFromRawValue("favorites"), SidebarTab::favorites);
    EXPECT_EQ(AppSettings::sidebarTabFromRawValue("recents"), SidebarTab::recents);
    // Wrong case, a trailing space, an empty name and a qualified enumerator all give nothing, not
    // a default tab.
    for (const char* raw : {"Folders", "folders ", "", "AppSettings::folders"})
        EXPECT_EQ(AppSettings::sidebarTabFromRawValue(raw), std::nullopt) << raw;
    // Round trip: the name written for each listed tab must lead back to the same tab.
    for (SidebarTab tab : AppSettings::allSidebarTabs)
        EXPECT_EQ(AppSettings::sidebarTabFromRawValue(AppSettings::rawValue(tab)), tab);

    // Array equality goes element by element, so this fixes the order of the filters as well as
    // their number.
    EXPECT_EQ(allItemFilters, (std::array{ItemFilter::all, ItemFilter::open, ItemFilter::done}));
    EXPECT_EQ(itemFilterFromRawValue("done"), ItemFilter::done);
    for (const char* raw : {"All", "OPEN", "done ", ""}) EXPECT_EQ(itemFilterFromRawValue(raw), std::nullopt) << raw;
}

TEST(AppSettings, IndentUnit)
{
    struct Case {
        bool useSpaces;
        int tabWidth;
        QString indent;
    };
    // With spaces, a width below 1 counts as 1, so 0 and -3 both give a single space. With tabs
    // the width has no effect: 4 and 0 both give one tab.
    const Case cases[] = {
        {true, 4, "    "}, {true, 2, "  "}, {true, 1, " "}, {true, 0, " "}, {true, -3, " "},
        {false, 4, "\t"},   {false, 0, "\t"},
    };
    DefaultsFile file;
    auto store = file.open();
    AppSettings settings(*store);
    for (const Case& c : cases) {
        settings.setUseSpaces(c.useSpaces);
        settings.setTabWidth(c.tabWidth);
        EXPECT_EQ(settings.indentUnit(), c.indent) << c.useSpaces << " " << c.tabWidth;
    }
}

TEST(AppSettings, EditorFont)
{
    DefaultsFile file;
    auto store = file.open();
    AppSettings settings(*store);
    // Asked of the font database because the system's families differ from machine to machine.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();

    settings.setFontSize(13.5);
    // Each of these names must end at the system's fixed-width family, with the fractional size
    // kept.
    for (const char* name : {"SF Mono", "", "No Such Font Anywhere"}) {
        settings.setFontName(name);
        EXPECT_EQ(settings.editorFont().family(), fixed) << name;
        EXPECT_EQ(settings.editorFont().pointSizeF(), 13.5) << name;
    }
    // "System" is a special name here: it selects the general font, not a family called that.
    settings.setFontName("System");
    EXPECT_EQ(settings.editorFont().family(), general);

    // Tries the first installed family other than the fixed-width one, since with that one a
    // fallback would look like a match. Where no such family is installed, the loop checks
    // nothing.
    for (const QString& family : QFontDatabase::families()) {
        // The list also names generic aliases ("Serif") that are no installed family.
        if (!QFontDatabase::hasFamily(family) || family == fixed) continue;
        settings.setFontName(family);
        EXPECT_EQ(settings.editorFont().family(), family);
        break;
    }
    settings.setFontSize(97.25);
    EXPECT_EQ(settings.editorFont().pointSizeF(), 97.25) << "sizes are not clamped";
}

}  // namespace
}  // namespace agendo::ui::test
