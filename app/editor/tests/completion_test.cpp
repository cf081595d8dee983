/*
 * Exercises the completion list in three layers: the functions that build and rank its items, the
 * one that reads the query out of a document, and the popup driven by key events in a live editor.
 * The functions are called directly with small inputs; the popup cases type into a shown window
 * and then compare rows, text and caret. In the marked texts ‸ is where the caret starts and is no
 * part of the text. Steps within a popup case build on each other, since text, caret and popup
 * carry over from key to key.
 */
#include "editor/completion_list.h"
#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "marked_editor.h"

#include <QAccessible>
#include <QFrame>
#include <QListView>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

QStringList titles(const std::vector<CompletionItem>& items)
{
    QStringList result;
    for (const CompletionItem& item : items) result.append(item.title);
    return result;
}

// A marked editor inside a window of its own, shown.
struct ShownEditor : MarkedEditor {
    // A member here is destroyed before the base class and its controller, and a window deletes
    // its child widgets. The destructor body therefore drops the controller while the window still
    // stands.
    QWidget window;

    explicit ShownEditor(const QString& marked, QSize size = {700, 500}) : MarkedEditor(marked)
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the view fills the window, so window.rect() is the room the placement
        // test expects the popup to be kept in.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&view());
        window.resize(size);
        window.show();
        view().setFocus();
    }
    // The window holds the view, which goes with its controller.
    ~ShownEditor() { controller.reset(); }

    CompletionPopup& popup() const { return controller->completion(); }
    void type(const QString& keys) { QTest::keyClicks(&view(), keys); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&view(), key, modifiers); }
};

TEST(CompletionList, SlashCommandsRankedByTheQuery)
{
    std::vector<CompletionItem> headings = slashItems(u"h", false);
    ASSERT_GE(headings.size(), 6u);
    EXPECT_EQ(titles(headings).mid(0, 6), (QStringList{u"Heading 1"_qs, u"Heading 2"_qs, u"Heading 3"_qs,
                                                        u"Heading 4"_qs, u"Heading 5"_qs, u"Heading 6"_qs}));
    EXPECT_EQ(headings[0], (CompletionItem{u"Heading 1"_qs, u"/h1 /heading"_qs, u"textformat.size.larger"_qs, u"h1"_qs}));

    // At most two aliases in the subtitle.
    std::vector<CompletionItem> attach = slashItems(u"attach", false);
    ASSERT_FALSE(attach.empty());
    EXPECT_EQ(attach[0].subtitle, u"/attach /upload /picture"_qs);

    // Everything for an empty query, front matter only on the first line.
    EXPECT_EQ(slashItems(u"", false).size(), 32u);
    // The one extra row is front matter; a command added to the list moves both totals and the 32
    // expected of the popup further down.
    EXPECT_EQ(slashItems(u"", true).size(), 33u);
    EXPECT_TRUE(titles(slashItems(u"front", true)).contains(u"Front matter"_qs));
    EXPECT_FALSE(titles(slashItems(u"front", false)).contains(u"Front matter"_qs));
    // The first-line flag only makes front matter a candidate; the query still has to match it.
    EXPECT_TRUE(slashItems(u"zqzq", true).empty());
}

TEST(CompletionList, LanguagesWithNoLanguageFirstOrLast)
{
    std::vector<CompletionItem> all = languageItems(u"");
    ASSERT_EQ(all.size(), 27u);
    EXPECT_EQ(all[0], (CompletionItem{u"No language"_qs, QString(), u"text.alignleft"_qs, QString()}));
    for (std::size_t i = 0; i < codeFenceLanguages().size(); ++i) EXPECT_EQ(all[i + 1].payload, codeFenceLanguages()[i]);

    // Once a query is typed the no-language row moves to the end, and it stays although it does
    // not match.
    EXPECT_EQ(titles(languageItems(u"py")), (QStringList{u"python"_qs, u"No language"_qs}));
    // Prefix matches first, the shorter word higher; equal scores keep the list's order.
    QStringList s = titles(languageItems(u"s"));
    // sql has three letters, swift and shell five each: the last two tie, and swift stays ahead
    // because the list has it first.
    EXPECT_EQ(s.mid(0, 3), (QStringList{u"sql"_qs, u"swift"_qs, u"shell"_qs}));
    EXPECT_EQ(s.back(), u"No language"_qs);
    EXPECT_EQ(languageItems(u"zz").size(), 1u);
}

TEST(CompletionList, QueryBetweenAnchorAndCaret)
{
    // For a slash the anchor is the position of the slash itself, for a language the position
    // where the query begins. nullopt means there is no query any more, unlike an empty one, where
    // nothing has been typed yet.
    struct Case {
        const char16_t* text;
        CompletionKind kind;
        qsizetype anchor;
        qsizetype caret;
        std::optional<QString> query;
    };
    // In "/h" with anchor 0 and caret 2 the slash is skipped and "h" remains; in "abc" with anchor
    // 1 and caret 3 nothing is skipped, giving "bc". Positions count from the start of the
    // document, so the second slash of "/h\n/x" is at 3.
    const Case cases[] = {
        {u"/h", CompletionKind::slash, 0, 2, u"h"_qs},
        {u"x /", CompletionKind::slash, 2, 3, u""_qs},
        {u"/", CompletionKind::slash, 0, 0, std::nullopt},        // caret before the query's start
        {u"/h x", CompletionKind::slash, 0, 4, std::nullopt},     // a space typed
        {u"/h\nx", CompletionKind::slash, 0, 4, std::nullopt},    // a line break between
        {u"ah", CompletionKind::slash, 0, 2, std::nullopt},       // the slash deleted
        {u"/h", CompletionKind::slash, 2, 2, std::nullopt},       // anchor at the end
        {u"/h\n/x", CompletionKind::slash, 3, 5, u"x"_qs},
        {u"abc", CompletionKind::language, 1, 3, u"bc"_qs},
        {u"abc", CompletionKind::language, 3, 3, u""_qs},
        {u"abc", CompletionKind::language, 4, 4, std::nullopt},   // anchor beyond the text
    };
    for (const Case& c : cases) {
        QTextDocument document(QString::fromUtf16(c.text));
        EXPECT_EQ(completionQuery(document, c.kind, c.anchor, c.caret), c.query)
            << QString::fromUtf16(c.text).toStdString() << " anchor " << c.anchor << " caret " << c.caret;
    }
}

TEST(CompletionPopup, GeometryBelowTheCharacterFlippedAndClamped)
{
    struct Case {
        QRect character;
        int rows;
        QRect room;
        QRect expected;
    };
    const QRect window(0, 0, 800, 600);
    // The heights follow 26 per row plus 8, capped at 300 and then at the room's height: 6 rows
    // give 164, 33 would give 866 and get 300. Below, the top is 50 + 18 + 4 = 72; flipped, it is
    // 500 - 4 - 164 = 332. At 414 the popup ends at 436 + 164 = 600, exactly the window's bottom,
    // so it is not flipped. Where neither side has space it starts at the room's top and covers
    // the line.
    const Case cases[] = {
        {{100, 50, 2, 18}, 6, window, {92, 72, 300, 164}},    // 4 below the character, 8 to its left
        {{100, 50, 2, 18}, 33, window, {92, 72, 300, 300}},   // eleven rows at most, the rest scroll
        {{100, 500, 2, 18}, 6, window, {92, 332, 300, 164}},  // would pass the bottom: above the line
        {{100, 414, 2, 18}, 6, window, {92, 436, 300, 164}},  // just fits below
        {{700, 50, 2, 18}, 1, window, {500, 72, 300, 34}},    // clamped to the right edge
        {{2, 50, 2, 18}, 1, window, {0, 72, 300, 34}},        // and to the left
        {{100, 100, 2, 18}, 11, {0, 0, 800, 200}, {92, 0, 300, 200}},  // fits nowhere: the window's height
        {{10, 10, 2, 18}, 3, {0, 0, 200, 100}, {0, 0, 200, 86}},    // a narrow window: its width
        // A pane beside another: kept within the pane's edges, flipped at its bottom.
        {{450, 50, 2, 18}, 1, {40, 30, 460, 500}, {200, 72, 300, 34}},
        {{42, 50, 2, 18}, 1, {40, 30, 460, 500}, {40, 72, 300, 34}},
        {{100, 500, 2, 18}, 6, {40, 30, 460, 500}, {92, 332, 300, 164}},
        {{100, 30, 2, 18}, 30, {40, 30, 460, 200}, {92, 30, 300, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completionPopupGeometry(c.character, c.rows, c.room), c.expected)
            << c.character.x() << "," << c.character.y() << " rows " << c.rows;
}

TEST(CompletionPopup, SlashOpensOnlyWhereACommandCanStart)
{
    struct Case {
        const char16_t* text;
        bool opens;
    };
    // A blank, a tab or a line start before the caret lets the slash open, even with text after
    // it. A backtick not yet closed already counts as code, and the last two rows differ only in
    // the scheme of the address.
    const Case cases[] = {
        {u"‸", true},
        {u"word ‸", true},
        {u"word\t‸", true},
        {u"first\n‸second", true},
        {u"word‸", false},
        {u"```\ncode ‸\n```", false},
        {u"---\ntitle: ‸\n---\nbody", false},
        {u"an `inline ‸", false},
        {u"see http://example.com ‸", false},
        {u"see example.com ‸", true},
    };
    for (const Case& c : cases) {
        ShownEditor editor(QString::fromUtf16(c.text));
        editor.type(u"/"_qs);
        EXPECT_EQ(editor.popup().isVisible(), c.opens) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(CompletionPopup, TypingRefreshesAndInvalidQueriesClose)
{
    ShownEditor editor(u"Title\n‸"_qs);
    editor.type(u"/"_qs);
    ASSERT_TRUE(editor.popup().isVisible());
    // The caret is on the second line, so front matter is not offered: 32 rows and not 33.
    EXPECT_EQ(editor.popup().items().size(), 32u);
    editor.type(u"h"_qs);
    EXPECT_EQ(editor.popup().items()[0].payload, u"h1"_qs);
    editor.type(u"r"_qs);
    EXPECT_EQ(editor.popup().items()[0].payload, u"hr"_qs);

    // A space closes it and leaves the text as typed.
    editor.type(u" "_qs);
    EXPECT_FALSE(editor.popup().isVisible());
    EXPECT_EQ(editor.text(), u"Title\n/hr "_qs);

    // Nothing matches: closed.
    editor.type(u"/zqzq"_qs);
    EXPECT_FALSE(editor.popup().isVisible());

    // The slash deleted, or the caret moved before it.
    editor.type(u" /"_qs);
    // The blank typed first is what lets this slash open: the text ended in "/zqzq", and a slash
    // right after a word does not.
    ASSERT_TRUE(editor.popup().isVisible());
    editor.key(Qt::Key_Backspace);
    EXPECT_FALSE(editor.popup().isVisible());
    editor.type(u"/"_qs);
    ASSERT_TRUE(editor.popup().isVisible());
    editor.key(Qt::Key_Left);
    EXPECT_FALSE(editor.popup().isVisible());

    // Another tab shown in the editor's place.
    editor.key(Qt::Key_End);
    editor.type(u" /"_qs);
    ASSERT_TRUE(editor.popup().isVisible());
    // The popup's frame is a child of the window and not of the view, so hiding the view does not
    // hide it by itself; the popup has to follow.
    editor.view().hide();
    EXPECT_FALSE(editor.popup().isVisible());
}

TEST(CompletionPopup, KeysMoveCloseAndConfirm)
{
    ShownEditor editor(u"‸"_qs);
    editor.type(u"/h"_qs);
    CompletionPopup& popup = editor.popup();
    ASSERT_TRUE(popup.isVisible());
    const int last = int(popup.items().size()) - 1;
    editor.key(Qt::Key_Up);
    EXPECT_EQ(popup.selectedRow(), 0);
    // Three presses more than it takes to reach the last row, to see that the selection stops
    // there and does not wrap.
    for (int i = 0; i < last + 3; ++i) editor.key(Qt::Key_Down);
    EXPECT_EQ(popup.selectedRow(), last);
    editor.key(Qt::Key_Up);
    EXPECT_EQ(popup.selectedRow(), last - 1);
    // With a modifier the arrow is the text's again.
    editor.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(popup.selectedRow(), last - 1);
    EXPECT_EQ(editor.text(), u"/h"_qs);

    // Escape only closes.
    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(editor.text(), u"/h"_qs);
    // Closed, the keys are the text view's.
    editor.key(Qt::Key_Return);
    EXPECT_EQ(editor.text(), u"/h\n"_qs);
}

TEST(CompletionPopup, ReturnOrTabConfirmsAndTheCodeBlockAsksForItsLanguage)
{
    // The typed "/h" goes, then the command runs as a step of its own.
    ShownEditor heading(u"Intro ‸"_qs);
    heading.type(u"/h"_qs);
    heading.key(Qt::Key_Return);
    EXPECT_FALSE(heading.popup().isVisible());
    // The query goes before the marker is added: "Intro /h" becomes "Intro ", then "# Intro ".
    EXPECT_EQ(heading.text(), u"# Intro "_qs);
    EXPECT_EQ(heading.controller->undoActionName(), u"Heading 1"_qs);
    // One undo takes back the heading alone, so "/h" does not return.
    heading.view().undo();
    EXPECT_EQ(heading.text(), u"Intro "_qs);

    ShownEditor editor(u"Some text\n‸"_qs);
    editor.type(u"/codeb"_qs);
    ASSERT_EQ(editor.popup().items()[0].payload, u"codeblock"_qs);
    editor.key(Qt::Key_Return);
    // The slash and the query are gone; the list now offers languages.
    EXPECT_EQ(editor.text(), u"Some text\n"_qs);
    // No fence is in the text yet; it is inserted once a language has been chosen.
    ASSERT_TRUE(editor.popup().isVisible());
    EXPECT_EQ(editor.popup().kind(), CompletionKind::language);
    EXPECT_EQ(editor.popup().items()[0].title, u"No language"_qs);

    // The letters go into the document as the query and are removed on confirming, so "py" is
    // missing from the final text.
    editor.type(u"py"_qs);
    EXPECT_EQ(titles(editor.popup().items()), (QStringList{u"python"_qs, u"No language"_qs}));
    editor.key(Qt::Key_Tab);
    EXPECT_FALSE(editor.popup().isVisible());
    EXPECT_EQ(editor.text(), u"Some text\n```python\n\n```\n"_qs);
    // "Some text\n" and "```python\n" are ten characters each, so 20 is the start of the empty
    // line between the fences.
    EXPECT_EQ(editor.view().textCursor().position(), 20);
    EXPECT_EQ(editor.controller->undoActionName(), u"Code Block"_qs);
}

TEST(CompletionPopup, AClickConfirmsItsRowAndTheTextKeepsTheFocus)
{
    ShownEditor editor(u"‸"_qs);
    editor.type(u"/codeblock"_qs);
    editor.key(Qt::Key_Return);
    ASSERT_EQ(editor.popup().kind(), CompletionKind::language);
    QFrame* frame = editor.popup().frame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isWindow());
    EXPECT_EQ(frame->parentWidget(), &editor.window);
    // focusWidget() tells where the focus is within the window, whether or not the desktop has
    // made that window active.
    EXPECT_EQ(editor.window.focusWidget(), &editor.view());

    QListView* list = editor.popup().list();
    QRect second = list->visualRect(list->model()->index(2, 0));  // "python"
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(editor.text(), u"```python\n\n```\n"_qs);
    EXPECT_EQ(editor.window.focusWidget(), &editor.view());
}

TEST(CompletionPopup, PlacedUnderTheSlashWithRowsNamedForAssistiveTools)
{
    ShownEditor editor(u"Some text\n\nmore ‸"_qs);
    editor.type(u"/head"_qs);
    CompletionPopup& popup = editor.popup();
    ASSERT_TRUE(popup.isVisible());
    QRect character = editor.controller->rectForCharacterAt(popup.anchor());
    // rectForCharacterAt() answers in viewport coordinates, while the frame's geometry is in those
    // of its parent, the window, so the rectangle is mapped over before the two are compared.
    character.moveTopLeft(editor.view().viewport()->mapTo(&editor.window, character.topLeft()));
    EXPECT_EQ(popup.frame()->geometry(),
              completionPopupGeometry(character, int(popup.items().size()), editor.window.rect()));
    // QRect::bottom() is the last pixel row inside the rectangle, hence 1 to step past it and then
    // the gap of 4.
    EXPECT_EQ(popup.frame()->y(), character.bottom() + 1 + 4);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup.list());
    ASSERT_TRUE(list);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        names.append(row->text(QAccessible::Name));
        if (i == 0) {
            EXPECT_EQ(row->text(QAccessible::Description), u"/h1 /heading"_qs);
        }
    }
    EXPECT_TRUE(names.contains(u"Heading 1"_qs)) << names.join(u", "_qs).toStdString();

    // Assistive tools would take the rows of a hidden list for rows on screen.
    editor.key(Qt::Key_Escape);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(popup.list())->childCount(), 0);
}

TEST(CompletionPopup, NearTheWindowBottomItOpensAbove)
{
    // Forty lines overfill the 300 pixel window, so the caret on the last one has no room for a
    // popup beneath it.
    ShownEditor editor(QString(u"line\n"_qs).repeated(40) + u"‸"_qs, {500, 300});
    editor.view().ensureCursorVisible();
    // The query keeps the list short: at its full height of 300 the popup would fit on neither
    // side in a window that high.
    editor.type(u"/footn"_qs);
    ASSERT_TRUE(editor.popup().isVisible());
    QRect character = editor.controller->rectForCharacterAt(editor.popup().anchor());
    character.moveTopLeft(editor.view().viewport()->mapTo(&editor.window, character.topLeft()));
    EXPECT_EQ(editor.popup().frame()->geometry().bottom() + 1, character.top() - 4);
}

}  // namespace
}  // namespace agendo::ui
