// A Linux file name is any bytes. A repo holding names that are not UTF-8 must
// still scan and list: such files and folders are left out of the tree and the
// lists (they have no repo path the application could hand back), and the
// files themselves are left as they are.
#include "agendo_core_wrappers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace agendo::ui;
namespace fs = std::filesystem;

TEST(Latin1Names, StayOutOfTreeAndListsAndRemainOnDisk)
{
    const agendo::test::TempFolder temp;
    const std::string cafe = "caf\xE9";  // "café" in Latin-1
    temp.put(fs::path(".plans/bugs") / (cafe + ".md"), "---\nid: BUG-1\ntype: bug\ntitle: Cafe crash\n---\n");
    temp.put(".plans/bugs/BUG-1-again.md", "---\nid: BUG-1\ntype: bug\ntitle: Café again\n---\n");
    temp.put(".plans/bugs/BUG-2-plain.md", "---\nid: BUG-2\ntype: bug\ntitle: Plain\n---\n");
    temp.put(fs::path(".plans") / (cafe + " notes") / "todo.md", "# Note\n");
    temp.put(fs::path(cafe + " app") / "spec.md", "# Spec\n");

    const auto repo = AgendoRepo::open(QString::fromStdString(temp.path().string()));
    QStringList folders;
    for (const FolderNode& folder : repo->scan().folders) folders << folder.relPath;
    EXPECT_EQ(folders, (QStringList{".plans", ".plans/bugs"}));
    EXPECT_TRUE(repo->specFiles().isEmpty());

    QStringList listed;
    for (const ItemSummary& item : repo->listItems(".plans/bugs")) listed << item.mdPath + " | " + item.title;
    const QStringList expected{QString::fromUtf8(".plans/bugs/BUG-1-again.md | Café again"),
                               ".plans/bugs/BUG-2-plain.md | Plain"};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(repo->allItems(ItemFilter::all).size(), 2);
    ASSERT_TRUE(repo->findItem("BUG-2").has_value());
    EXPECT_EQ(repo->findItem("BUG-2")->title, "Plain");
    EXPECT_TRUE(repo->duplicateIds().isEmpty());

    // Nothing on disk was renamed or rewritten.
    EXPECT_TRUE(fs::exists(temp.path() / ".plans/bugs" / (cafe + ".md")));
    EXPECT_TRUE(fs::exists(temp.path() / ".plans" / (cafe + " notes") / "todo.md"));
}
