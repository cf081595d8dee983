// Complete with AI against the scripted mock service, as the window runs it:
// the run's events reach the model on the main thread in the order the core
// sent them, the review is applied, and a failed apply tells what it wrote.
#include "assistant_fixtures.h"

#include "model/assistant/quick_actions.h"
#include "model/document.h"

#include <QThread>

namespace agendo::ui::test {
namespace {

using Kind = AssistantEntry::Kind;

class MockRunTest : public AssistantFixture {
protected:
    // Opens the demo's feature item, runs Complete with AI and waits for the
    // run's end, recording the event kinds in their order of arrival.
    void completeTheFeature()
    {
        AssistantModel& assistant = open();
        ASSERT_TRUE(workspace->open(featurePath, true));
        QObject::connect(&workspace->assistantHandle(), &AssistantHandle::eventArrived,
                         [this](const AssistantEvent& event) {
                             onMainThread &= QThread::currentThread() == qApp->thread();
                             arrived.push_back(event.value.index());
                         });
        runQuickAction(assistant, QuickAction::complete);
        EXPECT_EQ(paneShows, 1);
        waitUntilIdle();
    }

    // Every hunk of the pending review accepted.
    QList<FileDecision> everyHunk() const
    {
        QList<FileDecision> all;
        for (const FileReview& file : assistant->review()->files) {
            FileDecision decision{file.path, {}};
            for (const Hunk& hunk : file.hunks) decision.acceptedHunks.append(hunk.index);
            all.append(decision);
        }
        return all;
    }

    std::vector<std::size_t> arrived;
    bool onMainThread = true;
};

template <class Case>
constexpr std::size_t eventIndex()
{
    return decltype(AssistantEvent::value)(Case{}).index();
}

TEST_F(MockRunTest, CompleteWithAiStreamsAReviewAndWritesTheAcceptedHunk)
{
    completeTheFeature();
    AssistantModel& assistant = *this->assistant;
    EXPECT_TRUE(onMainThread);
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.front(), eventIndex<AssistantEvent::Started>());
    EXPECT_EQ(arrived.back(), eventIndex<AssistantEvent::Finished>());
    const auto review = std::find(arrived.begin(), arrived.end(), eventIndex<AssistantEvent::ReviewReady>());
    ASSERT_NE(review, arrived.end());
    EXPECT_EQ(review + 1, arrived.end() - 1) << "the review comes last before Finished";

    EXPECT_EQ(assistant.entries().front().kind, Kind::user);
    EXPECT_EQ(assistant.entries().front().text, QStringLiteral("Complete with AI: FEAT-quiet-lynx-8RT3 Notes at a point"));
    QString reply;
    for (const AssistantEntry& entry : assistant.entries())
        if (entry.kind == Kind::assistant) reply += entry.text;
    EXPECT_TRUE(reply.startsWith(QStringLiteral("I read the item and propose three changes.")));
    EXPECT_TRUE(reply.endsWith(QStringLiteral("Review the changes before they are written.")));
    EXPECT_NEAR(assistant.cost(), 0.0165, 1e-9);

    ASSERT_TRUE(assistant.review());
    ASSERT_TRUE(assistant.showReview());
    ASSERT_EQ(assistant.review()->files.size(), 3);
    const FileReview& feature = assistant.review()->files.front();
    ASSERT_EQ(feature.path, featurePath);
    ASSERT_EQ(feature.hunks.size(), 1);

    QSignalSpy flashed(workspace.get(), &Workspace::flash);
    assistant.apply({{featurePath, {feature.hunks.front().index}}});
    EXPECT_FALSE(assistant.review());
    EXPECT_FALSE(assistant.showReview());
    EXPECT_NE(read(featurePath).find("a short note (up to 500 characters)"), std::string::npos);
    EXPECT_EQ(read(QStringLiteral("spec.md")).find("Notes stay on the phone."), std::string::npos);

    // The open document takes the written text once the sheet is gone, then the summary shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->documentFor(featurePath)->text().toStdString(), read(featurePath));
    ASSERT_EQ(flashed.size(), 1);
    EXPECT_EQ(flashed.front().front().toString(), QStringLiteral("Wrote 1 file, skipped 2."));
}

TEST_F(MockRunTest, AFailedApplyNamesWhatItWroteAndKeepsTheRestForReview)
{
    // A plain file where the new task's folder would go: no folder is made there, not even by root.
    std::filesystem::remove_all(file(QStringLiteral(".plans/tasks")));
    repo_.put(".plans/tasks", "in the way\n");
    completeTheFeature();
    AssistantModel& assistant = *this->assistant;
    ASSERT_TRUE(assistant.review());

    assistant.apply(everyHunk());

    EXPECT_TRUE(workspace->lastError().endsWith(
        QStringLiteral("Written before the failure: .plans/features/FEAT-quiet-lynx-8RT3.md.")))
        << workspace->lastError().toStdString();
    ASSERT_TRUE(assistant.review()) << "what was not written is pending";
    QStringList pending;
    for (const FileReview& file : assistant.review()->files) pending.append(file.path);
    ASSERT_EQ(pending.size(), 2);
    EXPECT_TRUE(pending[0].startsWith(QStringLiteral(".plans/tasks/TASK-"))) << pending[0].toStdString();
    EXPECT_EQ(pending[1], QStringLiteral("spec.md"));
    EXPECT_TRUE(assistant.showReview());
    EXPECT_NE(read(featurePath).find("a short note (up to 500 characters)"), std::string::npos);

    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->documentFor(featurePath)->text().toStdString(), read(featurePath))
        << "the written file's open document took its new text";
}

// Writing a new item opens it, and the window shows a summary in the selected
// document's editor: the summary must come once the new item is the one selected.
TEST_F(MockRunTest, TheSummaryComesOnceTheCreatedItemIsSelected)
{
    completeTheFeature();
    AssistantModel& assistant = *this->assistant;
    ASSERT_TRUE(assistant.review());
    QStringList selectedAtSummary;
    QObject::connect(workspace.get(), &Workspace::flash, [&](const QString& summary) {
        selectedAtSummary.append(summary + u' ' + (workspace->selected() ? workspace->selected()->path() : QString()));
    });
    assistant.apply(everyHunk());
    QCoreApplication::processEvents();
    ASSERT_EQ(selectedAtSummary.size(), 1);
    EXPECT_TRUE(selectedAtSummary[0].startsWith(QStringLiteral("Wrote 3 files, created 1 item. .plans/tasks/TASK-")))
        << selectedAtSummary[0].toStdString();
}

}  // namespace
}  // namespace agendo::ui::test
