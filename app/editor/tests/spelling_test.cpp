/*
 * Checks how misspelled words are found, underlined and corrected, first with a made-up rule on
 * bare documents, then with a real en_US dictionary, and then in an editor that is typed into.
 * Marks are format ranges on each block's layout, next to the highlighter's colours, so the
 * helpers tell them apart by underline style. A document test scans its text into blocks, passes
 * that scan and a line range to markSpelling, and reads the marks back. The dictionary tests share
 * one checker and skip when its dictionary is not installed. Releasing the application's checker
 * cannot be undone here, so that test has to stay last.
 */
#include "editor/editor_controller.h"
#include "editor/format_layers.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "editor/spell_checker.h"
#include "editor/spelling_marks.h"
#include "model/app_settings.h"
#include "testing/manual_clock.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using namespace std::chrono_literals;

// Words spelt with a doubled "q" are wrong.
bool fakeMisspelled(QStringView word)
{
    return word.contains(u"qq");
}

// The words a document's text gets marked in, line by line.
QStringList markedWords(const QString& text)
{
    QTextDocument document;
    document.setPlainText(text);
    const auto scan = scrivlet::BlockScanner::scan(text);
    // The line range includes both ends, so the last line is blockCount() - 1. An empty text still
    // has one block, which gives {0, 0}.
    markSpelling(document, scan, {0, document.blockCount() - 1}, fakeMisspelled);
    QStringList words;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The marks sit on the block's layout, not in the document's own character formats. Their
        // start counts from the beginning of the block, so mid() on the block's text gives the
        // word back.
        for (const auto& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    }
    return words;
}

TEST(SpellingMarks, WhichWordsOfALineAreChecked)
{
    struct Case {
        const char* line;
        QStringList marked;
    };
    const Case cases[] = {
        {"one aqq and bqq", {"aqq", "bqq"}},
        {"don'qq stop", {"don'qq"}},
        {"in `aqq` code, out bqq", {"bqq"}},
        {"open `aqq and the rest bqq", {}},
        {"two `a` spans `b` then cqq", {"cqq"}},
        {"see https://aqq.org/bqq and cqq", {"cqq"}},
        {"a [link aqq](bqq/cqq.png) here", {"aqq"}},
        {"tag <span class=\"aqq\">bqq</span>", {"bqq"}},
        // Raw HTML is markup but for its alt and title text, also where a tag runs over lines.
        {"<img alt=\"A cqq\" src=\"img/aqq-one.svg\" class=\"bqq\" style=\"width: 50%;\" />", {"cqq"}},
        {"<p title='tqq' data-aqq=bqq>cqq</p>", {"tqq", "cqq"}},
        {"<img alt=\"Two aqq\nand bqq\" src=\"img/cqq.svg\"\nclass=\"dqq\" />\nafter eqq", {"aqq", "bqq", "eqq"}},
        {"<!-- aqq\nbqq -->\ncqq <aqq@bqq.org>", {"cqq"}},
        {"a <bqq and cqq", {"bqq", "cqq"}},
        {"<img alt=\"x\n\nsrc=\"aqq\">", {"aqq"}},
        {"ids FEAT-12 qq9 and www.aqq.com", {}},
        {"überqq ok", {"überqq"}},
    };
    // The lines are UTF-8 bytes and have to be decoded first, or the "ü" would break into two
    // characters and split its word.
    for (const Case& c : cases) EXPECT_EQ(markedWords(QString::fromUtf8(c.line)), c.marked) << c.line;
}

TEST(SpellingMarks, TheDictionaryGetsWordsWithoutEmphasisAndNoMath)
{
    struct Case {
        const char* line;
        QStringList checked;
    };
    // The underscore in "snake_case" drops the whole name, not just one half of it. A dollar sign
    // before a number opens no math, so "and" between "$5" and "$10" is still checked. A backslash
    // command such as "\alpha" is skipped outside math as well, while the plain "gamma" beside it
    // is not.
    const Case cases[] = {
        // Emphasis underscores lie around the word; one within makes a name.
        {"_data type_", {"data", "type"}},
        {"__bold__ *star* **twice**", {"bold", "star", "twice"}},
        {"a snake_case name", {"a", "name"}},
        // Math is TeX, inline or display; an unclosed "$$" opens a block that goes on below.
        {"$$E=mc^2$$ holds", {"holds"}},
        {"where $x + yz$ is", {"where", "is"}},
        {"costs $5 and $10", {"costs", "and"}},
        {"so $$\\sum_{i} x", {"so"}},
        {"\\alpha + \\beta = gamma", {"gamma"}},
        // Code spans and web addresses are no prose.
        {"see `wordy` at https://example.org/path too", {"see", "at", "too"}},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        QStringList checked;
        // The callback answers false for each word, so nothing is reported as wrong. What counts
        // is the list it collects: the words a dictionary would be asked about, in the order of
        // the line.
        misspelledWords(line, [&checked](QStringView word) {
            checked << word.toString();
            return false;
        });
        EXPECT_EQ(checked, c.checked) << c.line;
    }
}

// Returns the spelling ranges of one line, counted from zero. The same layout list also holds the
// highlighter's ranges, so without the test for the underline style a bold heading would count as
// a mark.
QList<QTextLayout::FormatRange> spellingMarks(const QTextDocument& document, int line)
{
    QList<QTextLayout::FormatRange> marks;
    for (const auto& range : document.findBlockByNumber(line).layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline) marks.append(range);
    return marks;
}

TEST(SpellingMarks, NoMarksInFrontMatterOrFencedCodeAndTheLayersStaySeparate)
{
    // By line number: 0 to 2 are the front matter, 3 is the heading, 4 to 6 are the fenced code
    // and 7 is the plain line. That makes {0, 7} the whole text.
    QString text = QStringLiteral("---\ntitle: aqq\n---\n# Head bqq\n```\ncqq\n```\nplain dqq");
    QTextDocument document;
    // The document takes ownership of the layout. It is installed before the text is set, so the
    // blocks are laid out by it from the start.
    document.setDocumentLayout(new MarkdownDocumentLayout(&document));
    document.setPlainText(text);
    auto scan = scrivlet::BlockScanner::scan(text);
    SyntaxHighlighter highlighter;
    highlighter.highlight(document, scan, {0, 7});
    markSpelling(document, scan, {0, 7}, fakeMisspelled);

    for (int line : {0, 1, 2, 4, 5, 6}) EXPECT_TRUE(spellingMarks(document, line).isEmpty()) << line;
    ASSERT_EQ(spellingMarks(document, 3).size(), 1);
    // The start counts the heading's own markup: "# " takes columns 0 and 1, "Head" 2 to 5 and the
    // space 6, so "bqq" starts at 7.
    EXPECT_EQ(spellingMarks(document, 3)[0].start, 7);
    EXPECT_EQ(spellingMarks(document, 7).size(), 1);

    // Re-highlighting keeps the marks; removing the marks keeps the colours.
    highlighter.highlight(document, scan, {3, 3});
    EXPECT_EQ(spellingMarks(document, 3).size(), 1);
    // An empty check function means that no word is wrong, which clears the marks of the given
    // lines and nothing else.
    markSpelling(document, scan, {3, 3}, {});
    EXPECT_TRUE(spellingMarks(document, 3).isEmpty());
    // value(0) gives a default range when the list is empty, so lost colours show up as a failed
    // weight check and not as an access out of range.
    EXPECT_EQ(document.findBlockByNumber(3).layout()->formats().value(0).format.fontWeight(), QFont::Bold);
}

TEST(SpellingMarks, NoMarksInDisplayMathOverSeveralLines)
{
    const QString text = QStringLiteral("$$ aqq\nbqq + cqq\ndqq $$\nplain eqq\n$$\nfqq");
    QTextDocument document;
    document.setPlainText(text);
    const auto scan = scrivlet::BlockScanner::scan(text);
    markSpelling(document, scan, {0, 5}, fakeMisspelled);

    for (int line : {0, 1, 2}) EXPECT_TRUE(spellingMarks(document, line).isEmpty()) << line;
    EXPECT_EQ(spellingMarks(document, 3).size(), 1);
    // A "$$" left open is no block: the words after it stay checked.
    EXPECT_EQ(spellingMarks(document, 5).size(), 1);
}

TEST(SpellingMarks, ALongLineIsColouredAndCheckedOnlyUpToTheCap)
{
    // The filler is five characters repeated, so it falls at most four short of the cap. With the
    // 14 characters of "**early** aqq " before it, "**late**" starts at least ten columns past the
    // cap, whatever the cap's value is.
    const QString filler = QStringLiteral("word ").repeated(formattedLineLength / 5);
    const QString line = QStringLiteral("**early** aqq ") + filler + QStringLiteral("**late** bqq ") + filler;
    const QString text = line + QStringLiteral("\n**next** cqq");
    QTextDocument document;
    document.setPlainText(text);
    auto scan = scrivlet::BlockScanner::scan(text);
    SyntaxHighlighter highlighter;
    highlighter.highlight(document, scan, {0, 1});
    markSpelling(document, scan, {0, 1}, fakeMisspelled);

    // Tells whether a bold range covers the column. A range is half open: it ends before start +
    // length.
    const auto boldAt = [&](int block, qsizetype column) {
        for (const QTextLayout::FormatRange& range : document.findBlockByNumber(block).layout()->formats())
            if (column >= range.start && column < range.start + range.length && range.format.fontWeight() == QFont::Bold)
                return true;
        return false;
    };
    const qsizetype late = line.indexOf(QStringLiteral("**late**"));
    ASSERT_GT(late, formattedLineLength);
    EXPECT_TRUE(boldAt(0, 3));
    EXPECT_FALSE(boldAt(0, late + 3));
    // A range may end at the cap but not run over it, which holds for colours and spelling marks
    // alike.
    for (const QTextLayout::FormatRange& range : document.findBlockByNumber(0).layout()->formats())
        EXPECT_LE(range.start + range.length, formattedLineLength);
    ASSERT_EQ(spellingMarks(document, 0).size(), 1);
    // "**early**" fills columns 0 to 8 and the space is column 9, so "aqq" starts at 10. The "bqq"
    // past the cap gets no mark.
    EXPECT_EQ(spellingMarks(document, 0)[0].start, 10);
    EXPECT_TRUE(boldAt(1, 3)) << "the next line is whole";
    EXPECT_EQ(spellingMarks(document, 1).size(), 1);
}

// A checker over the dictionary the project installs; the tests that need it skip without it.
SpellChecker& englishChecker()
{
    // One static object serves each test that calls this, so the dictionary is loaded once per
    // run. Words that one test teaches it are therefore known to later tests too; pick invented
    // words for that.
    static SpellChecker checker({QStringLiteral("en_US")});
    checker.waitUntilLoaded();
    return checker;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would not end the test. Use it at the top of a test body, before anything depends on
// the dictionary.
#define REQUIRE_ENGLISH_DICTIONARY()                                                              \
    if (englishChecker().language().isEmpty())                                                    \
    GTEST_SKIP() << "no en_US dictionary for Enchant: install hunspell-en-us (scripts/install-deps)"

TEST(SpellChecker, ChecksSuggestsAndAcceptsWords)
{
    REQUIRE_ENGLISH_DICTIONARY();
    SpellChecker& checker = englishChecker();
    EXPECT_FALSE(checker.isMisspelled(u"world"));
    EXPECT_TRUE(checker.isMisspelled(u"wrold"));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("wrold")).contains(QStringLiteral("world")));

    int changes = 0;
    QObject::connect(&checker, &SpellChecker::wordsChanged, [&] { ++changes; });
    checker.ignore(QStringLiteral("zorblat"));
    checker.learn(QStringLiteral("quuxify"));
    EXPECT_FALSE(checker.isMisspelled(u"zorblat"));
    EXPECT_FALSE(checker.isMisspelled(u"quuxify"));
    EXPECT_EQ(changes, 2);

    // A language without a dictionary is no error. The checker reports an empty language and finds
    // no word wrong, so a text gets no marks instead of being marked all over.
    SpellChecker missing({QStringLiteral("xx_NOWHERE")});
    missing.waitUntilLoaded();
    EXPECT_TRUE(missing.language().isEmpty());
    EXPECT_FALSE(missing.isMisspelled(u"wrold"));
}

struct Editor {
    // The clock is declared before the controller because the controller is built with it, and it
    // must outlive the controller.
    ManualClock clock;
    std::unique_ptr<EditorController> controller;
    explicit Editor(const QString& text) : controller(std::make_unique<EditorController>(text, clock)) {}
    ~Editor() { controller.reset(); }
    const QTextDocument& document() const { return *controller->textView().document(); }
};

TEST(EditorSpelling, MarksVisibleLinesAndCorrectsFromTheContextMenu)
{
    REQUIRE_ENGLISH_DICTIONARY();
    Editor editor(QStringLiteral("Hello wrold\nuse `wrold` here"));
    // Without a checker the editor marks nothing. Setting one marks the visible lines at once,
    // with no event processing in between.
    EXPECT_TRUE(spellingMarks(editor.document(), 0).isEmpty());
    editor.controller->setSpellChecker(&englishChecker());
    ASSERT_EQ(spellingMarks(editor.document(), 0).size(), 1);
    EXPECT_TRUE(spellingMarks(editor.document(), 1).isEmpty());

    // A word being typed is marked once the caret leaves it.
    editor.controller->textView().setFocus();
    QTextCursor end(editor.controller->textView().document());
    // Position 11 is the end of "Hello wrold", just before the line break, so the typed text
    // extends the first line.
    end.setPosition(11);
    editor.controller->textView().setTextCursor(end);
    QTest::keyClicks(&editor.controller->textView(), QStringLiteral(" agian"));
    EXPECT_EQ(spellingMarks(editor.document(), 0).size(), 1);
    // One step left puts the caret inside "agian", which still counts as being typed. Home moves
    // it out of the word, and the second mark appears.
    QTest::keyClick(&editor.controller->textView(), Qt::Key_Left);
    EXPECT_EQ(spellingMarks(editor.document(), 0).size(), 1);
    QTest::keyClick(&editor.controller->textView(), Qt::Key_Home);
    EXPECT_EQ(spellingMarks(editor.document(), 0).size(), 2);

    EXPECT_FALSE(editor.controller->misspellingAt(2));
    EXPECT_FALSE(editor.controller->misspellingAt(19));  // inside the code span
    // Position 8 is the "o" of "wrold", which starts at 6. The suggestions come first in the menu,
    // so "world" is expected at index 0.
    auto menu = editor.controller->textView().contextMenuAt(8);
    QAction* world = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("world")) world = action;
    ASSERT_TRUE(world);
    EXPECT_EQ(menu->actions().indexOf(world), 0);
    world->trigger();
    EXPECT_EQ(editor.controller->textView().toPlainText().section(u'\n', 0, 0), QStringLiteral("Hello world agian"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Correct Spelling"));
    // The corrected word has lost its mark, and the one left belongs to "agian".
    EXPECT_EQ(spellingMarks(editor.document(), 0).size(), 1);

    editor.controller->setSpellChecker(nullptr);
    EXPECT_TRUE(spellingMarks(editor.document(), 0).isEmpty());
    // Position 14 lies in "agian", still misspelled, so the spelling entries are missing because
    // the checker is gone and not because the word is right.
    auto plainMenu = editor.controller->textView().contextMenuAt(14);
    for (QAction* action : plainMenu->actions()) EXPECT_NE(action->text(), QStringLiteral("Learn Spelling"));
}

TEST(EditorSpelling, ClosingDisplayMathTakesTheMarksOffItsLines)
{
    REQUIRE_ENGLISH_DICTIONARY();
    // The "$$" on the first line is not closed yet, so "wrold" counts as prose and is marked.
    Editor editor(QStringLiteral("$$\nwrold\n"));
    editor.controller->setSpellChecker(&englishChecker());
    ASSERT_EQ(spellingMarks(editor.document(), 1).size(), 1);

    editor.controller->textView().setFocus();
    QTextCursor end(editor.controller->textView().document());
    end.movePosition(QTextCursor::End);
    editor.controller->textView().setTextCursor(end);
    QTest::keyClicks(&editor.controller->textView(), QStringLiteral("$$"));
    EXPECT_TRUE(spellingMarks(editor.document(), 1).isEmpty());
    EXPECT_FALSE(editor.controller->misspellingAt(4));
}

TEST(EditorSpelling, MarksAppearOnceTheDictionaryHasLoaded)
{
    REQUIRE_ENGLISH_DICTIONARY();
    Editor editor(QStringLiteral("Hello wrold"));
    // A separate checker is needed, since the shared one has finished loading by now and would
    // mark the text at once.
    SpellChecker loading({QStringLiteral("en_US")});
    editor.controller->setSpellChecker(&loading);
    EXPECT_TRUE(spellingMarks(editor.document(), 0).isEmpty());
    // Nothing is called on the controller after this. The marks have to come from the checker
    // announcing that its words are ready.
    loading.waitUntilLoaded();
    EXPECT_EQ(spellingMarks(editor.document(), 0).size(), 1);
}

TEST(EditorSettings, PreferenceChangesApplyOnceAfterTheirPause)
{
    QTemporaryDir folder;
    DefaultsStore store(folder.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(store);
    settings.setSpellCheck(false);
    settings.setLineHeight(1.35);
    Editor editor(QStringLiteral("text"));
    // The values set so far apply as soon as observing starts, without a pause. The changes made
    // afterwards wait.
    editor.controller->observeSettings(settings);
    MarkdownDocumentLayout& layout = editor.controller->textView().documentLayout();
    EXPECT_DOUBLE_EQ(layout.lineHeightMultiple(), 1.35);
    EXPECT_EQ(editor.controller->spellChecker(), nullptr);

    settings.setLineHeight(1.5);
    settings.setSpellCheck(true);
    settings.setGrammarCheck(true);
    // The pause is 50 ms of the manual clock: after 49 ms the old height still holds, and one more
    // applies the new height and the checker together. Only the checker's address is compared, so
    // no dictionary is needed.
    editor.clock.advance(49ms);
    EXPECT_DOUBLE_EQ(layout.lineHeightMultiple(), 1.35);
    editor.clock.advance(1ms);
    EXPECT_DOUBLE_EQ(layout.lineHeightMultiple(), 1.5);
    EXPECT_EQ(editor.controller->spellChecker(), &SpellChecker::shared());
}

// Last here: the application's checker spells nothing after this.
TEST(SpellChecker, TheReleasedApplicationCheckerFindsEveryWordRight)
{
    REQUIRE_ENGLISH_DICTIONARY();
    // The shared checker follows the system's language, not en_US, so the macro above is not
    // enough and its own language is tested too.
    SpellChecker& checker = SpellChecker::shared();
    checker.waitUntilLoaded();
    if (checker.language().isEmpty()) GTEST_SKIP() << "no dictionary for the system's language";
    EXPECT_TRUE(checker.isMisspelled(u"wrold"));
    // get() comes before the checks so that they see the finished release. The reference stays
    // usable afterwards and behaves like a checker without a dictionary: no word is wrong and
    // there are no suggestions.
    SpellChecker::releaseShared().get();
    EXPECT_FALSE(checker.isMisspelled(u"wrold"));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("wrold")).isEmpty());
    EXPECT_TRUE(checker.language().isEmpty());
}

}  // namespace
}  // namespace agendo::ui
