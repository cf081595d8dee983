// Confining the model's paths to the repo, and telling editable files from the rest.
#include "ai/review/editable_paths.h"

#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

// Works on real folders and symlinks, because whether a path stays inside the repo depends on
// where its links lead, not just on its spelling.
TEST(EditablePaths, ResolveInRepo)
{
    test::TempFolder repo;
    test::TempFolder elsewhere;
    const fs::path& root = repo.path();
    repo.put("a/b.md", "x\n");
    // Three links for three outcomes: `out` leaves the repo, `in` leads to another folder inside
    // it, and `dangling.md` has a target that doesn't exist.
    fs::create_directory_symlink(elsewhere.path(), root / "out");
    fs::create_directory_symlink(root / "a", root / "in");
    fs::create_symlink(root / "nowhere", root / "dangling.md");

    // An empty path and the spellings of the current folder all name the repo root.
    EXPECT_EQ(staging::resolve_in_repo(root, ""), root);
    EXPECT_EQ(staging::resolve_in_repo(root, "."), root);
    EXPECT_EQ(staging::resolve_in_repo(root, "./"), root);
    // Surrounding white space is trimmed and backslashes become slashes before the path is
    // resolved.
    EXPECT_EQ(staging::resolve_in_repo(root, " ./a\\b.md\n"), root / "a/b.md");
    EXPECT_EQ(staging::resolve_in_repo(root, "././a/./b.md"), root / "a/b.md");
    // Neither the file nor its parent folders have to exist, so a path for a new file can be
    // resolved too.
    EXPECT_EQ(staging::resolve_in_repo(root, "notes/deeper/new.md"), root / "notes/deeper/new.md");
    // The result is the link's target, so a file reached through `in` gets the same path as when
    // it is named directly.
    EXPECT_EQ(staging::resolve_in_repo(root, "in/b.md"), root / "a/b.md");
    // The existing part is resolved through the link and the missing rest is appended to it.
    EXPECT_EQ(staging::resolve_in_repo(root, "in/new/c.md"), root / "a/new/c.md");

    // Climbing out is refused even after a step into a real folder: `a/../../x` goes down one
    // level and up two. A leading backslash makes the path absolute once converted, and the
    // message shows the converted form. Links are refused both as the path itself and as a parent
    // of a missing file.
    test::expect_refusals({
        {[&] { staging::resolve_in_repo(root, "../x"); }, AgendoError::Kind::Invalid,
         "“../x” is outside the repo. Use a path relative to the repo root."},
        {[&] { staging::resolve_in_repo(root, "a/../../x"); }, AgendoError::Kind::Invalid,
         "“a/../../x” is outside the repo. Use a path relative to the repo root."},
        {[&] { staging::resolve_in_repo(root, "\\etc\\passwd"); }, AgendoError::Kind::Invalid,
         "“/etc/passwd” is outside the repo. Use a path relative to the repo root."},
        {[&] { staging::resolve_in_repo(root, "out/x.md"); }, AgendoError::Kind::Invalid,
         "“out/x.md” leads outside the repo (through a symlink)."},
        {[&] { staging::resolve_in_repo(root, "out"); }, AgendoError::Kind::Invalid,
         "“out” leads outside the repo (through a symlink)."},
    });
    // A link to nowhere can't be canonicalised, so nothing is written through it.
    EXPECT_EQ(test::caught([&] { staging::resolve_in_repo(root, "dangling.md"); }).kind(), AgendoError::Kind::Io);
}

// Checks which repo files may be changed. The test itself writes only README.md, so a path such as
// `.plans/features/FEAT-y.md` is judged without the test creating it.
TEST(EditablePaths, CheckEditable)
{
    test::TempFolder folder;
    folder.put("README.md", "# Tool\n");
    AgendoRepo::open(folder.path().string())->set_up();
    const fs::path& root = folder.path();

    struct Case {
        const char* path;
        std::optional<std::string> refusal;
    };
    // The reason given shows which rule wins: `.agendo.toml` is reported as maintained by the app,
    // not as lacking a Markdown ending. Names match in any case, as `Claude.MD` and `Spec.md`
    // show. A README.md directly in `features` isn't an item, but inside `FEAT-x` it is.
    // `.plans-old` shows that the folder has to match by its whole name, not by its beginning.
    const std::vector<Case> cases = {
        {".plans/features/AGENTS.md", ".plans/features/AGENTS.md is maintained by the app and can't be edited."},
        {"docs/Claude.MD", "docs/Claude.MD is maintained by the app and can't be edited."},
        {".plans/bugs/.agendo.toml", ".plans/bugs/.agendo.toml is maintained by the app and can't be edited."},
        {".plans/features/FEAT-x/attachments/a.md",
         ".plans/features/FEAT-x/attachments/a.md is an attachment; attachments can't be edited."},
        {"spec-assets/notes.md", "spec-assets/notes.md is an attachment; attachments can't be edited."},
        {"notes.txt", "notes.txt isn't a Markdown file. Only items and spec.md files can be changed."},
        {".plans/features/README.md", ".plans/features/README.md isn't an item."},
        {".plans/tasks/_Template.md", ".plans/tasks/_Template.md isn't an item."},
        {".plans/features/FEAT-x/README.md", std::nullopt},
        {".plans/features/FEAT-y.md", std::nullopt},
        {".plans/bugs/BUG-z.markdown", std::nullopt},
        {"docs/guide.md",
         "docs/guide.md isn't an item or a spec.md. Only items in agendo folders and spec.md files can be changed."},
        {"spec.md", std::nullopt},
        {"docs/Spec.md", std::nullopt},
        {".plans-old/FEAT-y.md",
         ".plans-old/FEAT-y.md isn't an item or a spec.md. Only items in agendo folders and spec.md files can be "
         "changed."},
    };
    for (const Case& c : cases) {
        // The path goes in absolute and comes back relative to the root with its letter case kept,
        // also when the edit is refused.
        const staging::EditCheck check = staging::check_editable(root, root / c.path);
        EXPECT_EQ(check.rel, c.path);
        EXPECT_EQ(check.refusal, c.refusal) << c.path;
    }
}
