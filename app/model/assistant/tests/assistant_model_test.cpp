// The assistant model: the core's events as they reach it through the
// workspace's handle, turned into transcript rows and published values, and
// the rules of its requests, run against the scripted mock service.
#include "assistant_fixtures.h"

#include "model/assistant/apply_summary.h"

#include <QThreadPool>

namespace agendo::ui::test {
namespace {

using Kind = AssistantEntry::Kind;
using Event = decltype(AssistantEvent::value);

// The part of an entry the tests compare. The id is left out, so expected rows can be written as
// literals.
struct Row {
    Kind kind;
    QString text;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. Without it a Row
// would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << static_cast<int>(row.kind) << ':' << row.text.toStdString();
}

std::vector<Row> rows(const AssistantModel& assistant)
{
    std::vector<Row> out;
    for (const AssistantEntry& entry : assistant.entries()) out.push_back({entry.kind, entry.text});
    return out;
}

AssistantEvent::Questions twoQuestions(std::uint64_t requestId)
{
    return {requestId, {{QStringLiteral("Which map?"), {QStringLiteral("Offline"), QStringLiteral("Online")}},
                        {QStringLiteral("Size?"), {QStringLiteral("S"), QStringLiteral("M")}}}};
}

// The message is the same for every kind, so a test that varies the kind sees only the effect of
// the kind.
AiErrorInfo errorOf(AiErrorKind kind)
{
    return {kind, QStringLiteral("It failed."), false, {}};
}

using AssistantModelTest = AssistantFixture;

// Each case feeds its events into an emptied transcript and compares all of its rows. A delta
// joins the last row only if that row is a reply: "Hel" opens one after the notice and "lo"
// extends it to "Hello", while a tool, error or questions row in between makes the next delta open
// a new reply.
TEST_F(AssistantModelTest, EventsBecomeTranscriptRows)
{
    const QString fail = QStringLiteral("It failed.");
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"deltas join in one reply",
         {AssistantEvent::Notice{"Using a model"}, AssistantEvent::TextDelta{"Hel"}, AssistantEvent::TextDelta{"lo"}},
         {{Kind::notice, "Using a model"}, {Kind::assistant, "Hello"}}},
        {"a tool's activity ends the reply",
         {AssistantEvent::TextDelta{"a"}, AssistantEvent::ToolActivity{"Read spec.md"}, AssistantEvent::TextDelta{"b"}},
         {{Kind::assistant, "a"}, {Kind::tool, "Read spec.md"}, {Kind::assistant, "b"}}},
        {"a delta after an error opens a reply",
         {AssistantEvent::Error{errorOf(AiErrorKind::network)}, AssistantEvent::TextDelta{"b"}},
         {{Kind::error, fail}, {Kind::assistant, "b"}}},
        {"questions are a row of their own",
         {AssistantEvent::TextDelta{"a"}, twoQuestions(3), AssistantEvent::TextDelta{"b"}},
         {{Kind::assistant, "a"}, {Kind::questions, ""}, {Kind::assistant, "b"}}},
        {"values add no rows",
         {AssistantEvent::Started{"chat"}, AssistantEvent::Cost{0.5}, AssistantEvent::Finished{false}},
         {}},
    };
    // One model serves all the cases, so newConversation has to empty the transcript before each.
    // The case with Started also ends with Finished and comes last, so no case begins while a run
    // is going on.
    AssistantModel& assistant = open();
    for (const Case& c : cases) {
        assistant.newConversation();
        for (const Event& event : c.events) feed(event);
        EXPECT_EQ(rows(assistant), c.expected) << c.name;
    }
}

TEST_F(AssistantModelTest, ADeltaGrowsItsRowWithOneChangeAndNoReset)
{
    AssistantModel& assistant = open();
    feed(AssistantEvent::TextDelta{"a"});
    // The first delta is fed before the spies exist because it inserts the row. The five after it
    // must each announce one change of row 0, giving one "a" and five "b" with nothing inserted or
    // reset.
    QSignalSpy changed(&assistant.transcript(), &TranscriptModel::dataChanged);
    QSignalSpy inserted(&assistant.transcript(), &TranscriptModel::rowsInserted);
    QSignalSpy reset(&assistant.transcript(), &TranscriptModel::modelReset);
    for (int i = 0; i < 5; ++i) feed(AssistantEvent::TextDelta{"b"});
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(assistant.transcript().index(0).data().toString(), QStringLiteral("abbbbb"));
}

// Follows one run from Started to Finished and reads the values between the events, since a later
// event replaces what an earlier one set.
TEST_F(AssistantModelTest, EventsSetThePublishedValues)
{
    AssistantModel& assistant = open();
    ModelHeader header;
    header.label = QStringLiteral("Auto \u00B7 anthropic/claude-sonnet-5.5");
    const Review review{{{QStringLiteral("spec.md"), false, false, {}, QStringLiteral("# New\n")}}};

    feed(AssistantEvent::Started{"chat"});
    EXPECT_TRUE(assistant.isRunning());
    feed(AssistantEvent::ModelSelected{header});
    EXPECT_EQ(assistant.headerLabel(), header.label);
    // These are two totals, not two amounts: 0.1 and then 0.3 must leave 0.3, where adding them up
    // would give 0.4.
    feed(AssistantEvent::Cost{0.1});
    feed(AssistantEvent::Cost{0.3});
    EXPECT_DOUBLE_EQ(assistant.cost(), 0.3) << "the core reports the running total";
    feed(AssistantEvent::ReviewReady{review});
    EXPECT_EQ(assistant.review(), review);
    EXPECT_TRUE(assistant.showReview());
    // With the header gone, the label falls back to the model name this event carries.
    feed(AssistantEvent::ModelCleared{true, QStringLiteral("openai/gpt-6")});
    EXPECT_FALSE(assistant.header());
    EXPECT_EQ(assistant.headerLabel(), QStringLiteral("openai/gpt-6"));
    feed(AssistantEvent::Finished{true});
    EXPECT_FALSE(assistant.isRunning());
}

// For each kind the model first finds no key, then the variable is set and the error is fed. A key
// that is present afterwards can only come from a second read, so keyStatus tells whether the
// error caused one.
TEST_F(AssistantModelTest, OnlyKeyErrorsReadTheKeyAgain)
{
    const std::pair<AiErrorKind, bool> cases[] = {
        {AiErrorKind::noKey, true},        {AiErrorKind::keyRejected, true}, {AiErrorKind::outOfCredit, false},
        {AiErrorKind::rateLimited, false}, {AiErrorKind::network, false},    {AiErrorKind::notApproved, false},
        {AiErrorKind::other, false},
    };
    for (const auto& [kind, reads] : cases) {
        // Declared before `key`, so it is undone after it: `key` first returns the variable to
        // unset, then this scope returns it to what it was before the test.
        ScopedEnv noKey{"OPENROUTER_API_KEY", std::nullopt};
        AssistantModel& assistant = open();
        // The key is read on a worker and its result taken in on the main thread, so the pool must
        // drain before the events are processed. In the reverse order the result could still be on
        // its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        ASSERT_FALSE(assistant.keyStatus().present);
        ScopedEnv key{"OPENROUTER_API_KEY", "sk-or-test-1234"};
        feed(AssistantEvent::Error{errorOf(kind)});
        // The wait matters as much for the kinds that must not read the key: without it, a read
        // that did start could finish after the check and go unnoticed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(assistant.keyStatus().present, reads) << static_cast<int>(kind);
        EXPECT_EQ(assistant.entries().back().error, errorOf(kind));
        // open() assigns the workspace before the model, so on the next pass the old model would
        // outlive the workspace it was built on. Dropping the model first keeps the order right;
        // `this->` is needed because the local reference hides the member.
        this->assistant.reset();
        workspace.reset();
    }
}

// Covers the two refusals, a draft of nothing but whitespace and a run in progress. Both must
// leave the draft exactly as typed and add no row.
TEST_F(AssistantModelTest, SendTakesTheTrimmedDraftOnlyWhenIdleAndNotBlank)
{
    AssistantModel& assistant = open();
    assistant.setDraft(QStringLiteral(" \n\t "));
    assistant.send();
    EXPECT_EQ(assistant.draft(), QStringLiteral(" \n\t ")) << "a blank draft stays";
    EXPECT_TRUE(assistant.entries().isEmpty());

    // Fed by hand, so the model takes a run to be going on although the core was never asked for
    // one. That is why the list of recorded requests must still be empty at the end.
    feed(AssistantEvent::Started{"chat"});
    assistant.setDraft(QStringLiteral("Hello"));
    assistant.send();
    EXPECT_EQ(assistant.draft(), QStringLiteral("Hello")) << "nothing is sent while a run goes on";
    EXPECT_TRUE(assistant.entries().isEmpty());
    EXPECT_TRUE(workspace->assistantHandle().assistant().recordedRequests().isEmpty());
}

// With this script the model comes up without a core but with a setup error. send still takes the
// draft, trimmed from "  Hello\n" to "Hello", and the setup error follows it as a row, so the user
// sees why nothing happens.
TEST_F(AssistantModelTest, WithoutACoreEveryRequestShowsWhyAndNothingRuns)
{
    AssistantModel& assistant = open("broken.json");
    ASSERT_FALSE(assistant.hasCore());
    ASSERT_TRUE(assistant.setupError());
    assistant.setDraft(QStringLiteral("  Hello\n"));
    assistant.send();
    EXPECT_EQ(rows(assistant), (std::vector<Row>{{Kind::user, "Hello"}, {Kind::error, *assistant.setupError()}}));
    EXPECT_FALSE(assistant.isRunning());
    EXPECT_TRUE(assistant.draft().isEmpty());

    // None of these three may add a row or start a run without a core: the count stays at the two
    // rows that send left.
    assistant.retry();
    assistant.runAgain();
    assistant.apply({});
    EXPECT_FALSE(assistant.isRunning());
    EXPECT_EQ(assistant.entries().size(), 2);
}

TEST_F(AssistantModelTest, AnswersPairWithTheQuestionsAndAllGoToTheCore)
{
    AssistantModel& assistant = open("ask_then_answer.json");
    assistant.setDraft(QStringLiteral("Plan the notes"));
    assistant.send();
    // send has already added the user's row, so back() has something to read on the first pass.
    // Each wait ends with an insertion, and the loop then looks again, as rows of other kinds may
    // come before the questions.
    QSignalSpy inserted(&assistant.transcript(), &TranscriptModel::rowsInserted);
    while (assistant.entries().back().kind != Kind::questions) ASSERT_TRUE(inserted.wait(workerLimitMs));

    // A copy rather than a reference, because the list grows with the answer and is emptied
    // further down, and the id is needed after both.
    const AssistantEntry questions = assistant.entries().back();
    assistant.answer(questions.id, {QStringLiteral("Offline")});
    EXPECT_TRUE(assistant.entries()[assistant.transcript().rowOf(questions.id)].answered);
    EXPECT_EQ(rows(assistant).back(), (Row{Kind::user, QStringLiteral("Which map? \u2192 Offline")}));
    waitUntilIdle();
    const QList<QString> requests = workspace->assistantHandle().assistant().recordedRequests();
    // The first request carries the prompt and the second follows the answer, so the chosen option
    // has to appear in the second.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].contains(QStringLiteral("Offline"))) << requests[1].toStdString();

    // An answer for a row no longer there reaches nobody.
    assistant.newConversation();
    assistant.answer(questions.id, {QStringLiteral("Online")});
    EXPECT_TRUE(assistant.entries().isEmpty());
}

// A repeat sends the remembered request again without showing the user's message twice. Before the
// first request there is nothing to remember, and the call must change nothing.
TEST_F(AssistantModelTest, RunAgainRepeatsTheLastRequestWithoutANewRow)
{
    AssistantModel& assistant = open();
    assistant.runAgain();
    EXPECT_FALSE(assistant.isRunning()) << "nothing to repeat yet";
    EXPECT_FALSE(assistant.review());

    assistant.setDraft(QStringLiteral("Tighten the item"));
    assistant.send();
    waitUntilIdle();
    ASSERT_TRUE(assistant.showReview());
    // Only the user's rows are counted, since the second run may add replies and other rows of its
    // own.
    const qsizetype userRows = std::count_if(assistant.entries().begin(), assistant.entries().end(),
                                             [](const AssistantEntry& entry) { return entry.kind == Kind::user; });

    // The checks up to the next wait run without the event loop, so they see what runAgain did at
    // once, before the new run can bring a review of its own.
    assistant.runAgain();
    EXPECT_FALSE(assistant.review()) << "the pending review is dropped first";
    EXPECT_FALSE(assistant.showReview());
    EXPECT_TRUE(assistant.isRunning());
    waitUntilIdle();
    EXPECT_EQ(std::count_if(assistant.entries().begin(), assistant.entries().end(),
                            [](const AssistantEntry& entry) { return entry.kind == Kind::user; }),
              userRows);
    const QList<QString> requests = workspace->assistantHandle().assistant().recordedRequests();
    // The count covers both runs. The last request belongs to the repeat and must still hold the
    // original text, although the draft was taken by the first send.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests.back().contains(QStringLiteral("Tighten the item")));
}

TEST_F(AssistantModelTest, ANewConversationMidRunClearsAtOnceAndTheRunStillFinishes)
{
    AssistantModel& assistant = open();
    assistant.setDraft(QStringLiteral("Tighten the item"));
    assistant.send();
    // Waits for a row beyond the user's own, so the conversation is dropped when the run has
    // already produced something.
    QSignalSpy inserted(&assistant.transcript(), &TranscriptModel::rowsInserted);
    while (assistant.entries().size() < 2) ASSERT_TRUE(inserted.wait(workerLimitMs));

    // The transcript, cost and header go at once, but isRunning stays true until Finished arrives
    // through the event loop. Were it cleared here, a new request could start while the stopped
    // run is still winding down.
    assistant.newConversation();
    EXPECT_TRUE(assistant.entries().isEmpty());
    EXPECT_DOUBLE_EQ(assistant.cost(), 0);
    EXPECT_FALSE(assistant.header());
    EXPECT_TRUE(assistant.isRunning()) << "only the stopped run's Finished ends it";
    waitUntilIdle();
    EXPECT_FALSE(assistant.isRunning());
}

// A toggle has to reach both the model's own value and the core's assistant, so both are read
// after it.
TEST_F(AssistantModelTest, SettingsAndWebAccess)
{
    AssistantModel& assistant = open();
    ASSERT_TRUE(assistant.webAccess()) << "on by default";
    assistant.toggleWebAccess();
    EXPECT_FALSE(assistant.webAccess());
    EXPECT_FALSE(workspace->assistantHandle().assistant().webAccess());

    // The stored settings are loaded first so that only two fields change. The signal carries no
    // values, so saving has to come before it for the model to find the new ones. The label shows
    // the name without its outer spaces.
    AiSettings settings = loadAiSettings();
    settings.webAccess = true;
    settings.model = QStringLiteral(" openai/gpt-6 ");
    saveAiSettings(settings);
    emit settings_.aiSettingsChanged();
    EXPECT_TRUE(assistant.webAccess());
    EXPECT_EQ(assistant.headerLabel(), QStringLiteral("openai/gpt-6"));
}

// Spaces and tabs around the name are trimmed and "auto" matches in any letter case, but line
// breaks are kept. So " AuTo " gives the automatic label, while "\nauto" keeps its newline, does
// not match and is shown as it stands.
TEST(AssistantModelLabels, UnchosenLabel)
{
    const QString autoLabel = QStringLiteral("Auto \u00B7 chosen when you send");
    const std::pair<const char*, QString> cases[] = {
        {"", autoLabel},
        {"  \t", autoLabel},
        {" AuTo ", autoLabel},
        {"auto", autoLabel},
        {" openai/gpt-6 ", QStringLiteral("openai/gpt-6")},
        {"openai/gpt-6\n", QStringLiteral("openai/gpt-6\n")},
        {"\nauto", QStringLiteral("\nauto")},
    };
    for (const auto& [model, label] : cases) {
        AiSettings settings;
        settings.model = QString::fromUtf8(model);
        EXPECT_EQ(AssistantModel::unchosenLabel(settings), label) << model;
    }
}

// What counts is whether the variable is set, not what it holds. hasKey is asked again after each
// change and must follow the environment as it is at that moment, not as it was when the workspace
// opened.
TEST_F(AssistantModelTest, TheMockServiceCountsAsAKeyEvenWhenItsVariableIsEmpty)
{
    AssistantModel& assistant = open();
    EXPECT_TRUE(assistant.hasKey());
    {
        ScopedEnv empty{"AGENDO_SCOUTRY_AI_MOCK", ""};
        EXPECT_TRUE(assistant.hasKey());
    }
    ScopedEnv unset{"AGENDO_SCOUTRY_AI_MOCK", std::nullopt};
    EXPECT_FALSE(assistant.hasKey());
}

TEST(ApplySummary, SummaryAndNotices)
{
    struct Case {
        ApplyResult result;
        QString summary;
        QStringList notices;
    };
    // The cases fill ApplyResult by position: files written, skipped, changed on disk, created and
    // refused. A part with a count of zero is left out of the summary. Files that changed on disk
    // give a notice but no count, so two of them alone still read "No changes written."
    const QStringList two{QStringLiteral("a.md"), QStringLiteral("b.md")};
    const RefusedFile refused{QStringLiteral("c.md"), QStringLiteral("It changes `approved`.")};
    const Case cases[] = {
        {{}, QStringLiteral("No changes written."), {}},
        {{{QStringLiteral("a.md")}, {}, {}, {}, {}}, QStringLiteral("Wrote 1 file."), {}},
        {{two, {}, {}, {QStringLiteral("a.md")}, {}}, QStringLiteral("Wrote 2 files, created 1 item."), {}},
        {{{}, two, {}, two, {refused}}, QStringLiteral("created 2 items, skipped 2, refused 1."),
         {QStringLiteral("Not written: c.md. It changes `approved`.")}},
        {{{}, {}, two, {}, {}}, QStringLiteral("No changes written."),
         {QStringLiteral("Not written because they changed on disk during the run: a.md, b.md. Run the request "
                         "again to start from the new text.")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applySummary(c.result), c.summary);
        EXPECT_EQ(applyNotices(c.result), c.notices);
    }
}

}  // namespace
}  // namespace agendo::ui::test
