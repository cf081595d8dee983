// The assistant panel's rows and header, offscreen: what each kind of row
// shows, question cards, error rows per kind, the key entry, the cost.
#include "assistant/panel/assistant_panel_view.h"
#include "assistant/panel/entry_view.h"
#include "assistant/panel/error_entry_view.h"
#include "assistant/panel/no_key_view.h"
#include "assistant/panel/panel_header.h"
#include "assistant/panel/question_cards.h"
#include "assistant/panel/reply_view.h"
#include "assistant/panel/transcript_view.h"
#include "assistant_fixtures.h"
#include "bridge/agendo_error.h"
#include "kit/desktop_hooks.h"
#include "kit/row_widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace agendo::ui::test {
namespace {

using Kind = AssistantEntry::Kind;

// Appends go straight to the transcript with this, so a test can make a user row, or an error row
// that has text but no AiErrorInfo. Fields other than kind and text keep their defaults.
AssistantEntry entry(Kind kind, const QString& text)
{
    AssistantEntry made;
    made.kind = kind;
    made.text = text;
    return made;
}

TEST(PanelTexts, CostsHaveFourDecimals)
{
    // 0.01234 and 0.01236 lie on either side of the halfway point 0.01235: the first rounds down
    // to $0.0123, the second up to $0.0124, which plain truncation would miss. The others check
    // that zeros pad the text to four decimals.
    const std::pair<double, const char*> cases[] = {
        {0, "$0.0000"}, {1.5, "$1.5000"}, {0.01234, "$0.0123"}, {0.01236, "$0.0124"}, {12.3, "$12.3000"}};
    for (const auto& [dollars, text] : cases) EXPECT_EQ(costText(dollars), QString::fromUtf8(text)) << dollars;
}

TEST(PanelTexts, ErrorRowsOfferWhatTheirKindAllows)
{
    const QString credits = QStringLiteral("https://openrouter.ai/settings/credits");
    struct Case {
        AiErrorKind kind;
        bool retryable;
        QString link;
        ErrorRowControls expected;
    };
    // The expected values are, in order: retry offered, settings offered, link title, link target.
    // Retry follows the core's retryable flag, while settings and the link title follow the kind,
    // so keyRejected reads "OpenRouter keys" even with the credits address. A link that is no web
    // address leaves both title and target empty, as the last two cases show.
    const Case cases[] = {
        {AiErrorKind::outOfCredit, true, credits, {true, false, QStringLiteral("Add credits on OpenRouter"), QUrl(credits)}},
        {AiErrorKind::keyRejected, false, credits, {false, true, QStringLiteral("OpenRouter keys"), QUrl(credits)}},
        {AiErrorKind::noKey, false, QString(), {false, true, {}, {}}},
        {AiErrorKind::network, true, QString(), {true, false, {}, {}}},
        {AiErrorKind::rateLimited, true, QStringLiteral("not a url"), {true, false, {}, {}}},
        {AiErrorKind::other, false, QStringLiteral("file:///etc/passwd"), {false, false, {}, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorRowControls(AiErrorInfo{c.kind, QStringLiteral("m"), c.retryable, c.link}), c.expected)
            << int(c.kind) << " " << c.link.toStdString();
    }
    // An error row may have no core error at all; it then offers nothing.
    EXPECT_EQ(errorRowControls(std::nullopt), ErrorRowControls{});
}

TEST(PanelTexts, AnswersAreCompleteWhenEachHasMoreThanBlanks)
{
    const QList<AskQuestion> questions{{QStringLiteral("Map?"), {QStringLiteral("Offline"), QStringLiteral("Online")}},
                                       {QStringLiteral("Length?"), {QStringLiteral("Short")}}};
    QuestionAnswers answers;
    // The answers stay parallel to the questions: one not yet answered holds its place with an
    // empty string, which also makes the list incomplete.
    EXPECT_EQ(answers.answers(questions), (QList<QString>{QString(), QString()}));
    EXPECT_FALSE(QuestionAnswers::isComplete(answers.answers(questions)));
    answers.choose(QStringLiteral("Map?"), QStringLiteral("Online"));
    answers.choose(QStringLiteral("Length?"), QuestionAnswers::otherChoice);
    // Picking the free-text choice is not enough. Spaces and tabs alone still count as no answer,
    // so the list stays incomplete.
    answers.setOther(QStringLiteral("Length?"), QStringLiteral(" \t "));
    EXPECT_FALSE(QuestionAnswers::isComplete(answers.answers(questions)));
    // Blanks matter only for the completeness check; the text itself is passed on untrimmed, with
    // its outer spaces.
    answers.setOther(QStringLiteral("Length?"), QStringLiteral(" 300 words "));
    EXPECT_EQ(answers.answers(questions), (QList<QString>{QStringLiteral("Online"), QStringLiteral(" 300 words ")}));
    EXPECT_TRUE(QuestionAnswers::isComplete(answers.answers(questions)));
    answers.choose(QStringLiteral("Length?"), QStringLiteral("Short"));
    EXPECT_EQ(answers.answers(questions).back(), QStringLiteral("Short")) << "the typed text is not sent";
    EXPECT_TRUE(QuestionAnswers::isComplete({QStringLiteral("\n")})) << "a line break is not a blank here";
    // With no questions nothing is missing, so an empty list counts as complete.
    EXPECT_TRUE(QuestionAnswers::isComplete({}));
}

// Shows the real panel over the fixture's model. A test calls open() first, then showPanel(), and
// then drives the rows by feeding events or by appending entries to the transcript.
class PanelTest : public AssistantFixture {
protected:
    void TearDown() override
    {
        // The panel goes first, while the assistant, store and clock it was built on still exist.
        // The hooks are reset because a test may have installed a lambda that refers to its own
        // local list, which is gone by now.
        panel.reset();
        resetDesktopHooks();
    }

    // Counts the calls of the callback given to the panel for opening the settings.
    int settingsShown = 0;

    // Needs open() beforehand, since it dereferences the assistant. It waits for the window to
    // become active because the tests set focus and send keys, and a second call replaces the
    // panel of the first.
    AssistantPanelView& showPanel()
    {
        panel = std::make_unique<AssistantPanelView>(*assistant, *store_, clock_, [this] { ++settingsShown; });
        panel->resize(360, 700);
        panel->show();
        panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        return *panel;
    }
    // The index is checked by at(), so asking for a row that was never made throws instead of
    // reading past the end.
    EntryView& row(int i) { return *panel->transcript().rows().at(std::size_t(i)); }

    std::unique_ptr<AssistantPanelView> panel;
};

TEST_F(PanelTest, RowsByKindTheHintAndWorking)
{
    open();
    TranscriptView& transcript = showPanel().transcript();
    EXPECT_TRUE(transcript.hint().isVisible());
    feed(AssistantEvent::Started{QStringLiteral("chat")});
    EXPECT_TRUE(transcript.workingRow().isVisible());
    feed(AssistantEvent::Finished{false});
    // The same marked-up text goes into a user row and a reply, so the two rows differ only in how
    // they treat the Markdown.
    const QString marked = QStringLiteral("Use **bold** and `code`");
    assistant->transcript().append(entry(Kind::user, marked));
    feed(AssistantEvent::TextDelta{marked});
    // The 300 letters make the text far wider than the 360 pixel panel, so it has to be shortened.
    // The checks below want both "Read " and "end.md" kept, which only an ellipsis in the middle
    // allows.
    feed(AssistantEvent::ToolActivity{QStringLiteral("Read ") + QString(300, u'x') + QStringLiteral("/end.md")});
    feed(AssistantEvent::Notice{QStringLiteral("Switched model.")});
    EXPECT_FALSE(transcript.hint().isVisible());
    EXPECT_FALSE(transcript.workingRow().isVisible());
    // The rows are the user's text, the reply, the tool line and the notice, in that order.
    // Started and Finished leave no row behind, and the row(i) calls below depend on this.
    ASSERT_EQ(transcript.rows().size(), 4u);

    EXPECT_EQ(row(0).findChild<QLabel*>()->text(), marked) << "the user's asterisks stay";
    auto* reply = row(1).findChild<ReplyView*>();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->toPlainText(), QStringLiteral("Use bold and code"));
    auto* tool = row(2).findChild<MiddleElidedLabel*>();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->text().contains(u'\u2026'));
    EXPECT_TRUE(tool->text().endsWith(QStringLiteral("end.md")));
    EXPECT_TRUE(tool->text().startsWith(QStringLiteral("Read ")));
    EXPECT_EQ(row(3).objectName(), QStringLiteral("notice"));

    assistant->newConversation();
    EXPECT_TRUE(transcript.rows().empty());
    EXPECT_TRUE(transcript.hint().isVisible());
}

TEST_F(PanelTest, AStreamedReplyDrawsAtMostThirtyTimesASecondAndFollowsTheNewestLine)
{
    open();
    showPanel();
    QString whole;
    // The clock stands still during the loop, so all 300 pieces arrive within one render interval.
    // The first is drawn at once and the other 299 wait.
    for (int i = 0; i < 300; ++i) {
        const QString piece = QStringLiteral("line *%1*\n").arg(i);
        whole += piece;
        feed(AssistantEvent::TextDelta{piece});
    }
    QApplication::processEvents();
    auto* reply = row(0).findChild<ReplyView*>();
    EXPECT_EQ(reply->renderCount(), 1) << "only the first piece is drawn at once";
    // Moving the clock by one interval triggers a single further render that catches up with
    // everything pending: two renders for 300 pieces.
    clock_.advance(ReplyView::renderInterval);
    EXPECT_EQ(reply->renderCount(), 2);
    EXPECT_EQ(reply->shownText(), whole);
    EXPECT_EQ(reply->toPlainText(), QString(whole).remove(u'*'));
    // Nested layouts settle one level a pass.
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
    // The 300 lines exceed the 700 pixel panel, so there is something to scroll, and the bar must
    // rest at its end without the test touching it.
    QScrollBar* bar = panel->transcript().verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(PanelTest, QuestionCardsAnswerOnceEveryQuestionHasAnAnswer)
{
    open();
    showPanel();
    feed(AssistantEvent::Questions{
        7, {{QStringLiteral("Which map?"), {QStringLiteral("Offline"), QStringLiteral("Online")}},
            {QStringLiteral("How long?"), {QStringLiteral("Short"), QStringLiteral("Long")}}}});
    QApplication::processEvents();
    auto* cards = row(0).findChild<QuestionCards*>();
    ASSERT_TRUE(cards);
    QPushButton& answer = cards->answerButton();
    // Finds a button inside the group of its own question, since a title alone need not be unique
    // across cards. The cast on the last line gives both returns the same type, which the lambda's
    // deduced return type requires.
    auto radio = [&](const char* question, const char* title) {
        auto* group = cards->findChild<QWidget*>(QStringLiteral("question:") + QString::fromUtf8(question));
        for (auto* button : group->findChildren<QRadioButton*>())
            if (button->text() == QString::fromUtf8(title)) return button;
        return static_cast<QRadioButton*>(nullptr);
    };
    auto* other = cards->findChild<QWidget*>(QStringLiteral("question:How long?"))->findChild<QLineEdit*>();
    EXPECT_FALSE(answer.isEnabled());
    radio("Which map?", "Online")->click();
    EXPECT_FALSE(answer.isEnabled());
    radio("How long?", "Other")->click();
    EXPECT_TRUE(other->isVisible());
    QTest::keyClicks(other, QStringLiteral("  "));
    EXPECT_FALSE(answer.isEnabled()) << "blanks are no answer";
    // The keys add to the two blanks already typed, so the field now holds "  A page", which is
    // more than blanks and enables the button.
    QTest::keyClicks(other, QStringLiteral("A page"));
    EXPECT_TRUE(answer.isEnabled());
    // Going back to a listed choice hides the text field, and the answer sent below is "Long", not
    // the typed text.
    radio("How long?", "Long")->click();
    EXPECT_FALSE(other->isVisible());

    // Return is pressed on a radio button, not on the answer button, to show that the key submits
    // from within the cards.
    radio("How long?", "Long")->setFocus();
    QTest::keyClick(radio("How long?", "Long"), Qt::Key_Return);
    // Two entries: the questions and the user's answer, which joins each question and its choice
    // with an arrow, one pair a line.
    ASSERT_EQ(assistant->entries().size(), 2);
    EXPECT_EQ(assistant->entries().back().text, QStringLiteral("Which map? \u2192 Online\nHow long? \u2192 Long"));
    // Once answered, the cards are disabled as a whole and faded, so the same questions can't be
    // answered twice.
    EXPECT_FALSE(answer.isEnabled());
    EXPECT_FALSE(cards->isEnabled());
    auto* faded = qobject_cast<QGraphicsOpacityEffect*>(cards->graphicsEffect());
    ASSERT_TRUE(faded);
    EXPECT_DOUBLE_EQ(faded->opacity(), 0.6);
}

TEST_F(PanelTest, ErrorRowsShowTheirControlsAndOpenOnlyWebLinks)
{
    open();
    showPanel();
    QList<QUrl> opened;
    // Stands in for the browser: each address that would be opened lands in the list instead. It
    // refers to a local, hence the reset in TearDown.
    desktopHooks().openInBrowser = [&](const QUrl& url) { opened.append(url); };
    feed(AssistantEvent::Error{{AiErrorKind::keyRejected, QStringLiteral("The key was rejected."), true,
                                QStringLiteral("https://openrouter.ai/keys")}});
    // This row comes from text alone, without the core's error, so row 1 is the counterpart to the
    // full set of controls in row 0.
    assistant->transcript().append(entry(Kind::error, QStringLiteral("The assistant couldn't start.")));
    EntryView& rejected = row(0);
    auto* settings = rejected.findChild<QPushButton*>(QStringLiteral("openSettings"));
    ASSERT_TRUE(settings && rejected.findChild<QPushButton*>(QStringLiteral("retryRun")));
    settings->click();
    EXPECT_EQ(settingsShown, 1);
    auto* link = rejected.findChild<QLabel*>(QStringLiteral("errorLink"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->accessibleName(), QStringLiteral("OpenRouter keys"));
    // The signal is emitted directly, so the test does not have to find the link's position within
    // the label.
    emit link->linkActivated(QStringLiteral("https://openrouter.ai/keys"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://openrouter.ai/keys"))});
    // A file address is refused with false and never reaches the hook, so the list keeps its
    // single entry.
    EXPECT_FALSE(openWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(row(1).findChildren<QPushButton*>().isEmpty()) << "a row without the core's error has no controls";
}

TEST_F(PanelTest, HeaderShowsCostModelAndWebAccess)
{
    open();
    PanelHeader& header = showPanel().header();
    EXPECT_EQ(header.cost().text(), QStringLiteral("$0.0000"));
    feed(AssistantEvent::Cost{0.01234});
    EXPECT_EQ(header.cost().text(), QStringLiteral("$0.0123"));
    EXPECT_EQ(header.modelLabel().text(), QStringLiteral("Auto \u00B7 chosen when you send"));
    QAccessibleInterface* web = QAccessible::queryAccessibleInterface(&header.webSwitch());
    // The starting state is read, not assumed, so the checks hold whichever way web access is set
    // at first. The click must flip both the accessible value and the name.
    const bool on = assistant->webAccess();
    EXPECT_EQ(web->text(QAccessible::Value), on ? QStringLiteral("on") : QStringLiteral("off"));
    header.webSwitch().click();
    EXPECT_EQ(web->text(QAccessible::Value), on ? QStringLiteral("off") : QStringLiteral("on"));
    EXPECT_EQ(web->text(QAccessible::Name), on ? QStringLiteral("Web access off") : QStringLiteral("Web access on"));
    // A new conversation can't be started between Started and Finished; the button comes back when
    // the run ends.
    feed(AssistantEvent::Started{QStringLiteral("chat")});
    EXPECT_FALSE(header.newConversation().isEnabled());
    feed(AssistantEvent::Finished{false});
    EXPECT_TRUE(header.newConversation().isEnabled());
}

TEST_F(PanelTest, SaveKeyWithoutAKeyStoreShowsTheCoresMessageAndKeepsTheKey)
{
    open();
    // Dropped before the panel is built, so the panel finds neither a key nor a mock service and
    // shows the key entry.
    mock_.reset();
    AssistantPanelView& view = showPanel();
    // Lets the work in the thread pool end; processing events then delivers what it posted back to
    // this thread. Without both steps the key entry might not be there yet.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    NoKeyView* entry = view.noKeyView();
    ASSERT_TRUE(entry) << "no key, no mock service: the key entry shows";
    EXPECT_EQ(entry->keyField().echoMode(), QLineEdit::Password);
    QTest::keyClicks(&entry->keyField(), QStringLiteral("  "));
    EXPECT_FALSE(entry->saveButton().isEnabled());
    QTest::keyClicks(&entry->keyField(), QStringLiteral("sk-or-test"));
    ASSERT_TRUE(entry->saveButton().isEnabled());
    // The spy is set up before the click, so the signal can't be missed however quickly the save
    // ends.
    QSignalSpy finished(entry, &NoKeyView::saveFinished);
    entry->saveButton().click();
    ASSERT_TRUE(finished.wait(workerLimitMs));
    // The expected message comes from making the same call directly, so the test doesn't fix its
    // wording. If the call did not throw, the text would stay empty and the assertion below would
    // stop the test.
    QString expected;
    try {
        saveApiKey(QStringLiteral("sk-or-test"));
    } catch (const AgendoError& error) {
        expected = error.msg();
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(entry->message().text(), expected);
    EXPECT_TRUE(entry->message().isVisible());
    // The field still holds all that was typed, including the two blanks from the first check, so
    // the user can try again.
    EXPECT_EQ(entry->keyField().text(), QStringLiteral("  sk-or-test"));
    EXPECT_EQ(view.noKeyView(), entry);
}

}  // namespace
}  // namespace agendo::ui::test
