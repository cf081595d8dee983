/*
 * Checks how a path is split into a repo root and the path below it. The tests use real folders on
 * disk, one a repo and one plain, and compare the root, the relative path and whether the path is
 * a folder.
 */
#include "shell_fixtures.h"
#include "shell/repo_root.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(RepoRoot, TheNearestGitFolderAboveElseTheFolderItself)
{
    TestRepo repo;
    TempFolder outside{"plain"};
    outside.put("loose.md", "# Loose\n");
    const QString plain = qPath(outside.path());
    struct Case {
        QString path;
        QString root;
        // Empty when the path is the root itself.
        QString relPath;
        bool isDirectory;
    };
    // Dot-dot steps are worked out, so "notes/../spec.md" becomes "spec.md". In the plain folder a
    // file's own folder serves as the root.
    const Case cases[] = {
        {repo.root(), repo.root(), "", true},
        {repo.file("notes"), repo.root(), "notes", true},
        {repo.file("notes/idea.md"), repo.root(), "notes/idea.md", false},
        {repo.file("notes/../spec.md"), repo.root(), "spec.md", false},
        {plain, plain, "", true},
        {plain + "/loose.md", plain, "loose.md", false},
    };
    for (const Case& c : cases) {
        const std::optional<RepoTarget> target = repoTargetFor(c.path);
        ASSERT_TRUE(target) << c.path.toStdString();
        EXPECT_EQ(target->root, c.root) << c.path.toStdString();
        EXPECT_EQ(target->relPath, c.relPath) << c.path.toStdString();
        EXPECT_EQ(target->isDirectory, c.isDirectory) << c.path.toStdString();
    }
    // A path that doesn't exist has no target, even inside a repo.
    EXPECT_FALSE(repoTargetFor(repo.file("missing.md")));
}

TEST(RepoRoot, ALinkedSpellingIsKeptForTheCoreToResolve)
{
    TestRepo repo;
    TempFolder links{"links"};
    std::filesystem::create_directory_symlink(repo.folder.path(), links.path() / "repo");
    const std::optional<RepoTarget> target = repoTargetFor(qPath(links.path() / "repo" / "notes" / "idea.md"));
    ASSERT_TRUE(target);
    // The root still runs through the link instead of naming the real folder, so callers can't
    // compare roots as text to find an open repo.
    EXPECT_EQ(target->root, qPath(links.path() / "repo"));
    EXPECT_EQ(target->relPath, "notes/idea.md");
}

}  // namespace
}  // namespace agendo::ui::test
