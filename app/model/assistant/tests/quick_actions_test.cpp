// The quick actions: their names, when each is available, and the one entry
// point that beeps instead of running.
#include "assistant_fixtures.h"

#include "model/assistant/quick_actions.h"
#include "model/document.h"

namespace agendo::ui::test {
namespace {

using QuickActionsTest = AssistantFixture;

// Each action must survive the trip to its raw value and back. The strings after that come close
// to a name or hold none, and must give no action, because the match is exact, letter case
// included.
TEST(QuickActionNames, RawValuesNameTheCasesExactly)
{
    for (QuickAction action : allQuickActions) EXPECT_EQ(quickActionFromRawValue(rawValue(action)), action);
    EXPECT_EQ(rawValue(QuickAction::checkProgress), QStringLiteral("checkProgress"));
    EXPECT_FALSE(quickActionFromRawValue(QStringLiteral("Complete")));
    EXPECT_FALSE(quickActionFromRawValue(QStringLiteral("checkprogress")));
    EXPECT_FALSE(quickActionFromRawValue(QString()));
}

// One model and workspace serve all the cases, so each pass sets up the whole selection anew:
// tabs, document flags, folder and key.
TEST_F(QuickActionsTest, Availability)
{
    struct Case {
        const char* name;
        std::optional<QString> document;
        std::optional<QString> folder;
        bool inReview = false;
        bool pending = false;
        bool mock = true;
        // complete, checkProgress, checkFolder, expand
        std::array<bool, 4> available;
    };
    const QString spec = QStringLiteral("spec.md");
    const QString plans = QStringLiteral(".plans/features");
    const QString docs = QStringLiteral("docs");
    const Case cases[] = {
        {"nothing selected", {}, {}, false, false, true, {false, false, false, false}},
        {"an item", featurePath, {}, false, false, true, {true, true, false, true}},
        {"a spec without an item type", spec, {}, false, false, true, {true, false, false, true}},
        {"an item in review", featurePath, {}, true, false, true, {true, true, false, false}},
        {"a file not written yet", featurePath, {}, false, true, true, {false, false, false, false}},
        {"no key and no mock service", featurePath, {}, false, false, false, {true, true, false, false}},
        {"an agendo folder alone", {}, plans, false, false, true, {false, false, true, false}},
        {"an ordinary folder and an item", featurePath, docs, false, false, true, {true, true, false, true}},
    };
    // Written before open(), so the first refresh finds the folder. Otherwise the last case would
    // pass because the folder is unknown, not because it is an ordinary one.
    repo_.put("docs/notes.md", "# Notes\n");
    AssistantModel& assistant = open();
    for (const Case& c : cases) {
        // The cases without a document depend on this: with no tab left, nothing stays selected
        // from the case before.
        for (Document* tab : workspace->tabs()) workspace->removeTab(*tab);
        if (c.document) {
            Document* document = workspace->open(*c.document, true);
            ASSERT_TRUE(document);
            // Both flags are set even when false, since several cases open the same file.
            document->setInReview(c.inReview);
            document->setPendingNewFile(c.pending);
        }
        workspace->setSelectedFolder(c.folder);
        // Held in an optional so that the scope lasts past the checks and still ends with this
        // pass, which brings the mock service back for the next case.
        std::optional<ScopedEnv> noMock;
        if (!c.mock) noMock.emplace("AGENDO_SCOUTRY_AI_MOCK", std::nullopt);
        // The expected values are matched by position, so their columns must keep the order of
        // allQuickActions.
        for (std::size_t i = 0; i < allQuickActions.size(); ++i)
            EXPECT_EQ(isAvailable(allQuickActions[i], assistant), c.available[i])
                << c.name << ": " << rawValue(allQuickActions[i]).toStdString();
    }
}

// An item and an agendo folder are both selected and the mock service counts as a key, so all four
// actions would be available. The running request is then the only reason for the four beeps.
TEST_F(QuickActionsTest, WhileARequestRunsEveryActionOnlyBeeps)
{
    AssistantModel& assistant = open();
    workspace->open(featurePath, true);
    workspace->setSelectedFolder(QStringLiteral(".plans/features"));
    feed(AssistantEvent::Started{"chat"});
    for (QuickAction action : allQuickActions) runQuickAction(assistant, action);
    EXPECT_EQ(beeps, 4);
    EXPECT_TRUE(assistant.entries().isEmpty());
    EXPECT_EQ(paneShows, 0);
}

TEST_F(QuickActionsTest, AnUnavailableActionBeepsAndCheckFolderWithoutAFolderStartsNothing)
{
    AssistantModel& assistant = open();
    workspace->setSelectedFolder(std::nullopt);
    runQuickAction(assistant, QuickAction::complete);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(assistant.entries().isEmpty());

    // Asked directly, the model keeps the user's row and makes no request.
    assistant.run(QuickAction::checkFolder);
    // run does not ask isAvailable, so it gets as far as the row. With no folder to name, the
    // title is the bare "Check Folder".
    EXPECT_EQ(assistant.entries().size(), 1);
    EXPECT_EQ(assistant.entries().front().text, QStringLiteral("Check Folder"));
    EXPECT_FALSE(assistant.isRunning());
    // The one showing comes from the direct call, so the refused action before it left the pane
    // alone.
    EXPECT_EQ(paneShows, 1);
}

// A document and a folder are selected together, and the row must name the folder the action works
// on.
TEST_F(QuickActionsTest, CheckFolderNamesTheFolderNotTheOpenDocument)
{
    AssistantModel& assistant = open();
    workspace->open(featurePath, true);
    workspace->setSelectedFolder(QStringLiteral(".plans/bugs"));
    assistant.run(QuickAction::checkFolder);
    waitUntilIdle();
    ASSERT_FALSE(assistant.entries().isEmpty());
    EXPECT_EQ(assistant.entries().front().text, QStringLiteral("Check Folder: .plans/bugs"));
}

// An instruction of only whitespace counts as none, so the user's row shows the default text
// instead of a blank message.
TEST_F(QuickActionsTest, ExpandWithABlankInstructionSendsTheDefaultOne)
{
    AiSettings settings = loadAiSettings();
    settings.expandInstruction = QStringLiteral(" \n ");
    saveAiSettings(settings);
    AssistantModel& assistant = open();
    workspace->open(featurePath, true);
    runQuickAction(assistant, QuickAction::expand);
    ASSERT_FALSE(assistant.entries().isEmpty());
    EXPECT_EQ(assistant.entries().front().text, defaultExpandInstruction());
    EXPECT_TRUE(assistant.isRunning());
    // Lets the run end before the fixture is torn down.
    waitUntilIdle();
}

}  // namespace
}  // namespace agendo::ui::test
