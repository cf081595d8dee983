// A user's first hour with a repo that holds only a README, through the
// repo object as the app calls it.
#include "model/classify.h"
#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace agendo;
namespace fs = std::filesystem;

// One long scenario on a single repo object: each step works on what the earlier ones left, so
// moving a step changes what the later ones find.
TEST(FirstHour, SetUpNewItemsApprovalAndAttachments)
{
    test::TempFolder folder;
    // Pins the approval date checked further down.
    test::ScopedEnv today("AGENDO_TODAY", "2026-01-15");
    folder.put("README.md", "# Tool\n");
    folder.put("src/main.c", "int main(void) { return 0; }\n");
    const auto repo = AgendoRepo::open(folder.path().string());

    // Set Up: spec.md and .plans with three type folders, each with its files.
    ASSERT_TRUE(repo->needs_setup());
    // The returned result names the spec; the folders it made are checked on disk.
    const InitResult init = repo->set_up();
    ASSERT_TRUE(init.spec.has_value());
    EXPECT_EQ(init.spec->md_path, "spec.md");
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "spec.md"));
    for (const char* type_folder : {"features", "bugs", "tasks"}) {
        const fs::path dir = folder.path() / ".plans" / type_folder;
        for (const char* file : {".agendo.toml", "AGENTS.md", "CLAUDE.md"}) {
            EXPECT_TRUE(fs::is_regular_file(dir / file)) << dir / file;
        }
    }
    EXPECT_FALSE(repo->needs_setup());

    // A new bug with src/ selected lands in .plans/bugs with a valid, unique id.
    const NewItemResult bug = repo->create_item_for(ItemType::Bug, "Crash: on save", "src");
    EXPECT_EQ(bug.item.folder, ".plans/bugs");
    ASSERT_TRUE(bug.item.id.has_value());
    // Checks that the id parses as a bug's, not its exact text, which leaves the numbering free.
    const auto parsed = classify::parse_id(*bug.item.id);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->item_type, ItemType::Bug);
    EXPECT_EQ(bug.item.title, "Crash: on save");
    const NewItemResult second = repo->create_item_for(ItemType::Bug, "Another crash", "src");
    EXPECT_NE(second.item.id, bug.item.id);
    EXPECT_TRUE(repo->duplicate_ids().empty());

    // Approve and revoke.
    EXPECT_EQ(repo->approve({*bug.item.id}).at(0).approved, true);
    EXPECT_EQ(repo->item(bug.item.md_path).approved_on, "2026-01-15");
    EXPECT_EQ(repo->revoke({*bug.item.id}).at(0).approved, false);
    EXPECT_EQ(repo->item(bug.item.md_path).approved_on, std::nullopt);

    // The done filter follows the status.
    repo->set_status(bug.item.md_path, "fixed");
    const auto done = repo->all_items(ItemFilter::Done);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].md_path, bug.item.md_path);
    EXPECT_EQ(repo->all_items(ItemFilter::Open).size(), 1u);

    // Item attachments, with a rename that rewrites the item's links.
    const fs::path log = folder.put("outside/app.log", "boom\n");
    const AddedAttachment added = repo->add_attachment(bug.item.md_path, log.string());
    EXPECT_EQ(added.link, "attachments/app.log");
    repo->write_text(bug.item.md_path, repo->read_text(bug.item.md_path) + "\nSee " + added.markdown + ".\n");
    const std::string renamed = repo->rename_attachment(bug.item.md_path, "attachments/app.log", "crash.log");
    EXPECT_EQ(renamed, "attachments/crash.log");
    const std::string text = repo->read_text(bug.item.md_path);
    // The rename changes the link's target but not its text, which still shows the old name.
    EXPECT_NE(text.find("[app.log](attachments/crash.log)"), std::string::npos) << text;
    EXPECT_EQ(repo->item(bug.item.md_path).attachment_count, 1u);

    // A pasted image goes to images/pasted-*.png.
    const AddedAttachment pasted = repo->paste_image(bug.item.md_path, std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_TRUE(pasted.info.file.starts_with("images/pasted-")) << pasted.info.file;
    EXPECT_TRUE(pasted.info.file.ends_with(".png")) << pasted.info.file;
    EXPECT_TRUE(fs::is_regular_file(pasted.absolute_path));

    // Spec attachments live in spec-assets/.
    const AddedAttachment spec_file = repo->add_attachment("spec.md", log.string());
    EXPECT_EQ(spec_file.link, "spec-assets/attachments/app.log");
}

// An old `plans` folder is recognised on opening and moved as a whole, so the item keeps its file
// name and the old folder is gone.
TEST(FirstHour, LegacyPlansFolderMigrates)
{
    test::TempFolder folder;
    folder.put("plans/FEAT-0001-login.md", "---\nid: FEAT-0001\ntype: feature\ntitle: Login\n---\n");
    const auto repo = AgendoRepo::open(folder.path().string());
    ASSERT_TRUE(repo->uses_legacy_plans());

    const FolderNode moved = repo->migrate_plans_folder(std::nullopt);
    EXPECT_EQ(moved.rel_path, ".plans");
    EXPECT_TRUE(fs::is_regular_file(folder.path() / ".plans/FEAT-0001-login.md"));
    EXPECT_FALSE(fs::exists(folder.path() / "plans"));
    EXPECT_FALSE(repo->uses_legacy_plans());
    // The short, lower-case form finds FEAT-0001 at its new place, so the repo object that did the
    // move also sees its result.
    ASSERT_TRUE(repo->find_item("feat-1").has_value());
}
