/*
 * Checks the folder walk on trees built in temporary folders, with git itself as the oracle for
 * ignore rules. The helpers turn both the walk's entries and git's NUL-separated output into sets
 * of repo-relative paths, so order doesn't matter and the two compare directly. The remaining
 * tests spell out the expected sets for include patterns, symlinks, `.ignore` files and a visitor
 * that stops early.
 */
#include "ai/files/walker.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace agendo::ai {
namespace {

using test::TempFolder;

// Returns what the command prints. Appending by byte count keeps the NULs that split_nul looks
// for.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

// Expects a NUL after each name, the last one included, as git writes with `-z` and as the test
// below builds its own list.
std::set<std::string> split_nul(const std::string& text)
{
    std::set<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        out.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Repo-relative paths of what the walk reports: files only, or everything.
std::set<std::string> walked(const fs::path& root, const fs::path& folder, bool files_only,
                             std::optional<std::size_t> depth = std::nullopt, const IgnorePattern* include = nullptr)
{
    std::set<std::string> out;
    walk({root, folder, depth, include}, [&](const WalkEntry& entry) {
        // Paths stay relative to the repo root even when the walk starts in a subfolder, which is
        // how git's output is compared. Folders get a trailing slash to tell them from files.
        if (!files_only || !entry.is_dir) out.insert(entry.path.lexically_relative(root).string() + (entry.is_dir ? "/" : ""));
        return true;
    });
    return out;
}

// The arguments reach the shell as they are, so a caller can add a redirection.
std::string git(const fs::path& root, const std::string& args)
{
    // The user's own settings and global ignore file stay out of the oracle.
    return run("cd '" + root.string() + "' && GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git " + args);
}

// Pairs most rules with a file they catch and a near miss. `/only-root.txt` drops the root file
// but not `sub/only-root.txt`; `build/` drops both build folders but not `build.txt`; the escaped
// blank drops `space ` and leaves `space`.
void put_ignore_tree(const TempFolder& repo)
{
    repo.put(".gitignore",
             "# comment\n*.log\n!keep.log\nbuild/\n/only-root.txt\ndocs/**/draft.md\n**/cache\nspace\\ \nodd[0-9].txt\n"
             "\\#hash.txt\nnested/deep/\n");
    repo.put("a.log", "");
    repo.put("keep.log", "");
    repo.put("only-root.txt", "");
    repo.put("sub/only-root.txt", "");
    repo.put("build/out.o", "");
    repo.put("sub/build/out.o", "");
    repo.put("build.txt", "");
    repo.put("docs/draft.md", "");
    repo.put("docs/x/y/draft.md", "");
    repo.put("docs/final.md", "");
    repo.put("src/cache/blob", "");
    repo.put("cache/blob", "");
    repo.put("space ", "");
    repo.put("space", "");
    repo.put("odd1.txt", "");
    repo.put("oddx.txt", "");
    repo.put("#hash.txt", "");
    // A nested file overrules its parents: `!a.log` brings back `sub/a.log` although the root
    // drops `*.log`. The leading slash in `/local.md` ties it to `sub`, so `sub/x/local.md` stays.
    repo.put("sub/.gitignore", "!a.log\n*.tmp\n/local.md\n!/nested/deep/\n");
    repo.put("sub/a.log", "");
    repo.put("sub/b.tmp", "");
    repo.put("sub/local.md", "");
    repo.put("sub/x/local.md", "");
    repo.put("sub/nested/deep/f.txt", "");
    repo.put("nested/deep/f.txt", "");
    // One level further down, this overrules `*.tmp` from `sub`: `sub/x/b.tmp` is listed while
    // `sub/b.tmp` isn't.
    repo.put("sub/x/.gitignore", "!b.tmp\n");
    repo.put("sub/x/b.tmp", "");
    repo.put("excluded.dat", "");
    repo.put("dir_only/file", "");
    repo.put("plain/dir_only", "");
    // Applies below `sub2` and to folders: `sub2/dir_only/file` goes, but the plain file
    // `sub2/plain/dir_only` and the top-level `dir_only/file` stay.
    repo.put("sub2/.gitignore", "dir_only/\n");
    repo.put("sub2/dir_only/file", "");
    repo.put("sub2/plain/dir_only", "");
}

TEST(Walker, AgreesWithGitOnNestedIgnoreFiles)
{
    const TempFolder repo;
    ASSERT_EQ(std::system(("git init -q '" + repo.path().string() + "'").c_str()), 0);
    put_ignore_tree(repo);
    repo.put(".git/info/exclude", "excluded.dat\n");

    // Nothing is ever added to the index, so `--others` covers each file that isn't ignored.
    const std::set<std::string> git_files = split_nul(git(repo.path(), "ls-files -z --others --exclude-standard"));
    EXPECT_EQ(walked(repo.path(), repo.path(), true), git_files);

    // Every file that git's check-ignore calls ignored is one the walk left out, and the reverse.
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(repo.path())) {
        const std::string rel = fs::relative(entry.path(), repo.path()).string();
        if (entry.is_regular_file() && !rel.starts_with(".git/")) all += rel + '\0';
    }
    // The list lies inside `.git`, so it adds no file to the tree under test.
    const fs::path paths = repo.path() / ".git" / "paths";
    // The temporary stream closes at the end of the statement, so the list is on disk before git
    // reads it.
    std::ofstream(paths, std::ios::binary) << all;
    const std::set<std::string> git_ignored =
        split_nul(git(repo.path(), "check-ignore -z --stdin < '" + paths.string() + "'"));
    // A set's count is 0 or 1, so unequal counts mean the file is in exactly one of the two sets.
    // As git_files already equals the walk, this ties the walk to check-ignore as well.
    for (const std::string& rel : split_nul(all)) EXPECT_NE(git_ignored.count(rel), git_files.count(rel)) << rel;
}

TEST(Walker, AgreesWithGitFromASubfolderAndListsOneLevel)
{
    const TempFolder repo;
    ASSERT_EQ(std::system(("git init -q '" + repo.path().string() + "'").c_str()), 0);
    put_ignore_tree(repo);
    std::set<std::string> git_sub;
    for (const std::string& rel : split_nul(git(repo.path(), "ls-files -z --others --exclude-standard")))
        if (rel.starts_with("sub/")) git_sub.insert(rel);
    // Starting in `sub` must still apply the root's rules: `sub/build/out.o` is dropped by
    // `build/` from the root file.
    EXPECT_EQ(walked(repo.path(), repo.path() / "sub", true), git_sub);

    // At depth 1 `sub/nested/` and `sub/x/` are reported but not entered.
    EXPECT_EQ(walked(repo.path(), repo.path() / "sub", false, 1),
              (std::set<std::string>{"sub/.gitignore", "sub/a.log", "sub/nested/", "sub/only-root.txt", "sub/x/"}));
}

TEST(Walker, IncludePatternIsRootedAtTheWalkedFolder)
{
    const TempFolder repo;
    repo.put("a.md", "");
    repo.put("docs/b.md", "");
    repo.put("docs/c.txt", "");
    repo.put("docs/inner/d.md", "");
    repo.put("docs/.gitignore", "d.md\n");
    // Without a slash the pattern matches at any depth. It can't bring back an ignored file:
    // `docs/inner/d.md` fits it but stays out through `docs/.gitignore`.
    const IgnorePattern any_md("*.md");
    EXPECT_EQ(walked(repo.path(), repo.path(), true, std::nullopt, &any_md),
              (std::set<std::string>{"a.md", "docs/b.md"}));
    // With a slash the pattern is tied to the walked folder, here `docs`, not to the repo root.
    const IgnorePattern anchored("inner/*.md");
    repo.put("docs/inner/e.md", "");
    EXPECT_EQ(walked(repo.path(), repo.path() / "docs", true, std::nullopt, &anchored),
              (std::set<std::string>{"docs/inner/e.md"}));
}

TEST(Walker, NeverLeavesTheRepoThroughLinksAndSurvivesLoops)
{
    const TempFolder outside;
    outside.put("secret/key.txt", "");
    outside.put("secret.txt", "");
    const TempFolder repo;
    repo.put("real/file.txt", "");
    const fs::path root = repo.path();
    fs::create_directory_symlink(outside.path() / "secret", root / "out_dir");
    fs::create_symlink(outside.path() / "secret.txt", root / "out_file");
    fs::create_symlink("../..", root / "real" / "up");                  // leaves through a relative link
    fs::create_directory_symlink(root, root / "real" / "loop_to_root");  // an ancestor
    fs::create_symlink("loop_b", root / "loop_a");
    fs::create_symlink("loop_a", root / "loop_b");
    fs::create_symlink("real/file.txt", root / "in_file");
    fs::create_directory_symlink(root / "real", root / "in_dir");
    fs::create_symlink("missing", root / "dangling");

    // Links that stay inside the repo are reported, but linked folders aren't entered: `in_dir/`
    // appears without `in_dir/file.txt`, which also ends the loop to the root. Links that lead
    // out, dangle or point at each other are left out.
    EXPECT_EQ(walked(root, root, false),
              (std::set<std::string>{"in_dir/", "in_file", "real/", "real/file.txt", "real/loop_to_root/"}));
}

// .ignore files count too, outside git as well, and overrule the same folder's .gitignore.
TEST(Walker, DotIgnoreOverrulesGitignore)
{
    const TempFolder repo;
    repo.put(".gitignore", "*.md\n");
    repo.put(".ignore", "!keep.md\nsecret/\n");
    repo.put("keep.md", "");
    repo.put("drop.md", "");
    repo.put("secret/a.txt", "");
    repo.put(".git/HEAD", "");
    // `.git` is left out with no rule naming it, while the two ignore files are themselves
    // reported.
    EXPECT_EQ(walked(repo.path(), repo.path(), false), (std::set<std::string>{".gitignore", ".ignore", "keep.md"}));
}

TEST(Walker, VisitorEndsTheWalk)
{
    const TempFolder repo;
    for (int i = 0; i < 10; ++i) repo.put("f" + std::to_string(i), "");
    int seen = 0;
    // The third call returns false, and no further entry may arrive.
    walk({repo.path(), repo.path()}, [&](const WalkEntry&) { return ++seen < 3; });
    EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace agendo::ai
