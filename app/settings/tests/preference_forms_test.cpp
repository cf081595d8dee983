// The General, Editor and Preview forms write their preference on every change
// and stop their steppers at the bounds; the window's tab and the navigator
// follow each other; the window is a window to screen readers and Escape
// closes it.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "settings/preference_forms.h"
#include "settings/settings_navigator.h"
#include "settings/settings_stepper.h"
#include "settings/settings_window.h"
#include "testing/manual_clock.h"
#include "fake_ai_core.h"

#include <QCheckBox>
#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace agendo::ui;

namespace {

// Each test gets its own preferences file in a temporary directory, so nothing carries over from
// one to the next. The store takes its path from `temp` and the settings use the store, hence the
// order of the members.
class Preferences : public ::testing::Test {
protected:
    QTemporaryDir temp;
    DefaultsStore store{temp.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{store};

    // The control of `form` whose accessible name starts with `name`.
    template <class Widget>
    static Widget* control(QWidget& form, const QString& name)
    {
        // Matching by prefix matters for the steppers: their accessible name is the whole label,
        // such as "Size: 14", and changes with the value. The first match is returned.
        for (Widget* widget : form.findChildren<Widget*>()) {
            if (widget->accessibleName().startsWith(name)) return widget;
        }
        // Records the failure without leaving the function, which has to return a value; the
        // caller gets null.
        ADD_FAILURE() << "no control named " << name.toStdString();
        return nullptr;
    }
};

// One row: `store` sets the preference, the sign of `steps` gives the direction and its size the
// number of clicks. `read` then looks at the preference while the labels look at the control, so a
// truncated label cannot hide a wrong stored value.
struct StepCase {
    const char* name;
    std::function<void(AppSettings&)> store;
    int steps;
    const char* labelBefore;
    std::function<double(const AppSettings&)> read;
    double expected;
    const char* labelAfter;
};

TEST_F(Preferences, EditorSteppersStopAtTheirBoundsAndTruncateTheirLabels)
{
    const StepCase cases[] = {
        {"Size", [](AppSettings& s) { s.setFontSize(32); }, 1, "Size: 32",
         [](const AppSettings& s) { return s.fontSize(); }, 32, "Size: 32"},
        {"Size", [](AppSettings& s) { s.setFontSize(9); }, -1, "Size: 9",
         [](const AppSettings& s) { return s.fontSize(); }, 9, "Size: 9"},
        {"Size", [](AppSettings& s) { s.setFontSize(14.5); }, 1, "Size: 14",
         [](const AppSettings& s) { return s.fontSize(); }, 15.5, "Size: 15"},
        {"Size", [](AppSettings& s) { s.setFontSize(31.5); }, 1, "Size: 31",
         [](const AppSettings& s) { return s.fontSize(); }, 32, "Size: 32"},
        {"Line height", [](AppSettings& s) { s.setLineHeight(1.35); }, 1, "Line height: 1.35",
         [](const AppSettings& s) { return s.lineHeight(); }, 1.40, "Line height: 1.40"},
        {"Line height", [](AppSettings& s) { s.setLineHeight(1.35); }, 13, "Line height: 1.35",
         [](const AppSettings& s) { return s.lineHeight(); }, 2.0, "Line height: 2.00"},
        {"Line height", [](AppSettings& s) { s.setLineHeight(1.0); }, -1, "Line height: 1.00",
         [](const AppSettings& s) { return s.lineHeight(); }, 1.0, "Line height: 1.00"},
        {"Tab width", [](AppSettings& s) { s.setTabWidth(1); }, 9, "Tab width: 1",
         [](const AppSettings& s) { return double(s.tabWidth()); }, 8, "Tab width: 8"},
        {"Tab width", [](AppSettings& s) { s.setTabWidth(8); }, -9, "Tab width: 8",
         [](const AppSettings& s) { return double(s.tabWidth()); }, 1, "Tab width: 1"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.labelBefore);
        c.store(settings);
        // Built after the value is stored, so labelBefore checks what a new form shows at first.
        // The form goes away with its row, and the next row's value meets no older form.
        std::unique_ptr<QWidget> form(makeEditorForm(settings));
        auto* stepper = control<SettingsStepper>(*form, QString::fromLatin1(c.name));
        ASSERT_TRUE(stepper);
        EXPECT_EQ(stepper->label(), QString::fromUtf8(c.labelBefore));
        // One click at a time, as the arrows do.
        for (int i = 0; i < std::abs(c.steps); ++i) stepper->stepBy(c.steps > 0 ? 1 : -1);
        // Sums of 0.05 are not exact in doubles, so the line heights are compared with a
        // tolerance.
        EXPECT_NEAR(c.read(settings), c.expected, 1e-9);
        EXPECT_EQ(stepper->label(), QString::fromUtf8(c.labelAfter));
    }
}

TEST_F(Preferences, LineHeightReachesItsBoundExactlyAndTheArrowStops)
{
    settings.setLineHeight(1.0);
    std::unique_ptr<QWidget> form(makeEditorForm(settings));
    auto* stepper = control<SettingsStepper>(*form, QStringLiteral("Line height"));
    // Twenty additions of 0.05 to 1.0 make 1.9999999999999998 in doubles.
    for (int i = 0; i < 20; ++i) stepper->stepBy(1);
    // Exact equality is meant: steppedValue() returns the bound itself once the sum is within a
    // millionth of a step of it. Here the sum misses by about 2e-16 and the allowance is 5e-8.
    EXPECT_EQ(settings.lineHeight(), 2.0);
    // At the bound stepEnabled() no longer offers a step up, so the key changes nothing.
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(settings.lineHeight(), 2.0);
    QTest::keyClick(stepper, Qt::Key_Down);
    // The value left the bound by one ordinary step, 2.0 minus 0.05.
    EXPECT_NEAR(settings.lineHeight(), 1.95, 1e-12);
}

TEST_F(Preferences, AStepperFollowsItsPreferenceAndANonFiniteSizeStepsBackInRange)
{
    std::unique_ptr<QWidget> form(makeEditorForm(settings));
    auto* size = control<SettingsStepper>(*form, QStringLiteral("Size"));
    // Set behind the form's back: the stepper has to pick the value up from the settings' change,
    // as no control was touched.
    settings.setFontSize(20);
    EXPECT_EQ(size->label(), QStringLiteral("Size: 20"));
    settings.setFontSize(std::nan(""));
    EXPECT_EQ(size->label(), QStringLiteral("Size: nan"));
    size->stepBy(1);
    // NaN plus a step would still be NaN; steppedValue() answers a step up from it with the
    // minimum, which is 9 for the font size.
    EXPECT_EQ(settings.fontSize(), 9);
}

TEST_F(Preferences, PickersStoreTheirValuesAndTheCssFieldStoresEachKeystroke)
{
    std::unique_ptr<QWidget> preview(makePreviewForm(settings));
    std::unique_ptr<QWidget> editor(makeEditorForm(settings));
    // Keeps what the user reads apart from what is stored: a theme is stored in lower case, "Dark"
    // as "dark", while a font is stored under its title.
    struct PickCase {
        QWidget* form;
        const char* picker;
        const char* title;
        std::function<QString()> stored;
        const char* expected;
    } cases[] = {
        {preview.get(), "Theme", "Dark", [&] { return settings.previewTheme(); }, "dark"},
        {preview.get(), "Theme", "Light", [&] { return settings.previewTheme(); }, "light"},
        {preview.get(), "Theme", "System", [&] { return settings.previewTheme(); }, "system"},
        {editor.get(), "Font", "System", [&] { return settings.fontName(); }, "System"},
        {editor.get(), "Font", "Menlo", [&] { return settings.fontName(); }, "Menlo"},
        {editor.get(), "Font", "SF Mono", [&] { return settings.fontName(); }, "SF Mono"},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.title);
        auto* picker = control<QComboBox>(*c.form, QString::fromLatin1(c.picker));
        const int index = picker->findText(QString::fromLatin1(c.title));
        // findText() gives -1 when the picker has no such entry.
        ASSERT_GE(index, 0);
        // activated() is what a choice by the user sends.
        picker->setCurrentIndex(index);
        // Emitted by hand, because setCurrentIndex() does not send it.
        emit picker->activated(index);
        EXPECT_EQ(c.stored(), QString::fromLatin1(c.expected));
    }
    // A value set elsewhere shows in the picker.
    settings.setPreviewTheme(QStringLiteral("dark"));
    EXPECT_EQ(control<QComboBox>(*preview, QStringLiteral("Theme"))->currentText(), QStringLiteral("Dark"));

    auto* css = control<QLineEdit>(*preview, QStringLiteral("Custom CSS file"));
    QStringList seen;
    // Records the values as they are stored, which shows that every key was written and not just
    // the final text.
    QObject::connect(&settings, &AppSettings::customCSSPathChanged, [&](const QString& path) { seen.append(path); });
    QTest::keyClicks(css, QStringLiteral("a.c"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("a."), QStringLiteral("a.c")}));
    css->selectAll();
    QTest::keyClick(css, Qt::Key_Backspace);
    EXPECT_EQ(settings.customCSSPath(), QString());
    // An emptied field is stored as an empty path; the entry is not removed from the store.
    EXPECT_TRUE(store.stringValue(QStringLiteral("customCSSPath")).has_value());
}

TEST_F(Preferences, ScreenReadersReadEveryPickerByItsLabelWithTheChoiceAsItsValue)
{
    settings.setFontName(QStringLiteral("SF Mono"));
    settings.setPreviewTheme(QStringLiteral("dark"));
    int pickers = 0;
    for (QWidget* form : {makeGeneralForm(settings), makeEditorForm(settings), makePreviewForm(settings)}) {
        // The forms are made without a parent, so each one is owned here and deleted at the end of
        // its turn.
        std::unique_ptr<QWidget> owner(form);
        auto* layout = qobject_cast<QFormLayout*>(form->layout());
        ASSERT_NE(layout, nullptr);
        for (QComboBox* picker : form->findChildren<QComboBox*>()) {
            // The label the form layout pairs with the picker is what a sighted user reads, so it
            // serves as the expected accessible name.
            auto* label = qobject_cast<QLabel*>(layout->labelForField(picker));
            ASSERT_NE(label, nullptr);
            SCOPED_TRACE(label->text().toStdString());
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(picker);
            ASSERT_NE(access, nullptr);
            EXPECT_EQ(access->role(), QAccessible::ComboBox);
            EXPECT_EQ(access->text(QAccessible::Name), label->text());
            EXPECT_EQ(access->text(QAccessible::Value), picker->currentText());
            EXPECT_TRUE(access->state().expandable);
            EXPECT_FALSE(access->state().expanded);
            EXPECT_EQ(bool(access->state().editable), picker->isEditable());
            // state() is asked again after each change, so the same interface has to report the
            // popup opening.
            picker->showPopup();
            EXPECT_TRUE(access->state().expanded);
            picker->hidePopup();
            ++pickers;
        }
    }
    // Without this the test would pass if the forms had no pickers, with nothing checked.
    EXPECT_GE(pickers, 2) << "the font and theme pickers";
}

TEST_F(Preferences, TogglesWriteTheirPreferenceAndFollowIt)
{
    std::unique_ptr<QWidget> general(makeGeneralForm(settings));
    auto* restore = control<QCheckBox>(*general, QStringLiteral("Reopen repos"));
    // On by default, which is why the single click below turns it off.
    ASSERT_TRUE(restore->isChecked());
    restore->click();
    EXPECT_FALSE(settings.restoreSession());
    // Looks in the store as well, to show that the change went further than the AppSettings
    // object.
    EXPECT_EQ(store.boolValue(QStringLiteral("restoreSession")), false);
    settings.setRestoreSession(true);
    EXPECT_TRUE(restore->isChecked());
    std::unique_ptr<QWidget> preview(makePreviewForm(settings));
    // This one starts on too, so one click leaves it off.
    control<QCheckBox>(*preview, QStringLiteral("Show front matter"))->click();
    EXPECT_FALSE(settings.showFrontMatter());
}

TEST_F(Preferences, TheWindowsTabAndTheNavigatorFollowEachOther)
{
    ManualClock clock;
    test::FakeAiCore core;
    // A navigator of its own rather than shared(), so that the tab chosen in one test does not
    // reach another.
    SettingsNavigator navigator;
    // Declared last and so destroyed first, while the core, clock and navigator it was given still
    // exist.
    SettingsWindow window(settings, navigator, {core, clock, settings});
    window.show();
    EXPECT_EQ(window.tabs().currentIndex(), 0);
    // First direction: the navigator moves the window. The tab's title is compared, not its index,
    // so a page added out of order would be noticed.
    navigator.setTab(SettingsNavigator::Tab::ai);
    EXPECT_EQ(window.tabs().tabText(window.tabs().currentIndex()), QStringLiteral("AI"));
    QTabBar* bar = window.tabs().tabBar();
    // Other direction: a real click on the second tab, index 1, has to arrive as Tab::editor.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(navigator.tab(), SettingsNavigator::Tab::editor);
    EXPECT_EQ(window.size(), SettingsWindow::fixedSize);
}

}  // namespace

// Assistive tools see a window named "Settings"; Escape closes it from a control that does not
// take the key itself.
TEST_F(Preferences, TheWindowIsAWindowToScreenReadersAndEscapeClosesIt)
{
    ManualClock clock;
    test::FakeAiCore core;
    SettingsNavigator navigator;
    SettingsWindow window(settings, navigator, {core, clock, settings});
    window.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    ASSERT_TRUE(accessible);
    // The role comes from the factory that the window's constructor installs, so the window has to
    // be built before the interface is asked for.
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Settings"));

    auto* restore = control<QCheckBox>(window, QStringLiteral("Reopen repos"));
    restore->setFocus();
    // A check box ignores Escape, so Qt passes the key up through its parents until the window's
    // keyPressEvent() closes it.
    QTest::keyClick(restore, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}
