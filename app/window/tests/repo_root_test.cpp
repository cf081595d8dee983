/*
 * Checks how a path leads to a repository root, which file names count as Markdown, and how a
 * root, a shown document and a home folder make up a window's title and subtitle. The root tests
 * build real temporary folders, since the answer depends on what is on disk, while the name and
 * title tests work on strings alone. Each test makes its own data, so they can run in any order.
 */
#include "shell_fixtures.h"
#include "window/repo_root.h"
#include "window/window_title.h"

#include <QDir>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(RepoRoot, TheNearestGitFolderAboveElseTheFolderItself)
{
    TestRepo repo;
    // The plain cases hold only while no folder above this one is a git folder.
    TempFolder outside{"plain"};
    outside.put("loose.md", "# Loose\n");
    const QString plain = qPath(outside.path());
    struct Case {
        QString path;
        QString root;
        bool isDirectory;
    };
    const Case cases[] = {
        {repo.root(), repo.root(), true},
        {repo.file("notes"), repo.root(), true},
        {repo.file("notes/idea.md"), repo.root(), false},
        {repo.file("notes/../spec.md"), repo.root(), false},
        {plain, plain, true},
        {plain + "/loose.md", plain, false},
    };
    for (const Case& c : cases) {
        const std::optional<RepoTarget> target = repoTargetFor(c.path);
        ASSERT_TRUE(target) << c.path.toStdString();
        EXPECT_EQ(target->root, c.root) << c.path.toStdString();
        EXPECT_EQ(target->isDirectory, c.isDirectory) << c.path.toStdString();
    }
    // Being below a git folder isn't enough: a path to a file that doesn't exist gives no target.
    EXPECT_FALSE(repoTargetFor(repo.file("missing.md")));
}

TEST(RepoRoot, ALinkedSpellingGivesTheCanonicalRoot)
{
    TestRepo repo;
    TempFolder links{"links"};
    // The link lies outside the repository, so walking up the path as spelled would end at
    // `links/repo`. Only resolving the link gives the expected root.
    std::filesystem::create_directory_symlink(repo.folder.path(), links.path() / "repo");
    EXPECT_EQ(repoTargetFor(qPath(links.path() / "repo" / "notes"))->root, repo.root());
}

TEST(RepoRoot, MarkdownExtensionsInAnyCase)
{
    for (const char* name : {"a.md", "a.MD", "a.Markdown", "dir/b.markdown"}) EXPECT_TRUE(isMarkdownFile(name)) << name;
    // Only the last extension counts, so `a.md.bak` fails, and a bare `md` has none.
    for (const char* name : {"a.txt", "a.mdx", "md", "a.md.bak"}) EXPECT_FALSE(isMarkdownFile(name)) << name;
}

TEST(WindowTitle, TitleAndSubtitleTable)
{
    // Made-up folders: only their prefixes matter, nothing is read.
    const QString home = QDir::tempPath() + "/someone";
    const QString elsewhere = QDir::tempPath() + "/elsewhere/demo";
    struct Case {
        QString root;
        std::optional<ShownDocument> document;
        WindowTitle expected;
    };
    // The third root, `someoneex/demo`, begins with the same letters as the home folder `someone`
    // but isn't inside it, so it stays whole instead of getting a `~`. With a document, the root
    // shrinks to its last folder name, and the flag adds "Edited" to the title.
    const Case cases[] = {
        {home + "/projects/demo", std::nullopt, {"demo", "~/projects/demo"}},
        {elsewhere, std::nullopt, {"demo", elsewhere}},
        {home + "ex/demo", std::nullopt, {"demo", home + "ex/demo"}},
        {home + "/demo", ShownDocument{"FEAT-0001 Search", "features/FEAT-0001.md", false},
         {"FEAT-0001 Search", "demo \u2014 features/FEAT-0001.md"}},
        {home + "/demo", ShownDocument{"Spec", "spec.md", true}, {"Spec \u2014 Edited", "demo \u2014 spec.md"}},
    };
    for (const Case& c : cases) {
        const WindowTitle title = windowTitle(c.root, c.document, home);
        EXPECT_EQ(title.title, c.expected.title);
        EXPECT_EQ(title.subtitle, c.expected.subtitle);
    }
}

}  // namespace
}  // namespace agendo::ui::test
