// New item folders made in the folder they were meant for, whatever its path leads to by then.
#include "repo/items/item_folder.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

// The parent found before the call (as converting finds it from the item) may be swapped for
// a link out before the folder is made: it is reached again from the repo and refused, and
// nothing lands outside; a link that stays inside is followed.
TEST(ItemFolder, AParentSwappedForALinkOutGetsNoItemMadeThroughIt)
{
    const test::TempFolder repo, outside;
    const fs::path parent = repo.path() / ".plans/features";
    fs::create_directories(parent);
    fs::rename(repo.path() / ".plans", repo.path() / "parked");
    fs::create_directory_symlink(outside.path(), repo.path() / ".plans");
    fs::create_directories(outside.path() / "features");

    const AgendoError refused =
        test::caught([&] { items::write_item_folder(repo.path(), parent, "FEAT-1-x", "# X\n"); });
    EXPECT_EQ(refused.kind(), AgendoError::Kind::Invalid);
    EXPECT_EQ(refused.msg(), "“.plans/features/FEAT-1-x” leads outside the repo (through a symlink), so it wasn't written.");
    EXPECT_EQ(outside.names("features"), std::vector<std::string>{});

    fs::remove(repo.path() / ".plans");
    fs::create_directory_symlink("parked", repo.path() / ".plans");
    EXPECT_EQ(items::write_item_folder(repo.path(), parent, "FEAT-1-x", "# X\n"), parent / "FEAT-1-x/README.md");
    EXPECT_EQ(items::write_item_folder(repo.path(), parent, "FEAT-1-x", "# Y\n"), parent / "FEAT-1-x-2/README.md");
    EXPECT_EQ(test::slurp(repo.path() / "parked/features/FEAT-1-x-2/README.md"), "# Y\n");
}
