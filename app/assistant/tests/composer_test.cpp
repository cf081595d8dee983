// The composer's box, its keys, and the splitter that sizes it: the height
// rule, a drag stored once at release, steps, double-click and what
// assistive tools read.
#include "assistant/composer/composer.h"
#include "assistant/composer/composer_height.h"
#include "assistant/composer/composer_text_edit.h"
#include "assistant/composer/splitter_handle.h"
#include "assistant/panel/assistant_panel_view.h"
#include "assistant_fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace agendo::ui::test {
namespace {

TEST(ComposerHeight, ClampsToTheRoomTheBoxHas)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double height, maximum, expected;
    };
    // A height is held between 56 and the maximum, and 56 wins when the maximum is smaller: 120
    // within 20 gives 56. An infinite or NaN height counts as 120 and is then held the same way,
    // so NaN within 90 gives 90 and within 10 gives 56.
    const Case cases[] = {
        {120, 400, 120}, {30, 400, 56},   {900, 400, 400}, {120, 80, 80},   {120, 20, 56},
        {inf, 400, 120}, {-inf, 400, 120}, {NAN, 400, 120}, {NAN, 90, 90},  {NAN, 10, 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampComposerHeight(c.height, c.maximum), c.expected) << c.height << " within " << c.maximum;
    EXPECT_EQ(composerHeightValue(120), QStringLiteral("120 points"));
    // The text rounds to whole points, and a half goes up.
    EXPECT_EQ(composerHeightValue(120.5), QStringLiteral("121 points"));
}

class ComposerTest : public AssistantFixture {
protected:
    void SetUp() override { open(); }
    void TearDown() override { waitUntilIdle(); }
};

TEST_F(ComposerTest, ReturnSendsShiftOrAltReturnBreaksTheLineNothingWhileRunning)
{
    Composer composer(*assistant);
    composer.show();
    ComposerTextEdit& box = composer.textBox();
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool running;
        QString draftAfter;
        bool sent;
    };
    // The order matters. The plain Return comes last because it sends and leaves the assistant
    // running, which the button checks after the loop rely on. The running case before it ends its
    // own run, or this Return would be ignored too.
    const Case cases[] = {
        {"Shift+Return", Qt::ShiftModifier, false, QStringLiteral("Hi\n"), false},
        {"Alt+Return", Qt::AltModifier, false, QStringLiteral("Hi\n"), false},
        {"Return while running", Qt::NoModifier, true, QStringLiteral("Hi"), false},
        {"Return", Qt::NoModifier, false, QString(), true},
    };
    for (const Case& c : cases) {
        if (c.running) feed(AssistantEvent::Started{QStringLiteral("chat")});
        // Starts every case from the same text, since the cases before have added a line break to
        // it.
        box.showText(QStringLiteral("Hi"));
        // Counted before the key press, so growth shows that something was sent, apart from what
        // became of the draft.
        const qsizetype rows = assistant->entries().size();
        QTest::keyClick(&box, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(assistant->draft(), c.draftAfter) << c.name;
        EXPECT_EQ(assistant->entries().size() > rows, c.sent) << c.name;
        if (c.running) feed(AssistantEvent::Finished{false});
    }
    EXPECT_EQ(box.toPlainText(), QString()) << "the box empties with the draft";
    EXPECT_TRUE(composer.stopButton().isVisible());
    EXPECT_FALSE(composer.sendButton().isVisible());
}

TEST_F(ComposerTest, SendIsEnabledOnlyForADraftWithTextAndOutsideTextTakesTheCaretToItsEnd)
{
    Composer composer(*assistant);
    composer.show();
    // A draft of nothing but blanks, line breaks and tabs doesn't count as text.
    assistant->setDraft(QStringLiteral(" \n\t"));
    EXPECT_FALSE(composer.sendButton().isEnabled());
    assistant->setDraft(QStringLiteral("Quote: > a line"));
    EXPECT_TRUE(composer.sendButton().isEnabled());
    EXPECT_EQ(composer.textBox().textCursor().position(), assistant->draft().size());
    EXPECT_EQ(composer.sendButton().accessibleName(),
              QStringLiteral("Send (Ctrl+Return). Return also sends; Shift+Return for a new line."));
    // Typing in the middle keeps the caret there.
    QTextCursor cursor = composer.textBox().textCursor();
    cursor.setPosition(5);
    composer.textBox().setTextCursor(cursor);
    // The typed character changes the draft, which must not count as text from outside: the caret
    // has to move from 5 to 6 and not jump to the end, at 16.
    QTest::keyClicks(&composer.textBox(), QStringLiteral("!"));
    EXPECT_EQ(assistant->draft(), QStringLiteral("Quote!: > a line"));
    EXPECT_EQ(composer.textBox().textCursor().position(), 6);
}

// Takes the height in global coordinates and derives the local point when the event is sent. The
// handle may have moved since the press, so a fixed local point would mean another place on the
// screen. sendEvent delivers at once, so callers can read the result on the next line.
void mouse(QWidget& widget, QEvent::Type type, double globalY)
{
    const QPointF global(widget.mapToGlobal(QPoint(5, 3)).x(), globalY);
    QMouseEvent event(type, widget.mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class SplitterTest : public AssistantFixture {
protected:
    void SetUp() override
    {
        open();
        panel = std::make_unique<AssistantPanelView>(*assistant, *store_, clock_, [] {});
        panel->resize(360, 600);
        panel->show();
        // Lets the pending layout work finish, so the heights read by the tests are final.
        QApplication::processEvents();
    }
    void TearDown() override { waitUntilIdle(); }

    SplitterHandle& handle() { return panel->splitter(); }
    // -1 stands for nothing stored; it can't be mistaken for a height, as those are at least 56.
    double stored() { return store_->doubleValue(QStringLiteral("assistantComposerHeight")).value_or(-1); }
    double shown() { return panel->composer().textBox().height(); }
    // A press, moves to `deltas` (upwards positive), a release; the height after each move.
    std::vector<double> drag(std::initializer_list<double> deltas)
    {
        // Taken once, at the press: each delta is the whole distance from there and not a step
        // from the move before.
        const double y = handle().mapToGlobal(QPoint(5, 3)).y();
        mouse(handle(), QEvent::MouseButtonPress, y);
        std::vector<double> heights;
        for (double delta : deltas) {
            // Screen coordinates grow downwards, so dragging up by delta means subtracting it.
            mouse(handle(), QEvent::MouseMove, y - delta);
            heights.push_back(shown());
        }
        // Releases where the last move ended, so the list of deltas must not be empty.
        mouse(handle(), QEvent::MouseButtonRelease, y - *std::prev(deltas.end()));
        return heights;
    }

    std::unique_ptr<AssistantPanelView> panel;
};

TEST_F(SplitterTest, ADragShowsItsHeightAtOnceAndStoresItAtRelease)
{
    const double maximum = panel->composerHeights().maximum();
    // With less room, the 160 expected below could be cut to the maximum and the test would
    // measure the wrong thing.
    ASSERT_GE(maximum, 200);
    EXPECT_EQ(shown(), 120);
    const double y = handle().mapToGlobal(QPoint(5, 3)).y();
    mouse(handle(), QEvent::MouseButtonPress, y);
    mouse(handle(), QEvent::MouseMove, y - 40);
    EXPECT_EQ(shown(), 160);
    EXPECT_EQ(stored(), -1) << "nothing stored while dragging";
    mouse(handle(), QEvent::MouseButtonRelease, y - 40);
    EXPECT_EQ(stored(), 160);

    // Starts from the 160 just stored: 100 up makes 260, and 10'000 up from the same press is held
    // at the maximum.
    EXPECT_EQ(drag({100, 10'000}), (std::vector<double>{260, maximum}));
    EXPECT_EQ(stored(), maximum);
    // The other end: however far down the drag goes, the box keeps its least height of 56.
    EXPECT_EQ(drag({-10'000}), (std::vector<double>{56}));
    EXPECT_EQ(stored(), 56);
    // A click without a move stores nothing.
    store_->setDouble(QStringLiteral("assistantComposerHeight"), 77);
    // The handle has moved since y was taken, but press and release share the point, so the
    // distance dragged is zero.
    mouse(handle(), QEvent::MouseButtonPress, y);
    mouse(handle(), QEvent::MouseButtonRelease, y);
    EXPECT_EQ(stored(), 77);
}

TEST_F(SplitterTest, StepsDoubleClickAndTheAccessibleValue)
{
    // Fetched once and read again after the steps, so the value must follow the handle and not be
    // fixed when the interface is made.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&handle());
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Splitter);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Resize message box"));
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("120 points"));

    handle().setFocus();
    // Three steps of 10 take the height from 120 to 150, and each is stored without any release.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&handle(), Qt::Key_Up);
    EXPECT_EQ(stored(), 150);
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("150 points"));
    // Assistive tools step by the same 10, here from 150 down to 140.
    access->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(stored(), 140);

    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 3), handle().mapToGlobal(QPointF(5, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle(), &twice);
    // The double-click stores 120 as a value; were the entry removed instead, this would read -1.
    EXPECT_EQ(stored(), 120);
    EXPECT_EQ(shown(), 120);
}

TEST_F(SplitterTest, ASmallPanelShortensTheBoxWithoutChangingTheStoredHeight)
{
    // Stored before the panel is made, so the panel has to start from it.
    store_->setDouble(QStringLiteral("assistantComposerHeight"), 300);
    AssistantPanelView small(*assistant, *store_, clock_, [] {});
    small.resize(360, 200);
    small.show();
    QApplication::processEvents();
    // The small panel leaves no room for 300, so the box falls to its least height while the
    // stored one stays.
    EXPECT_EQ(small.composer().textBox().height(), 56);
    EXPECT_EQ(stored(), 300);
    small.resize(360, 900);
    QApplication::processEvents();
    // With room again the box returns to 300, which it could not do had the cut height been
    // stored.
    EXPECT_EQ(small.composer().textBox().height(), 300);
}

}  // namespace
}  // namespace agendo::ui::test
