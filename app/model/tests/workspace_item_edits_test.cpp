/*
 * Checks how item fields such as approval, status, priority and verification are edited through
 * the workspace, and what the user is told. The first two tests call the message and naming
 * helpers directly. The others share a fixture that selects a folder of bugs, makes an edit, and
 * then compares the file on disk, the open document, the item list and the flashed messages. An
 * edit sets off a new load of the item list, so tests wait for that load before they go on to
 * steps that build on the list.
 */
#include "model/document.h"
#include "model/item_field_edits.h"
#include "testing/recording_editing.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

namespace fs = std::filesystem;

TEST(ItemFieldEdits, BulkMessages)
{
    // A changed count of 0 picks the "already" or "none" sentence instead of "Approved 0 items",
    // and a skipped count above 0 appends a second sentence to either form.
    const struct {
        bool approve;
        int changed;
        int skipped;
        const char* message;
    } approvals[] = {
        {true, 3, 0, "Approved 3 items for implementation."},
        {true, 1, 0, "Approved 1 item for implementation."},
        {false, 1, 0, "Withdrew approval for 1 item."},
        {true, 0, 0, "Those items were already approved."},
        {false, 0, 2, "None of those items were approved. Skipped 2 in an assistant review."},
        {true, 2, 1, "Approved 2 items for implementation. Skipped 1 in an assistant review."},
    };
    for (const auto& c : approvals) {
        EXPECT_EQ(bulkApprovalMessage(c.approve, c.changed, c.skipped), c.message);
    }

    // The number of paths picks the form and the changed count fills it: one path with one change
    // reads "Marked as verified.", while two paths with one change read "Marked 1 bug as
    // verified." If nothing changed but something was skipped, the counted form is used with 0,
    // not "No unverified bugs to mark."
    const struct {
        bool verified;
        qsizetype paths;
        int changed;
        int skipped;
        const char* message;
    } verifications[] = {
        {true, 1, 1, 0, "Marked as verified."},
        {false, 1, 1, 0, "Marked as fixed, not verified."},
        {true, 2, 1, 0, "Marked 1 bug as verified."},
        {false, 3, 2, 0, "Marked 2 bugs as not verified."},
        {true, 2, 0, 0, "No unverified bugs to mark."},
        {false, 2, 0, 0, "No verified bugs to mark as fixed."},
        {true, 1, 0, 1, "Marked 0 bugs as verified. Skipped 1 in an assistant review."},
        {true, 1, 1, 1, "Marked as verified. Skipped 1 in an assistant review."},
    };
    for (const auto& c : verifications) {
        EXPECT_EQ(bulkVerificationMessage(c.verified, c.paths, c.changed, c.skipped), c.message);
    }
}

TEST(ItemFieldEdits, VerifiedBugsAndActionNames)
{
    // One item is changed step by step, so each check depends on the assignments before it. Either
    // the status or the `verified` flag is enough to make a bug verified, but a feature isn't a
    // verified bug even with the flag set.
    ItemSummary item;
    item.itemType = ItemType::bug;
    item.status = "verified";
    EXPECT_TRUE(isVerifiedBug(item));
    item.status = "fixed";
    EXPECT_FALSE(isVerifiedBug(item));
    item.verified = true;
    EXPECT_TRUE(isVerifiedBug(item));
    item.itemType = ItemType::feature;
    EXPECT_FALSE(isVerifiedBug(item));

    EXPECT_EQ(progressFieldActionName("implementation"), "Set Implementation");
    EXPECT_EQ(progressFieldActionName("fix"), "Set Fix");
    EXPECT_EQ(progressFieldActionName("verified"), "Set Verified");
    // The rest of the field name is put in lower case, not just its first letter in upper case.
    EXPECT_EQ(progressFieldActionName("DONE"), "Set Done");
}

// `extra` is placed right before the closing `---`, so if it isn't empty it has to be whole lines,
// each ending in a newline.
std::string bugText(std::string_view id, std::string_view status, std::string_view extra = "")
{
    return fmt::format("---\nid: {}\ntype: bug\ntitle: Bug {}\nstatus: {}\n{}---\n\n# Bug {}\n", id, id, status, extra,
                       id, id);
}

// The bugs folder selected, with bugs in every state, and a feature and a task.
class ItemEditsTest : public ::testing::Test {
protected:
    ItemEditsTest()
    {
        // The members below are initialised before this body runs, so these files are put into a
        // repo that is already open and no longer watched. Selecting the folder is what gets them
        // listed.
        fixture.repoFolder().put("work/bugs/BUG-0002.md", bugText("BUG-0002", "fixed", "verified: no\n"));
        fixture.repoFolder().put("work/bugs/BUG-0003.md", bugText("BUG-0003", "verified"));
        fixture.repoFolder().put("work/bugs/BUG-0004.md", bugText("BUG-0004", "open", "approved: yes\n"));
        fixture.repoFolder().put("work/bugs/FEAT-0009.md", itemText("FEAT-0009", "feature", "A feature"));
        fixture.repoFolder().put("work/bugs/TASK-0001.md", itemText("TASK-0001", "task", "A task"));
        fixture.repoFolder().put("work/bugs/untyped.md", "---\ntitle: Untyped\n---\n");
        workspace->setSelectedFolder(QString("work/bugs"));
        loaded();
    }

    // The spy inside waitFor starts with this call, so only a load that ends afterwards counts; a
    // call with no load to come fails after ten seconds. The assertion leaves just this function,
    // so the test itself runs on.
    void loaded() { ASSERT_TRUE(waitFor(*workspace, &Workspace::itemsLoaded)); }
    std::string onDisk(const char* rel) const { return agendo::test::slurp(fixture.repoFolder().path() / rel); }
    // Looks for the text anywhere in the file, so a bare field name such as "approved" can be used
    // to check that the field is absent.
    bool fileHas(const char* rel, std::string_view line) const { return onDisk(rel).find(line) != std::string::npos; }
    ItemSummary listed(const QString& mdPath) const
    {
        for (const ItemSummary& item : workspace->items()) {
            if (item.mdPath == mdPath) return item;
        }
        // A fatal assertion can't be used in a function that returns a value, so a missing path is
        // recorded as a failure and the caller goes on with a default item.
        ADD_FAILURE() << mdPath.toStdString() << " is not listed";
        return {};
    }
    // The messages pile up over the whole test in the order they were sent, so a comparison with
    // the full list also proves that no other message came.
    QStringList flashes() const
    {
        QStringList messages;
        for (const QList<QVariant>& call : flashed) messages.append(call[0].toString());
        return messages;
    }

    // The order of these three matters: the workspace is opened from the fixture and the spy is
    // attached to the workspace. They are destroyed in reverse, so the spy goes before the object
    // it listens to.
    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
    QSignalSpy flashed{workspace.get(), &Workspace::flash};
};

// Each edit of an open item is one named change of its text, and is saved.
TEST_F(ItemEditsTest, EditsOfAnOpenItemAreOneNamedStepEachAndSaved)
{
    // Keeps the automatic date out of the text changes, since each edit below must be one step.
    fixture.settings().setAutoUpdateDate(false);
    Document& bug = *workspace->open("work/bugs/BUG-0001.md", true);
    // The cases run in order on the same bug and build on each other. Withdrawing needs the
    // approval before it, and the last case needs the `verified: yes` just written, because that
    // flag is what makes the fixed bug count as verified.
    const struct {
        std::function<void()> edit;
        const char* actionName;
        const char* savedLine;
    } cases[] = {
        {[&] { workspace->setApproved("work/bugs/BUG-0001.md", true); }, "Approve", "approved: yes"},
        {[&] { workspace->setApproved("work/bugs/BUG-0001.md", false); }, "Withdraw Approval", "approved: no"},
        {[&] { workspace->setStatus("work/bugs/BUG-0001.md", "fixed"); }, "Set Status", "status: fixed"},
        {[&] { workspace->setPriority("work/bugs/BUG-0001.md", "high"); }, "Set Priority", "priority: high"},
        {[&] { workspace->setProgressField("work/bugs/BUG-0001.md", "verified", "yes"); }, "Set Verified",
         "verified: yes"},
        {[&] { workspace->setVerified({"work/bugs/BUG-0001.md"}, false); }, "Mark as Not Verified",
         "status: fixed"},
    };
    for (const auto& c : cases) {
        const QString before = bug.text();
        // Made anew for each case, so `steps` holds the changes of this edit alone.
        RecordingEditing edits(bug);
        c.edit();
        ASSERT_EQ(edits.steps.size(), 1) << c.actionName;
        const RecordingEditing::Step& step = edits.steps[0];
        EXPECT_EQ(step.actionName, c.actionName);
        // Replaying the recorded step on the old text must give the new text, which shows that the
        // step describes the whole change.
        EXPECT_EQ(QString(before).replace(step.range.location, step.range.length, step.replacement), bug.text());
        EXPECT_TRUE(fileHas("work/bugs/BUG-0001.md", c.savedLine)) << c.actionName;
        EXPECT_FALSE(bug.isDirty());
        // Lets the load caused by this edit finish, so that it can't be taken for the load of the
        // next case.
        loaded();
    }
}

TEST_F(ItemEditsTest, AFieldEditOfAnOpenItemUnderReviewOnlyBeeps)
{
    const QString path = "work/bugs/BUG-0001.md";
    Document& bug = *workspace->open(path, true);
    bug.setInReview(true);
    const std::string before = onDisk("work/bugs/BUG-0001.md");
    // setPriority appears twice because it has one overload for a single path and one for a list,
    // and both must refuse.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"approve", [&] { workspace->setApproved(path, true); }},
        {"status", [&] { workspace->setStatus(path, "fixed"); }},
        {"priority", [&] { workspace->setPriority(path, "high"); }},
        {"bulk priority", [&] { workspace->setPriority(QStringList{path}, "high"); }},
        {"progress field", [&] { workspace->setProgressField(path, "verified", "yes"); }},
    };
    for (const auto& [name, edit] : cases) {
        // A new spy for each case makes the expected count 1 rather than a running total.
        QSignalSpy beeps(workspace.get(), &Workspace::beep);
        edit();
        EXPECT_EQ(beeps.count(), 1) << name;
        EXPECT_EQ(onDisk("work/bugs/BUG-0001.md"), before) << name;
        EXPECT_EQ(bug.text().toStdString(), before) << name;
        EXPECT_FALSE(bug.isDirty()) << name;
    }
    EXPECT_TRUE(flashed.isEmpty());
}

// An `id:` in an agent's rules or an attachment made its field edits and saves write item fields into it.
TEST_F(ItemEditsTest, AnOpenFileThatIsNoItemGetsNoFieldsAndNoDate)
{
    // Turned on so that the save at the end of the loop would have a chance to change the
    // `updated` line.
    fixture.settings().setAutoUpdateDate(true);
    fixture.repoFolder().put("work/bugs/AGENTS.md", "---\nid: BUG-0007\ntype: bug\nupdated: 2024-01-01\n---\n# Rules\n");
    fixture.repoFolder().put("work/bugs/BUG-0008/README.md", bugText("BUG-0008", "open"));
    // An id of the item grammar would make attachments/ an agendo folder by its content.
    fixture.repoFolder().put("work/bugs/BUG-0008/attachments/log.md", "---\nid: log-1\nupdated: 2024-01-01\n---\n");
    // The first file has an item's front matter but is the folder's AGENTS.md; the second lies in
    // the attachments of an item.
    for (const QString path : {"work/bugs/AGENTS.md", "work/bugs/BUG-0008/attachments/log.md"}) {
        const std::string file = path.toStdString();
        Document& document = *workspace->open(path, true);
        const std::pair<const char*, std::function<void()>> edits[] = {
            {"approve", [&] { workspace->setApproved(path, true); }},
            {"status", [&] { workspace->setStatus(path, "fixed"); }},
            {"priority", [&] { workspace->setPriority(QStringList{path}, "high"); }},
            {"progress field", [&] { workspace->setProgressField(path, "verified", "yes"); }},
        };
        const std::string before = onDisk(file.c_str());
        for (const auto& [name, edit] : edits) {
            edit();
            EXPECT_TRUE(workspace->lastError().endsWith("isn't an item of \u201Cwork/bugs\u201D."))
                << name << " " << file << ": " << workspace->lastError().toStdString();
            EXPECT_EQ(onDisk(file.c_str()), before) << name << " " << file;
            EXPECT_EQ(document.text().toStdString(), before) << name << " " << file;
        }
        // The saved file must be the old content plus the typed line, so `updated: 2024-01-01`
        // stays as it was.
        document.setText(document.text() + "More.\n");
        ASSERT_TRUE(document.save());
        EXPECT_EQ(onDisk(file.c_str()), before + "More.\n") << file;
    }
    EXPECT_TRUE(flashed.isEmpty());
}

TEST_F(ItemEditsTest, SingleApprovalOfAClosedItemConfirmsOnlyOnSuccess)
{
    workspace->setApproved("work/bugs/BUG-0001.md", true);
    EXPECT_TRUE(fileHas("work/bugs/BUG-0001.md", "approved: yes"));
    loaded();
    EXPECT_EQ(listed("work/bugs/BUG-0001.md").approved, std::optional<bool>(true));

    workspace->setApproved("work/bugs/BUG-0001.md", false);
    // BUG-0002 is still in the loaded list when its file goes, so the approval fails at the file.
    // It sets lastError and flashes nothing, which is why three calls leave two messages.
    fs::remove(fixture.repoFolder().path() / "work/bugs/BUG-0002.md");
    workspace->setApproved("work/bugs/BUG-0002.md", true);
    EXPECT_FALSE(workspace->lastError().isEmpty());
    EXPECT_EQ(flashes(), QStringList({"Approved for implementation.",
                                      "Approval withdrawn. Agents won't implement this item."}));
}

// The open BUG-0002 is saved, and the item list with it, before the later paths are looked at.
TEST_F(ItemEditsTest, BulkApprovalCountsWhatChangedAndGoesOnPastFailures)
{
    Document& open = *workspace->open("work/bugs/BUG-0002.md", true);
    Document& reviewed = *workspace->open("work/bugs/BUG-0003.md", false);
    reviewed.setInReview(true);
    fs::remove(fixture.repoFolder().path() / "work/bugs/FEAT-0009.md");  // listed, but its write fails
    // Of the seven paths only BUG-0001 and BUG-0002 count as approved. BUG-0003 is under review
    // and is the one skipped, BUG-0004 already has its approval, and FEAT-0009 has no file. The
    // untyped file and the feature of the folder not selected are left alone and aren't mentioned
    // in the message.
    workspace->setApproved(QStringList{"work/bugs/BUG-0001.md", "work/bugs/BUG-0002.md", "work/bugs/BUG-0003.md",
                                       "work/bugs/BUG-0004.md", "work/bugs/FEAT-0009.md", "work/bugs/untyped.md",
                                       "plans/FEAT-0001.md"},
                           true);
    EXPECT_EQ(flashes(), QStringList({"Approved 2 items for implementation. Skipped 1 in an assistant review."}));
    EXPECT_FALSE(workspace->lastError().isEmpty());
    EXPECT_TRUE(fileHas("work/bugs/BUG-0001.md", "approved: yes"));
    EXPECT_TRUE(open.info().approved.value_or(false));
    EXPECT_FALSE(fileHas("work/bugs/BUG-0003.md", "approved"));
    EXPECT_FALSE(fileHas("work/bugs/untyped.md", "approved"));
    EXPECT_FALSE(fileHas("plans/FEAT-0001.md", "approved"));
    loaded();

    // BUG-0001 was approved by the call above and BUG-0004 by its own front matter, so nothing
    // changes and the message for a count of 0 is used.
    workspace->setApproved(QStringList{"work/bugs/BUG-0001.md", "work/bugs/BUG-0004.md"}, true);
    EXPECT_EQ(flashes().last(), "Those items were already approved.");
}

TEST_F(ItemEditsTest, BulkVerification)
{
    // BUG-0002 starts as `fixed` with `verified: no`, and marking it has to change both fields so
    // that they agree.
    workspace->setVerified({"work/bugs/BUG-0002.md"}, true);
    EXPECT_TRUE(fileHas("work/bugs/BUG-0002.md", "status: verified"));
    EXPECT_TRUE(fileHas("work/bugs/BUG-0002.md", "verified: yes"));
    loaded();

    // A feature and a task are no bugs, so nothing changes and the message says there was nothing
    // to mark.
    workspace->setVerified({"work/bugs/FEAT-0009.md", "work/bugs/TASK-0001.md"}, true);
    // Saving the open BUG-0002 refreshes the item list before the later paths are looked at.
    Document& open = *workspace->open("work/bugs/BUG-0002.md", true);
    // BUG-0003 is verified by its status alone: marking it not verified makes it fixed.
    workspace->setVerified({"work/bugs/BUG-0002.md", "work/bugs/BUG-0001.md", "work/bugs/BUG-0003.md"}, false);
    EXPECT_TRUE(open.text().contains("status: fixed"));
    EXPECT_TRUE(fileHas("work/bugs/BUG-0002.md", "status: fixed"));
    EXPECT_TRUE(fileHas("work/bugs/BUG-0003.md", "status: fixed"));
    EXPECT_TRUE(fileHas("work/bugs/BUG-0003.md", "verified: no"));
    // The last call got three paths but counts two, since BUG-0001 is open and was never verified.
    EXPECT_EQ(flashes(), QStringList({"Marked as verified.", "No unverified bugs to mark.",
                                      "Marked 2 bugs as not verified."}));
}

// The window asks for the open bug while the sidebar lists another folder's items.
TEST_F(ItemEditsTest, VerificationActsOnTheOpenBugOfAFolderNotShown)
{
    // Once `plans` is selected the item list no longer holds this bug, so the edit can't depend on
    // finding it there.
    Document& bug = *workspace->open("work/bugs/BUG-0003.md", true);
    workspace->setSelectedFolder(QString("plans"));
    loaded();
    workspace->setVerified({"work/bugs/BUG-0003.md"}, false);
    EXPECT_TRUE(bug.text().contains("status: fixed"));
    EXPECT_TRUE(fileHas("work/bugs/BUG-0003.md", "status: fixed"));
    // Waits for the load that follows the first edit before the bug is marked the other way.
    loaded();
    workspace->setVerified({"work/bugs/BUG-0003.md"}, true);
    EXPECT_TRUE(fileHas("work/bugs/BUG-0003.md", "status: verified"));
    EXPECT_EQ(flashes(), QStringList({"Marked as fixed, not verified.", "Marked as verified."}));
}

TEST_F(ItemEditsTest, BulkPriorityChangesEveryPathGiven)
{
    // The feature is outside the selected folder and still gets its priority, whereas bulk
    // approval leaves such a path alone. No message is flashed for a priority.
    workspace->setPriority(QStringList{"work/bugs/BUG-0001.md", "plans/FEAT-0001.md"}, "high");
    EXPECT_TRUE(fileHas("work/bugs/BUG-0001.md", "priority: high"));
    EXPECT_TRUE(fileHas("plans/FEAT-0001.md", "priority: high"));
    EXPECT_TRUE(flashed.isEmpty());
}

}  // namespace
}  // namespace agendo::ui::test
