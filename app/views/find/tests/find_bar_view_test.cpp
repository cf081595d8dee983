/*
 * Works the find bar with keystrokes and clicks over a FindFixture's model, then checks the
 * widgets and the model against each other. Typing changes the model's query, and the counter and
 * buttons follow the model's matches, so tests call `finishSearch` before reading a count. Pattern
 * errors show without that call.
 */
#include "find_fixture.h"
#include "views/find/find_bar_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Looks a button up by its accessible name, so the tests also hold those names in place. Tool
// buttons such as the option toggles are not found here; an unknown name gives null.
QPushButton* button(QWidget& bar, const QString& name)
{
    for (QPushButton* candidate : bar.findChildren<QPushButton*>())
        if (candidate->accessibleName() == name) return candidate;
    return nullptr;
}

TEST(FindBarView, FollowsItsModelAndShowsTheCounter)
{
    FindFixture f(QStringLiteral("one two one"));
    FindBarView bar(*f.model);
    EXPECT_TRUE(bar.isHidden());
    f.model->showFind(false);
    EXPECT_FALSE(bar.isHidden());
    // `isVisibleTo` asks about the field within the bar, whatever the state of the windows above
    // it.
    EXPECT_FALSE(bar.replaceField().isVisibleTo(&bar));
    QTest::keyClicks(&bar.findField(), QStringLiteral("one"));
    f.model->finishSearch();
    EXPECT_EQ(bar.counter().text(), QStringLiteral("1 of 2"));
    // The caret stands at the first match: Return selects it, then goes on.
    QTest::keyClick(&bar.findField(), Qt::Key_Return);
    QTest::keyClick(&bar.findField(), Qt::Key_Return);
    EXPECT_EQ(bar.counter().text(), QStringLiteral("2 of 2"));

    QStringList toggles;
    for (QToolButton* toggle : bar.findChildren<QToolButton*>())
        if (toggle->isCheckable()) toggles << toggle->accessibleName() + u'=' + toggle->text();
    // The comparison covers order as well as names and labels; tool buttons that can't be checked
    // are left out.
    EXPECT_EQ(toggles, (QStringList{QStringLiteral("Match case=Aa"), QStringLiteral("Whole word=W"), QStringLiteral("Regular expression=.*")}));

    f.model->setShowsReplace(true);
    EXPECT_TRUE(bar.replaceField().isVisibleTo(&bar));
    EXPECT_TRUE(button(bar, QStringLiteral("Replace All"))->isEnabled());
    // The key is added to what the field holds, so the query becomes "onex" and matches nothing.
    QTest::keyClicks(&bar.findField(), QStringLiteral("x"));
    f.model->finishSearch();
    EXPECT_EQ(bar.counter().text(), QStringLiteral("0 of 0"));
    EXPECT_FALSE(button(bar, QStringLiteral("Replace"))->isEnabled());
    EXPECT_FALSE(button(bar, QStringLiteral("Replace All"))->isEnabled());

    button(bar, QStringLiteral("Done"))->click();
    EXPECT_FALSE(f.model->isShown());
    EXPECT_TRUE(bar.isHidden());
}

// Once no match is left the Replace All button is disabled and can't keep the focus, so the text
// view has to take it.
TEST(FindBarView, ReplaceAllThatLeavesNoMatchHandsTheFocusToTheText)
{
    FindFixture f(QStringLiteral("one two one"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new FindBarView(*f.model);
    layout->addWidget(bar);
    layout->addWidget(&f.editor->textView());
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window, so the check at the end depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.model->showFind(true);
    QTest::keyClicks(&bar->findField(), QStringLiteral("one"));
    f.model->finishSearch();
    QPushButton* replaceAll = button(*bar, QStringLiteral("Replace All"));
    replaceAll->setFocus();
    replaceAll->click();
    f.model->finishSearch();
    // The replacement field was left empty, so both words are deleted and the blanks around "two"
    // remain.
    EXPECT_EQ(f.editor->text(), QStringLiteral(" two "));
    EXPECT_TRUE(f.editor->textView().hasFocus());
    // The layout made the text view a child of `window`, which would delete it on leaving the
    // test. It belongs to the editor, so it is taken out first.
    layout->removeWidget(&f.editor->textView());
    f.editor->textView().setParent(nullptr);
}

TEST(FindBarView, InvalidPatternReplacesTheCounterUntilAPatternCompiles)
{
    FindFixture f(QStringLiteral("a(b"));
    FindBarView bar(*f.model);
    f.model->showFind(true);
    f.model->setUseRegex(true);
    EXPECT_EQ(bar.replaceField().placeholderText(), QStringLiteral("Replace ($1 for groups)"));
    QTest::keyClicks(&bar.findField(), QStringLiteral("("));
    EXPECT_EQ(bar.counter().text(), QStringLiteral("Invalid pattern"));
    // The field is empty now, yet the message stays until the next pattern compiles: "b" then
    // matches once, at 2.
    QTest::keyClick(&bar.findField(), Qt::Key_Backspace);
    EXPECT_EQ(bar.counter().text(), QStringLiteral("Invalid pattern"));
    QTest::keyClicks(&bar.findField(), QStringLiteral("b"));
    f.model->finishSearch();
    EXPECT_EQ(bar.counter().text(), QStringLiteral("1 of 1"));
}

}  // namespace
}  // namespace agendo::ui::test
