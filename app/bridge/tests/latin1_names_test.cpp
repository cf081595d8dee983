// A Linux file name is any bytes. A repo holding names that are not UTF-8 must
// still scan and list: such names reach the application with U+FFFD in place
// of the broken bytes, and the files themselves are left as they are.
#include "agendo_core_wrappers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace agendo::ui;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(Latin1Names, NeitherScanNorListingsStop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = QDir(dir.path()).canonicalPath().toStdString();
    // QTemporaryDir can't remove what it can't name.
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(&root, [](const fs::path* path) {
        fs::remove_all(*path);
    });
    const std::string cafe = "caf\xE9";  // "café" in Latin-1
    writeFile(root / ".plans" / "bugs" / (cafe + ".md"), "---\nid: BUG-1\ntype: bug\ntitle: Cafe crash\n---\n");
    writeFile(root / ".plans" / "bugs" / "BUG-1-again.md", "---\nid: BUG-1\ntype: bug\ntitle: Caf\xE9 again\n---\n");
    writeFile(root / ".plans" / "bugs" / "BUG-2-plain.md", "---\nid: BUG-2\ntype: bug\ntitle: Plain\n---\n");
    writeFile(root / ".plans" / (cafe + " notes") / "todo.md", "# Note\n");
    writeFile(root / (cafe + " app") / "spec.md", "# Spec\n");

    const auto repo = AgendoRepo::open(QString::fromStdString(root.string()));
    const RepoScan scan = repo->scan();
    EXPECT_FALSE(scan.folders.isEmpty());
    const QList<ItemSummary> items = repo->allItems(ItemFilter::all);
    EXPECT_FALSE(items.isEmpty());
    EXPECT_TRUE(repo->findItem("BUG-2").has_value());
    EXPECT_FALSE(repo->listItems(".plans/bugs").isEmpty());
    repo->duplicateIds();
    repo->specFiles();

    // Nothing on disk was renamed or rewritten.
    EXPECT_TRUE(fs::exists(root / ".plans" / "bugs" / (cafe + ".md")));
}
