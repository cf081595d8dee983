/*
 * Checks opening a repo, reading and writing by repo-relative path, and finding the root from a
 * path inside, all on real temporary folders. Opening settles the root path first, with links
 * resolved, and the later calls build absolute paths on it. Failures arrive as AgendoError, whose
 * kind and message are both checked, since callers can tell cases apart by them.
 */
#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

using namespace agendo;
using agendo::test::caught;
using agendo::test::slurp;
using agendo::test::TempFolder;
namespace fs = std::filesystem;

TEST(AgendoRepoOpen, RefusesWhatIsNoFolder)
{
    const TempFolder temp;
    const std::string file = temp.put("file.md", "x").string();
    const std::string missing = (temp.path() / "missing").string();
    // The empty string is refused like the others, so its message is just “ isn't a folder.” after
    // nothing.
    for (const std::string& root : {file, missing, std::string()}) {
        const AgendoError error = caught([&] { AgendoRepo::open(root); });
        EXPECT_EQ(error.kind(), AgendoError::Kind::NotFound);
        EXPECT_EQ(error.msg(), root + " isn't a folder.");
    }
}

TEST(AgendoRepoOpen, ResolvesLinksInTheRoot)
{
    const TempFolder temp;
    fs::create_directories(temp.path() / "real" / "repo");
    fs::create_directory_symlink(temp.path() / "real", temp.path() / "link");
    const auto repo = AgendoRepo::open((temp.path() / "link" / "." / "repo").string());
    EXPECT_EQ(repo->root(), (temp.path() / "real" / "repo").string());
    EXPECT_FALSE(repo->is_git_repo());

    // The byte FF is never valid in UTF-8. The folder still opens under its real name, while
    // root() gives the text with that byte replaced by U+FFFD, the bytes EF BF BD.
    fs::create_directory(temp.path() / "odd\xFF");
    EXPECT_EQ(AgendoRepo::open((temp.path() / "odd\xFF").string())->root(), (temp.path() / "odd\xEF\xBF\xBD").string());
}

TEST(AgendoRepo, ReadsAndWritesRepoRelativePaths)
{
    // The repo lies in a folder of the test's own, so a file written above it is seen.
    const TempFolder scratch;
    const fs::path root = scratch.path() / "repo";
    fs::create_directory(root);
    const auto repo = AgendoRepo::open(root.string());
    EXPECT_EQ(repo->absolute("./a//b.md"), (root / "a" / "b.md").string());

    // Neither plans nor features exists yet, so write_text has to make the parent folders.
    repo->write_text("plans/features/x.md", "# X\n");
    EXPECT_EQ(slurp(root / "plans/features/x.md"), "# X\n");
    EXPECT_EQ(repo->read_text("plans/features/x.md"), "# X\n");

    // C3 opens a two-byte UTF-8 sequence and “(” can't continue it. Such a file fails with the
    // same kind as a missing one.
    scratch.put("repo/bad.md", "\xC3(");
    for (const char* unreadable : {"bad.md", "missing.md"}) {
        const AgendoError error = caught([&] { repo->read_text(unreadable); });
        EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
        EXPECT_TRUE(error.msg().starts_with((root / unreadable).string() + ": ")) << error.msg();
    }

    const AgendoError escape = caught([&] { repo->write_text("../x.md", "x"); });
    EXPECT_EQ(escape.kind(), AgendoError::Kind::Invalid);
    EXPECT_EQ(escape.msg(), "\xE2\x80\x9C../x.md\xE2\x80\x9D isn't a path inside the repo");
    EXPECT_FALSE(fs::exists(scratch.path() / "x.md"));
    // A leading slash is refused here, unlike in create_spec, which takes “/backend/” as a folder
    // of the repo.
    EXPECT_EQ(caught([&] { repo->absolute("/etc/passwd"); }).kind(), AgendoError::Kind::Invalid);
}

TEST(FindRepoRoot, NearestFolderWithGitEntry)
{
    const TempFolder temp;
    const fs::path repo = temp.path() / "repo";
    temp.put("repo/.git", "gitdir: elsewhere\n");  // a linked work tree has a .git file
    fs::create_directories(repo / "a" / "b");
    fs::create_directories(temp.path() / "plain" / "x");

    EXPECT_EQ(find_repo_root((repo / "a" / "b").string()), repo.string());
    EXPECT_EQ(find_repo_root((repo / "a" / "b" / "not-there.md").string()), repo.string());
    EXPECT_EQ(find_repo_root(repo.string()), repo.string());
    // Holds only while no folder above the temporary one has a .git entry.
    EXPECT_EQ(find_repo_root((temp.path() / "plain" / "x").string()), std::nullopt);
    EXPECT_TRUE(AgendoRepo::open(repo.string())->is_git_repo());

    fs::create_directory(repo / "a" / ".git");  // a nested repo wins
    EXPECT_EQ(find_repo_root((repo / "a" / "b").string()), (repo / "a").string());
}
