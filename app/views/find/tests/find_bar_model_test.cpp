/*
 * Steps and replaces through the find model over a real editor, then reads the outcome back from
 * the selection, the text, the undo stack and the beep count. A test builds a FindFixture on its
 * own text, usually opens the bar with `search`, and calls the model as the window would. Matches
 * can arrive after the call that asked for them, so tests call `finishSearch` or wait for
 * `matchesDelivered` before they count or compare ranges. Expected ranges are a start and a length
 * in the text as it stands after earlier edits in the same test.
 */
#include "find_fixture.h"

#include "editor/find_marks.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

using scrivlet::Range;

// "one" stands at 0, 8 and 16. The caret at 0 touches the first match, so the first step selects
// that one instead of skipping it, and the fourth wraps from 16 back to 0.
TEST(FindBarModel, NextAndPreviousWrapAndBeepWithoutMatches)
{
    FindFixture f(QStringLiteral("one two one two one"));
    f.selectText(0, 0);
    f.search(QStringLiteral("one"));
    EXPECT_EQ(f.model->matchCount(), 3);
    std::vector<qsizetype> visited;
    for (int i = 0; i < 4; ++i) {
        f.model->next();
        visited.push_back(f.selection().location);
    }
    EXPECT_EQ(visited, (std::vector<qsizetype>{0, 8, 16, 0}));
    f.model->previous();
    EXPECT_EQ(f.selection(), (Range{16, 3}));
    // `currentIndex` counts from 1, as the bar's counter shows it: the match at 16 is the third.
    EXPECT_EQ(f.model->currentIndex(), 3);
    EXPECT_EQ(f.beeps, 0);

    // Without a match each direction beeps once, which makes two beeps. The search has to finish
    // first, so that the steps see the empty result for "three" and not the matches of "one".
    f.model->setQuery(QStringLiteral("three"));
    f.model->finishSearch();
    f.model->next();
    f.model->previous();
    EXPECT_EQ(f.beeps, 2);
}

// The matches lie at 0, 4 and 8. A step takes the first match starting at or after the selection,
// unless the selection already is that match; then it goes one further.
TEST(FindBarModel, NextStartsFromTheSelection)
{
    struct Case {
        Range selection;
        Range selected;
    };
    // A caret at a match's start, the current match selected, a selection inside a match.
    const Case cases[] = {{{4, 0}, {4, 3}}, {{4, 3}, {8, 3}}, {{5, 1}, {8, 3}}};
    for (const Case& c : cases) {
        FindFixture f(QStringLiteral("abc abc abc"));
        f.selectText(c.selection.location, c.selection.end());
        f.search(QStringLiteral("abc"));
        // This index counts from 0. A selection at 4 has match 1 as its current one, while a
        // selection at 5 is already past that match's start and gets match 2.
        EXPECT_EQ(f.editor->findMarks().index(), c.selection.location == 5 ? 2 : 1);
        f.model->next();
        EXPECT_EQ(f.selection(), c.selected) << c.selection.location << "+" << c.selection.length;
    }
}

// After a replacement the search goes on from the replaced place, so the outcome depends on
// whether the new text matches again.
TEST(FindBarModel, ReplaceMovesOnOrKeepsANewMatchCurrent)
{
    FindFixture f(QStringLiteral("x1 x2 x3"));
    f.search(QStringLiteral("x"));
    f.model->setReplacement(QStringLiteral("y"));
    f.model->replaceCurrent();
    EXPECT_EQ(f.editor->text(), QStringLiteral("y1 x2 x3"));
    EXPECT_EQ(f.selection(), (Range{3, 1}));
    // The first "x" is gone, so the one at 3 is now the first of two matches and its index is 1,
    // not 2.
    EXPECT_EQ(f.model->currentIndex(), 1);
    EXPECT_EQ(f.editor->undoActionName(), QStringLiteral("Replace"));

    // "aab" begins with "aa", so the replaced place matches again: the new match at 0 stays
    // selected and the count remains 2.
    FindFixture again(QStringLiteral("aa aa"));
    again.search(QStringLiteral("aa"));
    again.model->setReplacement(QStringLiteral("aab"));
    again.model->replaceCurrent();
    EXPECT_EQ(again.editor->text(), QStringLiteral("aab aa"));
    EXPECT_EQ(again.selection(), (Range{0, 2}));
    EXPECT_EQ(again.model->matchCount(), 2);
}

// Groups come from the match found in the full text: group 1 is "John" and group 2 is "Smith", so
// "$2, $1" gives "Smith, John" and the rest of the line is untouched.
TEST(FindBarModel, RegexReplaceExpandsAgainstTheMatchInTheWholeText)
{
    FindFixture f(QStringLiteral("John Smith; ab"));
    f.model->setUseRegex(true);
    f.search(QStringLiteral("(\\w+) (\\w+)"));
    f.model->setReplacement(QStringLiteral("$2, $1"));
    f.model->replaceCurrent();
    EXPECT_EQ(f.editor->text(), QStringLiteral("Smith, John; ab"));
    // Matched alone, "b" would miss its lookbehind.
    f.model->setQuery(QStringLiteral("(?<=a)b"));
    // The new pattern's matches must be in place before the replacement; "$0" then stands for the
    // whole match, "b", and gives "[b]".
    f.model->finishSearch();
    f.model->setReplacement(QStringLiteral("[$0]"));
    f.model->replaceCurrent();
    EXPECT_EQ(f.editor->text(), QStringLiteral("Smith, John; a[b]"));
}

// Replacing everything must go onto the undo stack as a single step, and must leave the stack
// alone when nothing matches.
TEST(FindBarModel, ReplaceAllIsOneUndoStepOrNone)
{
    const QString text = QStringLiteral("cat Cat\ncat");
    FindFixture f(text);
    f.search(QStringLiteral("dog"));
    f.model->replaceAll();
    EXPECT_FALSE(f.editor->textView().document()->isUndoAvailable());

    f.model->setQuery(QStringLiteral("cat"));
    // Regular expressions are off here, so "$1" is inserted as it stands instead of being
    // expanded.
    f.model->setReplacement(QStringLiteral("$1 dog"));
    // The caret sits inside the last "cat", which starts at 8. All three matches are replaced even
    // so, those before the caret included, and "Cat" too, since case is ignored by default.
    f.selectText(9, 9);
    f.model->replaceAll();
    EXPECT_EQ(f.editor->text(), QStringLiteral("$1 dog $1 dog\n$1 dog"));
    EXPECT_EQ(f.editor->undoActionName(), QStringLiteral("Replace All"));
    EXPECT_EQ(f.model->matchCount(), 0);
    // One undo brings back all three words, and no further step is left. Had the matches been
    // replaced one by one, undo would still be available here.
    f.editor->textView().undo();
    EXPECT_EQ(f.editor->text(), text);
    EXPECT_FALSE(f.editor->textView().document()->isUndoAvailable());
}

// The cases share one model and run in order, so an expected query may be the one an earlier case
// left behind.
TEST(FindBarModel, SelectionBecomesTheQueryOnlyWhenShortAndOnOneLine)
{
    const QString longLine(200, u'a');
    FindFixture f(longLine + QStringLiteral("\nb.c\nd"));
    f.model->setQuery(QStringLiteral("kept"));
    struct Case {
        Range selection;
        bool useRegex;
        QString query;
    };
    // 200 characters are too many and 199 are accepted. The range at 201 with length 5 crosses a
    // line break and is refused. With regular expressions on, "b.c" is escaped to match itself;
    // the empty selection after it keeps that escaped query.
    const Case cases[] = {
        {{0, 200}, false, QStringLiteral("kept")},
        {{201, 5}, false, QStringLiteral("kept")},
        {{0, 199}, false, QString(199, u'a')},
        {{201, 3}, true, QStringLiteral("b\\.c")},
        {{201, 0}, false, QStringLiteral("b\\.c")},
    };
    for (const Case& c : cases) {
        f.model->setUseRegex(c.useRegex);
        f.selectText(c.selection.location, c.selection.end());
        f.model->showFind(false);
        EXPECT_EQ(f.model->query(), c.query) << c.selection.location << "+" << c.selection.length;
    }
    EXPECT_FALSE(f.model->showsReplace());
    f.model->showFind(true);
    EXPECT_TRUE(f.model->showsReplace());
    // Opening the bar asks for the focus even when it is open already: five calls in the loop and
    // one after it make 6.
    EXPECT_EQ(f.model->focusRequested(), 6);
}

// The sidebar's filter text is the fallback source of marks. Blanks alone give no pattern, so
// nothing is marked for them.
TEST(FindBarModel, MarksTheSidebarSearchWhileTheBarIsClosed)
{
    FindFixture f(QStringLiteral("One one ONE two"));
    f.workspace->setFilterText(QStringLiteral("   "));
    f.model->finishSearch();
    EXPECT_TRUE(f.editor->findMarks().matches().empty());
    f.workspace->setFilterText(QStringLiteral("ONE"));
    // The spy is created after the filter is set, which works because the matches are delivered
    // later, through the event loop.
    ASSERT_TRUE(QSignalSpy(f.model.get(), &FindBarModel::matchesDelivered).wait(5000));
    EXPECT_EQ(f.editor->findMarks().matches(), (std::vector<Range>{{0, 3}, {4, 3}, {8, 3}}));
    // An open bar with a query marks the query instead.
    f.search(QStringLiteral("two"));
    EXPECT_EQ(f.editor->findMarks().matches(), (std::vector<Range>{{12, 3}}));
}

// The error is tied to the last pattern that was tried, so emptying the field, which leaves
// nothing to compile, keeps the message on show.
TEST(FindBarModel, InvalidPatternOutlivesAnEmptiedField)
{
    FindFixture f(QStringLiteral("a(b"));
    f.model->setUseRegex(true);
    f.search(QStringLiteral("("));
    EXPECT_EQ(f.model->regexError(), QStringLiteral("Invalid pattern"));
    EXPECT_EQ(f.model->matchCount(), 0);
    f.model->setQuery(QString());
    EXPECT_EQ(f.model->regexError(), QStringLiteral("Invalid pattern"));
    // An escaped parenthesis compiles, and the error clears at once, before the search has
    // finished. The match itself, at 1, is counted only after `finishSearch`.
    f.model->setQuery(QStringLiteral("\\("));
    EXPECT_TRUE(f.model->regexError().isEmpty());
    f.model->finishSearch();
    EXPECT_EQ(f.model->matchCount(), 1);
}

TEST(FindBarModel, ActsOnlyOnMatchesOfTheCurrentText)
{
    FindFixture f(QStringLiteral("a b c b"));
    f.search(QStringLiteral("b"));
    f.selectText(0, 0);
    // An edit nobody re-searched after: the stored ranges now lie on other characters.
    f.editor->apply({{0, 0}, QStringLiteral("xx"), {0, 0}});
    // Inserting "xx" moved the matches from 2 and 6 to 4 and 8. The stored range at 2 would now
    // select "a", so the step has to search again first.
    f.model->next();
    EXPECT_EQ(f.selection(), (Range{4, 1}));
    f.model->setReplacement(QStringLiteral("B"));
    f.model->replaceCurrent();
    EXPECT_EQ(f.editor->text(), QStringLiteral("xxa B c b"));

    // A worker's result for a text edited since is dropped; the next step searches again.
    QSignalSpy delivered(f.model.get(), &FindBarModel::matchesDelivered);
    // This starts a search on the text with "xx" in front; the edit on the next line removes it
    // again while the result is still to be delivered.
    f.model->refreshMatches(false, false);
    f.editor->apply({{0, 2}, QString(), {0, 0}});
    // Waiting for the pool and then sending the posted events makes the result arrive here if it
    // is going to. The empty spy therefore shows that it was dropped, not that it is late.
    f.model->findChild<QThreadPool*>()->waitForDone();
    QCoreApplication::sendPostedEvents(f.model.get());
    EXPECT_TRUE(delivered.isEmpty());
    f.model->previous();
    // In "a B c b" the last match starts at 6, and stepping back wraps to it.
    EXPECT_EQ(f.selection(), (Range{6, 1}));
}

// Counting covers the whole document while marking covers the visible part, so that a long text
// with thousands of matches doesn't fill the editor with extra selections.
TEST(FindBarModel, EditorMarksOnlyTheVisibleLines)
{
    QString text;
    for (int line = 0; line < 5000; ++line) text += QStringLiteral("find me\n");
    FindFixture f(text);
    // The view needs a size and must be shown, since the marks depend on what fits in it.
    f.editor->textView().resize(400, 300);
    f.editor->textView().show();
    f.search(QStringLiteral("find"));
    EXPECT_EQ(f.model->matchCount(), 5000);
    const qsizetype marked = f.editor->textView().extraSelections().size();
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 200);
    // `select` counts from 0. Each line is 8 characters long with its line break, so match 4000
    // starts at 32,000, and it is marked only once the view has moved there.
    f.model->select(4000);
    const QList<QTextEdit::ExtraSelection> marks = f.editor->textView().extraSelections();
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
                            [](const auto& mark) { return mark.cursor.selectionStart() == 4000 * 8; }));
}

// All 20,000 matches share one line of 60,000 characters, so limiting the marks by line would
// still mark every one of them. The limit has to go by wrapped rows.
TEST(FindBarModel, EditorMarksOnlyTheRowsOnScreenOfALongLine)
{
    FindFixture f(QStringLiteral("ab ").repeated(20'000));
    f.editor->textView().resize(400, 300);
    f.editor->textView().show();
    f.search(QStringLiteral("ab"));
    EXPECT_EQ(f.model->matchCount(), 20'000);
    QList<QTextEdit::ExtraSelection> marks = f.editor->textView().extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.front().cursor.selectionStart(), 0);
    EXPECT_LT(marks.size(), 1000);
    // Far down the line the rows around the current match are marked.
    f.model->select(15'000);
    marks = f.editor->textView().extraSelections();
    EXPECT_LT(marks.size(), 1000);
    // "ab " is 3 characters long, which puts match 15,000 at 45,000.
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
                            [](const auto& mark) { return mark.cursor.selectionStart() == 15'000 * 3; }));
}

}  // namespace
}  // namespace agendo::ui::test
