// Item discovery, item files and names, and id collection on small fixture trees.
#include "repo/items/items.h"
#include "repo/scan/discover.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Small trees are written into temporary folders and the results compared as whole lists, so both
// the choice of files and their order are checked. Discovery walks one agendo folder, and this
// helper turns its paths into ones relative to that folder. Other tests cover how an item's file
// is picked inside its folder, how it is named for display, and which ids are collected. The id
// tests build FolderNode values by hand, since only folders marked as agendo folders are read.
std::vector<std::string> discovered(const fs::path& folder, std::size_t limit = items::listing_limit)
{
    std::vector<std::string> out;
    for (const fs::path& md : items::discover(folder, limit)) out.push_back(md.lexically_relative(folder).string());
    return out;
}

}  // namespace

TEST(ItemsDiscover, FindsFlatFilesAndItemFoldersButNotAssetsOrHiddenGroups)
{
    test::TempFolder repo;
    const fs::path plans = repo.path() / "plans";
    // The README.md directly in the agendo folder describes that folder and isn't an item, unlike
    // the one inside the FEAT folder.
    for (const char* file : {"README.md", "notes.md", "FEAT-x-y-1AB2-login/README.md", "images/a.md", "_old/b.md"})
        repo.put(fs::path("plans") / file, "x");
    EXPECT_EQ(discovered(plans), (std::vector<std::string>{"FEAT-x-y-1AB2-login/README.md", "notes.md"}));

    repo.put("plans/group/c.md", "x");
    // Neither link appears in the list below: linked files and linked folders met in the walk are
    // passed over, so the same item isn't listed twice.
    fs::create_symlink(plans / "notes.md", plans / "link.md");
    fs::create_directory_symlink(plans / "FEAT-x-y-1AB2-login", plans / "linked-folder");
    EXPECT_EQ(discovered(plans), (std::vector<std::string>{"FEAT-x-y-1AB2-login/README.md", "group/c.md", "notes.md"}));

    // An item file name taken by a link or a folder: the link counts when it
    // leads to a file, the folder gives way to the next name.
    fs::create_directories(plans / "linked-item");
    fs::create_symlink(plans / "notes.md", plans / "linked-item" / "README.md");
    fs::create_directories(plans / "folder-named-readme" / "README.md");
    repo.put("plans/folder-named-readme/index.md", "x");
    EXPECT_EQ(discovered(plans), (std::vector<std::string>{"FEAT-x-y-1AB2-login/README.md", "folder-named-readme/index.md",
                                                          "group/c.md", "linked-item/README.md", "notes.md"}));
}

TEST(ItemsDiscover, FileNamesAndFolderRules)
{
    test::TempFolder repo;
    const fs::path bugs = repo.path() / "bugs";
    // Of the names at the top level only Crash.MARKDOWN remains, which shows that the extension is
    // compared without regard to case. So are the reserved names, as claude.md and Template.md are
    // left out too.
    for (const char* file : {"AGENTS.md", "claude.md", "CHANGELOG.md", "index.md", "Template.md", ".hidden.md",
                             "notes.txt", "Crash.MARKDOWN", "assets/x.md", "Attachments/y.md", "node_modules/z.md",
                             ".git/w.md", "tool.app/v.md",
                             // grouping folders: a README.md inside one makes it an item, not a group
                             "g1/index.md", "g1/other.md", "g2/readme.md", "g2/h/deep.md"})
        repo.put(fs::path("bugs") / file, "x");
    // A grouping folder that is an agendo folder of its own is left to the scan.
    repo.put("bugs/features/one.md", "x");
    // The marker file alone makes this an agendo folder, whatever its name, while "features" above
    // is one by its name. Listing their files here as well would give them to two folders.
    repo.put("bugs/marked/.agendo.toml", "kind = \"tasks\"\n");
    repo.put("bugs/marked/two.md", "x");
    repo.put("bugs/tasks/README.md", "x");  // named like a kind, but it is an item folder

    // An item file claims its whole folder: g1/index.md hides g1/other.md, and g2/readme.md keeps
    // the walk from going down to g2/h/deep.md.
    EXPECT_EQ(discovered(bugs), (std::vector<std::string>{"Crash.MARKDOWN", "g1/index.md", "g2/readme.md",
                                                          "tasks/README.md"}));
    // Two levels of grouping folders below the agendo folder; top-level-only names count below it.
    for (const char* file : {"g3/CHANGELOG.md", "g3/h/deep.md", "g3/h/ITEM-x/README.md", "g3/h/i/too-deep.md",
                             "g3/h/i/BUG-x/README.md"})
        repo.put(fs::path("bugs") / file, "x");
    // g3 and g3/h are the two levels allowed. An item folder inside the second still counts, so
    // g3/h/ITEM-x is found, but g3/h/i would be a third level and both files below it are left
    // out. "ITEM-x" comes before "deep.md" because capitals sort first in byte order.
    EXPECT_EQ(discovered(bugs), (std::vector<std::string>{"Crash.MARKDOWN", "g1/index.md", "g2/readme.md",
                                                          "g3/CHANGELOG.md", "g3/h/ITEM-x/README.md", "g3/h/deep.md",
                                                          "tasks/README.md"}));
}

TEST(ItemsDiscover, LimitFollowsWalkOrderAndResultIsSortedByComponent)
{
    test::TempFolder repo;
    // The files are created out of order so that a sorted result can't come from the order of
    // creation.
    for (const char* file : {"a-c.md", "a/b.md", "z.md", "m.md"}) repo.put(fs::path("f") / file, "x");
    const fs::path folder = repo.path() / "f";
    // Component order puts the folder "a" before "a-c.md", though "-" sorts before "/".
    EXPECT_EQ(discovered(folder), (std::vector<std::string>{"a/b.md", "a-c.md", "m.md", "z.md"}));
    // Names in byte order: "a" < "a-c.md" < "m.md"; the limit stops the walk after two.
    EXPECT_EQ(discovered(folder, 2), (std::vector<std::string>{"a/b.md", "a-c.md"}));
    // A folder that doesn't exist and a path that is a file both give an empty list and no
    // exception.
    EXPECT_TRUE(discovered(repo.path() / "missing").empty());
    EXPECT_TRUE(discovered(folder / "z.md").empty());
}

TEST(ItemsDiscover, InvalidUtf8NamesKeepTheirBytes)
{
    test::TempFolder repo;
    // The byte E9 alone is no valid UTF-8. The path must keep it, or the file could not be opened
    // again; only the display name replaces it, with U+FFFD, which is EF BF BD in UTF-8.
    const std::string bad = "caf\xE9";
    repo.put(fs::path("f") / (bad + ".md"), "x");
    repo.put(fs::path("f") / (bad + "-item") / "README.md", "x");
    const auto found = items::discover(repo.path() / "f", items::listing_limit);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(fs::exists(found[0]) && fs::exists(found[1]));
    // The folder comes first because "-" (2D) sorts before "." (2E) at the point where the two
    // names differ.
    EXPECT_EQ(items::display_name(found[0]), "caf\xEF\xBF\xBD-item");
    EXPECT_EQ(items::display_name(found[1]), "caf\xEF\xBF\xBD.md");
}

TEST(ItemsFiles, ItemFileAndDisplayName)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "plans" / "FEAT-x-login";
    repo.put("plans/FEAT-x-login/index.md", "x");
    repo.put("plans/FEAT-x-login/notes.md", "x");
    // index.md is used only as long as there is no README.md; adding one below changes the answer
    // for the same folder.
    EXPECT_EQ(items::item_file_in(item), item / "index.md");
    repo.put("plans/FEAT-x-login/README.md", "x");
    EXPECT_EQ(items::item_file_in(item), item / "README.md");
    // A folder that bears the item file's name doesn't count as one, and with no other candidate
    // the result is empty.
    fs::create_directories(repo.path() / "plans" / "dir-only" / "README.md");
    EXPECT_EQ(items::item_file_in(repo.path() / "plans" / "dir-only"), std::nullopt);
    fs::create_directories(repo.path() / "plans" / "linked");
    fs::create_symlink(item / "notes.md", repo.path() / "plans" / "linked" / "readme.md");
    // The link's own path is returned, in its own spelling, not the path of the file it leads to.
    EXPECT_EQ(items::item_file_in(repo.path() / "plans" / "linked"), repo.path() / "plans" / "linked" / "readme.md");

    // Only the file that stands for the item takes the folder's name. The others keep their file
    // names, including index.md, which lost that role when README.md was added.
    EXPECT_EQ(items::display_name(item / "README.md"), "FEAT-x-login");
    EXPECT_EQ(items::display_name(item / "index.md"), "index.md");  // README.md comes first
    EXPECT_EQ(items::display_name(item / "notes.md"), "notes.md");

    const fs::path plans = repo.path() / "plans";
    EXPECT_TRUE(items::is_folder_item(item / "README.md", plans));
    // The same folder written with a trailing slash, or with "." inside as further down, must give
    // the same answer, so the paths can't be compared as plain text.
    EXPECT_TRUE(items::is_folder_item(item / "README.md", repo.path() / "plans/"));
    EXPECT_FALSE(items::is_folder_item(item / "notes.md", plans));
    repo.put("plans/README.md", "x");
    EXPECT_FALSE(items::is_folder_item(plans / "README.md", plans));
    EXPECT_FALSE(items::is_folder_item(plans / "README.md", repo.path() / "." / "plans"));
}

TEST(ItemsCollectIds, FrontMatterIdElseNameIdOnlyInAgendoFolders)
{
    test::TempFolder repo;
    // Ids are collected in normal form: the prefix and the last part in capitals, the words in
    // lower case. This makes the id equal to the one in z.md, so the duplicate can be seen.
    repo.put("plans/a.md", "---\nid: feat-brave-otter-7k2m\ncreated: 2024-01-02\n---\n");
    // An id that can't be read counts as none, and the file name is tried next: BUG-7 is padded to
    // four digits and becomes BUG-0007.
    repo.put("plans/BUG-7-crash.md", "---\nid: not an id\n---\n");
    repo.put("plans/FEAT-0003-login/README.md", "# Login\n");
    repo.put("plans/none.md", "# No id\n");
    repo.put("plans/z.md", "---\nid: FEAT-brave-otter-7K2M\n---\n");  // duplicates stay
    repo.put("docs/TASK-0001.md", "---\nid: TASK-0001\n---\n");

    FolderNode plans;
    plans.rel_path = "plans";
    plans.is_agendo = true;
    FolderNode docs;
    docs.rel_path = "docs";
    const auto ids = items::collect_ids(repo.path(), {plans, docs});

    const fs::path folder = repo.path() / "plans";
    // The list is sorted by id and then by path, so the two equal ids stand next to each other,
    // a.md before z.md. none.md has no id in either place and is absent, as is docs, which isn't
    // marked as an agendo folder.
    EXPECT_EQ(ids, (std::vector<items::CollectedId>{
                       {"BUG-0007", folder / "BUG-7-crash.md", std::nullopt},
                       {"FEAT-0003", folder / "FEAT-0003-login" / "README.md", std::nullopt},
                       {"FEAT-brave-otter-7K2M", folder / "a.md", "2024-01-02"},
                       {"FEAT-brave-otter-7K2M", folder / "z.md", std::nullopt},
                   }));
}

TEST(ItemsCollectIds, ReadsOnlyTheFirst16KiB)
{
    test::TempFolder repo;
    // The filler is one long YAML comment, so the block is valid and only its length matters: the
    // id line starts after the prefix that is read. The file name holds no id to fall back on.
    repo.put("plans/late.md", "---\n" + std::string(items::id_prefix_bytes, '#') + "\nid: FEAT-0009\n---\n");
    FolderNode plans;
    plans.rel_path = "plans";
    plans.is_agendo = true;
    EXPECT_TRUE(items::collect_ids(repo.path(), {plans}).empty());
}
