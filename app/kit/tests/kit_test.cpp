// The view kit: the fit switcher's choice at and around its boundaries,
// file sizes against a plain reference, tooltips naming the window's keys,
// the guard before handing a file to its default application, the palette
// roles in light and dark palettes, Tab part by part, and the overlay that
// follows a list's viewport.
#include "kit/desktop_hooks.h"
#include "kit/fit_switcher.h"
#include "kit/list_overlay.h"
#include "kit/palette_roles.h"
#include "kit/reading_order.h"
#include "kit/view_texts.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QRandomGenerator>

#include <cmath>
#include <map>
#include <filesystem>

namespace agendo::ui {
namespace {

// Parts made in the opposite order to the one they are read in, each with
// its buttons; a button rebuilt in the first part after the others were made.
struct ThreeParts {
    QWidget window;
    QList<QWidget*> parts;
    std::map<QString, QPushButton*> buttons;

    // The widgets are made from c to a, but each goes in front of the last in both the row and
    // `parts`, so layout and list read a, b, c while the focus chain keeps the order of creation.
    // `window` owns them all, and the pointers last only as long as it does.
    ThreeParts()
    {
        auto* row = new QHBoxLayout(&window);
        for (const QString& part : {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}) {
            auto* widget = new QWidget(&window);
            auto* column = new QHBoxLayout(widget);
            for (int i = 1; i <= 2; ++i) {
                auto* button = new QPushButton(part + QString::number(i), widget);
                column->addWidget(button);
                buttons[button->text()] = button;
            }
            row->insertWidget(0, widget);
            parts.prepend(widget);
        }
        // Made last but put first: a0 ends the window's focus chain yet heads the layout of part
        // a, which lets a test tell chain order from layout order.
        auto* rebuilt = new QPushButton(QStringLiteral("a0"), parts[0]);
        static_cast<QHBoxLayout*>(parts[0]->layout())->insertWidget(0, rebuilt);
        buttons[rebuilt->text()] = rebuilt;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A null entry becomes "none", so a missing stop shows up as a failed comparison. Any other
    // entry has to be a QPushButton, since the cast is not checked.
    QStringList names(const QList<QWidget*>& widgets) const
    {
        QStringList texts;
        for (QWidget* widget : widgets) texts.append(widget ? static_cast<QPushButton*>(widget)->text() : "none");
        return texts;
    }
};

TEST(ReadingOrder, PartByPartInTheChainOfEachSkippingWhatTakesNoTab)
{
    ThreeParts window;
    EXPECT_EQ(window.names(readingOrderStops(window.parts)), (QStringList{"a1", "a2", "a0", "b1", "b2", "c1", "c2"}))
        << "inside a part the window's chain stands";
    window.buttons["b1"]->setEnabled(false);
    window.buttons["b2"]->setFocusPolicy(Qt::ClickFocus);
    window.buttons["c1"]->hide();
    EXPECT_EQ(window.names(readingOrderStops(window.parts)), (QStringList{"a1", "a2", "a0", "c2"}));

    struct Case {
        QString from;
        bool forward;
        QString stop;
    };
    const Case cases[] = {
        {"a0", true, "c2"},   // over a disabled, a click-only and a hidden button
        {"c2", true, "a1"},   // wraps
        {"a1", false, "c2"},  // wraps back
        {"b2", true, "c2"},   // from a widget that takes no Tab itself
        {"b2", false, "a0"},
    };
    // With part b empty, a0 forward reaches over it to c2, and b2 back lands on a0, the last stop
    // of part a. The single answer is wrapped in a list so that `names` can turn a null into
    // "none".
    for (const Case& c : cases) {
        EXPECT_EQ(window.names({nextInReadingOrder(window.parts, window.buttons[c.from], c.forward)}),
                  QStringList{c.stop})
            << c.from.toStdString() << (c.forward ? " forward" : " back");
    }
    EXPECT_EQ(nextInReadingOrder(window.parts.mid(1), window.buttons["a1"], true), nullptr) << "outside the parts";
    // Where a splitter puts a pane it folds away.
    window.parts[2]->move(-window.parts[2]->width() - 1, -window.parts[2]->height() - 1);
    // Part c now lies wholly above and to the left of the window, though Qt still counts c2 as
    // visible. The same step from a0 gave c2 before; with b empty too, it wraps round to the first
    // stop of a.
    EXPECT_EQ(window.names({nextInReadingOrder(window.parts, window.buttons["a0"], true)}), QStringList{"a1"})
        << "a part folded out of sight is passed over";
}

TEST(FitSwitcher, FirstFittingTable)
{
    // The widths fall from the first form to the last, and a form fits when its width equals the
    // room: 300 takes form 0, 299 form 1. Where nothing fits, as with 10, the last form is taken.
    const QList<int> widths{300, 200, 120};
    const std::pair<int, int> cases[] = {{1000, 0}, {300, 0}, {299, 1}, {200, 1}, {199, 2}, {120, 2}, {10, 2}, {0, 2}};
    for (const auto& [available, form] : cases) EXPECT_EQ(FitSwitcher::firstFitting(widths, available), form) << available;
    EXPECT_EQ(FitSwitcher::firstFitting({}, 50), 0);
}

// Three forms of one label: long, medium and short text.
struct Labelled {
    QLabel* label = nullptr;
    // The callback uses `label` whenever it runs, so it may run only once the constructor body has
    // made the label. That is why `remeasure` comes last there, after the label has joined the
    // layout.
    FitSwitcher switcher{3, [this](int form) {
                             label->setText(form == 0 ? QStringLiteral("A rather long label text")
                                            : form == 1 ? QStringLiteral("Medium label")
                                                        : QStringLiteral("S"));
                         }};
    Labelled()
    {
        auto* row = new QHBoxLayout(&switcher);
        row->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(&switcher);
        row->addWidget(label);
        row->addStretch(1);
        switcher.remeasure();
    }
};

TEST(FitSwitcher, ChoosesTheFirstFormThatFitsAndStaysAtTheBoundary)
{
    Labelled content;
    FitSwitcher& switcher = content.switcher;
    switcher.show();
    const QList<int> natural = switcher.naturalWidths();
    ASSERT_EQ(natural.size(), 3);
    ASSERT_GT(natural[0], natural[1]);
    ASSERT_GT(natural[1], natural[2]);
    const QSize hint = switcher.sizeHint();
    EXPECT_EQ(hint.width(), natural[0]);

    // Back and forth across each boundary: the same width always gives the same form.
    const int widths[] = {natural[0], natural[0] - 1, natural[0], natural[1], natural[1] - 1,
                          natural[1], natural[0] + 10, natural[2] - 1, natural[0] - 1};
    // The expected forms are 0, 1, 0, 1, 2, 1, 0, 2, 1. Each boundary is crossed downwards and
    // back up, so a switcher that held on to its last form near a boundary would fail; one pixel
    // under the narrowest form still gives form 2.
    for (int width : widths) {
        switcher.resize(width, hint.height());
        EXPECT_EQ(switcher.currentForm(), FitSwitcher::firstFitting(natural, width)) << width;
        // A hint that shrank with the form could let a parent layout settle on the narrow width,
        // and the longer form would not come back.
        EXPECT_EQ(switcher.sizeHint(), hint) << "showing a form changes no hint";
        EXPECT_EQ(switcher.naturalWidths(), natural);
    }
}

// Centred over the viewport as the list is resized and as a bar above it comes and goes, moving it;
// never larger than the viewport.
TEST(ListOverlay, FollowsTheListsViewport)
{
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* bar = new QLabel(QStringLiteral("A bar"));
    bar->setFixedHeight(40);
    bar->hide();
    column->addWidget(bar);
    auto* list = new QListView;
    // Not taller than this: the bar moves it without resizing it.
    list->setMaximumHeight(200);
    column->addWidget(list);
    column->addStretch(1);
    ListOverlay overlay(*list);
    auto* message = new QVBoxLayout(&overlay);
    auto* text = new QLabel(QStringLiteral("Nothing here yet"));
    message->addWidget(text);
    holder.resize(300, 400);
    holder.show();
    auto expectCentred = [&](const char* when) {
        // Layouts do their work in posted events, so these have to be handled before any geometry
        // is read.
        QApplication::processEvents();
        const QWidget& viewport = *list->viewport();
        const QRect area(viewport.mapTo(&holder, QPoint()), viewport.size());
        EXPECT_TRUE(area.contains(overlay.geometry())) << when;
        // Centring on whole pixels can be off by one in each direction, hence a distance of up to
        // 2.
        EXPECT_LE((overlay.geometry().center() - area.center()).manhattanLength(), 2) << when;
    };
    expectCentred("shown");
    bar->show();
    expectCentred("below the bar");
    holder.resize(220, 300);
    expectCentred("resized");
    bar->hide();
    expectCentred("without the bar");
    holder.resize(60, 40);
    expectCentred("smaller than the message");

    // A right-click on it stops there, as it did at the list, and never opens the window's menu.
    holder.setContextMenuPolicy(Qt::CustomContextMenu);
    int menus = 0;
    QObject::connect(&holder, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
    // Sent to the text, the event climbs from parent to parent until a widget accepts it. A count
    // of 0 means it was stopped on the way, before `holder` could emit its signal.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(1, 1), text->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(text, &rightClick);
    EXPECT_EQ(menus, 0);
}

// The plain rule: below 1000 bytes a count of bytes, else one decimal of the
// smallest power of 1000 whose rounded value stays under 1000.
QString referenceSize(qint64 bytes)
{
    if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    for (int power = 1;; ++power) {
        // The value is rounded to text first and judged after: 999,950 gives "1000.0" as kB, which
        // is not under 1000, so the next power makes it "1.0 MB", while 999,949 stays "999.9 kB".
        // EB is the last unit, and `power == 6` ends the loop before the index runs past the
        // table.
        const QString value = QString::number(double(bytes) / std::pow(1000.0, power), 'f', 1);
        if (value.toDouble() < 1000 || power == 6) return value + u' ' + QLatin1String(units[power - 1]);
    }
}

TEST(ViewTexts, FileSizesAgreeWithThePlainRule)
{
    const QLocale english(QLocale::English);
    EXPECT_EQ(formattedFileSize(1'234'567, english), QStringLiteral("1.2 MB"));
    EXPECT_EQ(formattedFileSize(999'950, english), QStringLiteral("1.0 MB")) << "not 1,000.0 kB";
    // Values where the text changes: 999 and 1000 for the first unit, 1049 and 1050 for rounding
    // to 1.0 or 1.1, 999,949 and 999,950 for the step to MB, 999,950,000 for the step to GB.
    std::vector<qint64> sizes{0, 1, 999, 1000, 1049, 1050, 999'949, 999'950, 1'000'000, 999'950'000, 52'428'800};
    QRandomGenerator random(43);
    // The exponent runs from 0 to 12, so small sizes come up as well as large ones, which a
    // uniform draw up to 10^12 would hardly give. The fixed seed repeats the same numbers in each
    // run.
    for (int i = 0; i < 2000; ++i) sizes.push_back(qint64(random.bounded(1.0) * std::pow(10.0, random.bounded(13))));
    for (qint64 size : sizes) EXPECT_EQ(formattedFileSize(size, english), referenceSize(size)) << size;
}

TEST(ViewTexts, TooltipsNameTheWindowsKeys)
{
    QMainWindow window;
    auto* complete = new QAction(QStringLiteral("Complete with &AI"), &window);
    complete->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    auto* expand = new QAction(QStringLiteral("Expand Spec"), &window);
    window.addAction(complete);
    window.addAction(expand);
    EXPECT_EQ(windowShortcut(&window, QStringLiteral("Complete with AI")), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    EXPECT_TRUE(windowShortcut(&window, QStringLiteral("Expand Spec")).isEmpty()) << "an action without a key";
    EXPECT_TRUE(windowShortcut(nullptr, QStringLiteral("Expand Spec")).isEmpty());

    const QString described = QStringLiteral("Fills in the item (\u2325\u2318I)");
    const QKeySequence keys(QStringLiteral("Ctrl+Alt+I"));
    // Without a key the hint goes, together with the blank before it. The third text has
    // parentheses too, but neither at its end nor around modifier glyphs, so it stays as it is
    // although keys are given. The native form is computed because it differs between platforms.
    const std::tuple<QString, QKeySequence, QString> cases[] = {
        {described, keys, QStringLiteral("Fills in the item (") + keys.toString(QKeySequence::NativeText) + u')'},
        {described, {}, QStringLiteral("Fills in the item")},
        {QStringLiteral("Compare (all) the checklists"), keys, QStringLiteral("Compare (all) the checklists")},
        {QStringLiteral("Remove from Favorites (\u2318D)"), QKeySequence(QStringLiteral("Ctrl+D")),
         QStringLiteral("Remove from Favorites (") + QKeySequence(QStringLiteral("Ctrl+D")).toString(QKeySequence::NativeText) + u')'},
    };
    for (const auto& [text, shortcut, expected] : cases) EXPECT_EQ(tooltipWithShortcut(text, shortcut), expected);
}

TEST(DesktopHooks, ProgramsAreNeverOpenedWithTheirDefaultApplication)
{
    test::TempFolder folder;
    const auto put = [&](const char* name) { return QString::fromStdString(folder.put(name, "x\n").string()); };
    const QString text = put("notes.txt");
    const QString script = put("run.sh");
    std::filesystem::permissions(script.toStdString(), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const QString entry = put("tool.desktop");
    const QString upper = put("TOOL.DESKTOP");
    // Both links carry the names of plain documents, so the answer has to come from the target and
    // not from the link's own name.
    const QString linkToScript = QString::fromStdString((folder.path() / "harmless.txt").string());
    std::filesystem::create_symlink(script.toStdString(), linkToScript.toStdString());
    const QString linkToEntry = QString::fromStdString((folder.path() / "readme.pdf").string());
    std::filesystem::create_symlink(entry.toStdString(), linkToEntry.toStdString());

    // A folder is allowed although it carries execute permission, which for folders means access
    // to what is inside. A path where nothing exists is refused.
    const std::pair<QString, bool> cases[] = {
        {text, true},          {QString::fromStdString(folder.path().string()), true},
        {script, false},       {entry, false},
        {upper, false},        {linkToScript, false},
        {linkToEntry, false},  {text + QStringLiteral(".missing"), false},
    };
    for (const auto& [path, allowed] : cases) EXPECT_EQ(mayOpenWithDefaultApplication(path), allowed) << path.toStdString();
}

TEST(DesktopHooks, OnlyWebAndMailAddressesLeaveTheApplication)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/a?b#c", true},
        {"HTTP://example.org", true},
        {"http://localhost:8080/x", true},
        {"mailto:someone@example.org", true},
        {"https://", false},
        {"http:relative/path", false},
        {"mailto:", false},
        {"ftp://example.org/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"nibbet-asset://local/x.png", false},
        {"notes/idea.md", false},
        {"#heading", false},
        {"", false},
    };
    QList<QUrl> opened;
    // The recorder refers to the local `opened`, so it must be taken out again before this test
    // returns. The loop uses EXPECT and not ASSERT, so the reset is reached after a failed check
    // too.
    desktopHooks().openInBrowser = [&opened](const QUrl& url) { opened.append(url); };
    for (const auto& [address, leaves] : cases) {
        const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
        EXPECT_EQ(mayLeaveApplication(url), leaves) << address;
        // Emptied for each case, so the comparison below shows that this address was handed over
        // once and unchanged, or that nothing was.
        opened.clear();
        EXPECT_EQ(openWebAddress(url), leaves) << address;
        EXPECT_EQ(opened, leaves ? QList<QUrl>{url} : QList<QUrl>{}) << address;
    }
    resetDesktopHooks();
}

TEST(DesktopHooks, TestsReplaceAHookAndPutTheDefaultsBack)
{
    int beeps = 0;
    desktopHooks().beep = [&] { ++beeps; };
    desktopHooks().beep();
    EXPECT_EQ(beeps, 1);
    resetDesktopHooks();
    // The reset must leave a hook that can be called. The beep after it keeps the count at 1,
    // because the counting hook is gone.
    ASSERT_TRUE(desktopHooks().beep);
    desktopHooks().beep();
    EXPECT_EQ(beeps, 1);
}

TEST(PaletteRoles, HuesFollowTheSchemeAndRolesComeFromThePalette)
{
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Highlight, QColor(0, 100, 200));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    EXPECT_FALSE(isDark(light));
    EXPECT_TRUE(isDark(dark));

    EXPECT_EQ(paletteColor(PaletteRole::accent, light), QColor(0, 100, 200));
    EXPECT_EQ(paletteColor(PaletteRole::windowBackground, dark), QColor(30, 30, 30));
    EXPECT_LT(paletteColor(PaletteRole::secondary, light).alphaF(), 1.0);
    EXPECT_LT(paletteColor(PaletteRole::tertiary, light).alphaF(), paletteColor(PaletteRole::secondary, light).alphaF());
    EXPECT_NEAR(paletteColor(PaletteRole::accent, light, 0.25).alphaF(), 0.25, 0.01);
    for (PaletteRole hue : {PaletteRole::red, PaletteRole::orange, PaletteRole::yellow, PaletteRole::green,
                            PaletteRole::teal, PaletteRole::blue, PaletteRole::purple, PaletteRole::gray}) {
        const QColor onLight = paletteColor(hue, light);
        const QColor onDark = paletteColor(hue, dark);
        EXPECT_TRUE(onLight.isValid() && onDark.isValid());
        // Equal lightness passes, so a hue may be the same in both palettes.
        EXPECT_GE(onDark.lightness(), onLight.lightness()) << "darker backgrounds get the lighter hue";
    }
}

}  // namespace
}  // namespace agendo::ui
