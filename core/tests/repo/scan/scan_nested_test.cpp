// Which subfolders of an agendo folder are agendo folders of their own.
#include "repo/scan/scan.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

TEST(ScanNested, MarkerOrKindNameWithDocumentsAndNoReadme)
{
    test::TempFolder repo;
    const auto nested = [&](std::string_view folder) { return scan::is_nested_agendo_dir(repo.path() / folder); };

    repo.put("bugs/one.md", "x");
    EXPECT_TRUE(nested("bugs"));
    fs::create_directories(repo.path() / "Bug Reports");
    EXPECT_TRUE(nested("Bug Reports"));  // empty: looks like documents
    repo.put("tasks/.hidden.py", "x");
    EXPECT_TRUE(nested("tasks"));  // only hidden entries
    repo.put("features/shot.png", "x");
    EXPECT_FALSE(nested("features"));  // no Markdown
    repo.put("todo/deep/er/x.md", "x");
    EXPECT_TRUE(nested("todo"));  // Markdown two levels down
    repo.put("ideas/a/b/c/x.md", "x");
    EXPECT_FALSE(nested("ideas"));  // three levels is too deep
    repo.put("issues/x.md", "x");
    repo.put("issues/tool.py", "x");
    EXPECT_FALSE(nested("issues"));  // holds code
    repo.put("specs/README.md", "x");
    repo.put("specs/x.md", "x");
    EXPECT_FALSE(nested("specs"));  // an item folder
    repo.put("specs2/node_modules/x.md", "x");
    EXPECT_FALSE(nested("specs2"));  // not a kind name
    repo.put("roadmap/node_modules/x.md", "x");
    EXPECT_FALSE(nested("roadmap"));  // ignored folders aren't searched
    repo.put("anything/.agendo.toml", "kind = \"nonsense\"\n");
    repo.put("anything/README.md", "x");
    EXPECT_TRUE(nested("anything"));  // a marker decides, whatever it says
    repo.put(std::string("bugs\xFF") + "/x.md", "x");
    EXPECT_FALSE(nested(std::string("bugs\xFF")));  // an invalid name reads as empty
}
