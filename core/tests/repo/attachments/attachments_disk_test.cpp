// The attachment files found on disk under an item's folders.
#include "repo/attachments/attachments.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

// Builds small trees in temporary folders and compares the complete list from files_on_disk, so an
// extra, missing or misplaced path fails. The tests go from plain files to symlinks and then to a
// file standing where a folder is expected.
TEST(AttachmentFiles, BothFoldersAtAnyDepthSortedAndWithoutHiddenNames)
{
    test::TempFolder item;
    for (const char* file : {"images/b.png", "images/sub/a.png", "attachments/z.pdf", "attachments/logs/app.log",
                             "attachments/.DS_Store", "attachments/.cache/x.txt", "other/c.txt", "README.md"})
        item.put(file, "x");
    item.put("attachments/caf\xE9.txt", "x");  // not expressible in the front matter's UTF-8
    // The order is that of the whole relative path, so logs/app.log comes before z.pdf. A hidden
    // folder hides its contents too: .cache/x.txt is left out although x.txt itself isn't hidden.
    EXPECT_EQ(attachments::files_on_disk(item.path()),
              (std::vector<std::string>{"attachments/logs/app.log", "attachments/z.pdf", "images/b.png",
                                        "images/sub/a.png"}));
    // An item folder that doesn't exist gives an empty list, not an error.
    EXPECT_TRUE(attachments::files_on_disk(item.path() / "missing").empty());
}

TEST(AttachmentFiles, LinksAreFollowedInsideTheItemOnlyAndCyclesEnd)
{
    test::TempFolder repo;
    repo.put("secret.txt", "s");
    repo.put("outside/o.txt", "o");
    repo.put("item/shared/s.png", "x");
    repo.put("item/attachments/real/r.txt", "x");
    const fs::path item = repo.path() / "item";
    fs::create_directories(item / "images");
    fs::create_symlink(repo.path() / "secret.txt", item / "attachments" / "key.txt");
    fs::create_directory_symlink(repo.path() / "outside", item / "attachments" / "out");
    // A followed link is listed under its own path, images/linked.png, not under that of its
    // target in shared/.
    fs::create_symlink(item / "shared" / "s.png", item / "images" / "linked.png");
    fs::create_directory_symlink(item / "shared", item / "images" / "shared");
    // This link points at a folder above itself, so a walk that didn't remember visited folders
    // would go round it again and again.
    fs::create_directory_symlink(item / "attachments", item / "attachments" / "real" / "loop");
    fs::create_directory_symlink(item / "attachments" / "real", item / "images" / "again");
    fs::create_symlink(item / "gone.png", item / "images" / "dangling.png");

    // "again" reaches a folder already walked under its real path.
    EXPECT_EQ(attachments::files_on_disk(item),
              (std::vector<std::string>{"attachments/real/r.txt", "images/linked.png", "images/shared/s.png"}));
}

TEST(AttachmentFiles, AFileNamedLikeTheFolderIsNotAnAttachment)
{
    test::TempFolder item;
    item.put("images", "not a folder");
    EXPECT_TRUE(attachments::files_on_disk(item.path()).empty());
}
