/*
 * Checks how paths become repo-relative text, how relative paths are joined to the root, and how a
 * path is kept from leaving the repo. `rel` and `resolve` are tried on made-up roots, while
 * `resolve_inside` gets a real folder tree with symlinks in a temporary folder. Refusals go
 * through one helper that checks the error kind and returns the message for an exact comparison.
 */
#include "fixtures.h"
#include "base/paths.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Expects the call to throw. A wrong kind is a non-fatal failure, so the message is still returned
// and compared.
std::string refusal(auto call)
{
    const AgendoError error = test::caught(call);
    EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
    return error.msg();
}

}  // namespace

TEST(Rel, Table)
{
    // A path outside the root isn't an error for `rel`: it comes back whole, less its leading
    // slash.
    struct Case { fs::path root, path; std::string expected; };
    const Case cases[] = {
        {"/r", "/r/a/b.md", "a/b.md"},
        {"/r/", "/r/a/b.md", "a/b.md"},
        {"/r", "/r", ""},
        {"/r", "/rx/a.md", "rx/a.md"},                    // whole components only
        {"/r", "/elsewhere/x", "elsewhere/x"},
        {"/r", "/r/./a//b/", "a/b"},
        {"/r", "/r/\xFF/a.md", "\xFF/a.md"},             // names that aren't UTF-8 keep their bytes
    };
    for (const auto& c : cases) EXPECT_EQ(util::rel(c.root, c.path), c.expected) << c.path;
}

TEST(Resolve, JoinsRelativePathsAndRefusesEscapes)
{
    const fs::path root = "/repo";
    EXPECT_EQ(util::resolve(root, "./a//b/"), root / "a" / "b");
    EXPECT_EQ(util::resolve(root, ""), root);
    EXPECT_EQ(util::resolve(root, "..."), root / "...");
    // `..` is refused wherever it stands, even in `a/../b`, which would end inside the repo. `...`
    // above is an ordinary name.
    for (const char* escape : {"../x", "/etc", "a/../b", "a/..", ".."}) {
        EXPECT_EQ(refusal([&] { util::resolve(root, escape); }),
                  std::string("\xE2\x80\x9C") + escape + "\xE2\x80\x9D isn't a path inside the repo");
    }
}

TEST(ResolveInside, FollowsLinksToTheirRealLocation)
{
    const test::TempFolder temp;
    const fs::path root = temp.path() / "repo";
    temp.put("repo/sub/a.md", "a");
    temp.put("outside/secret.md", "s");
    fs::create_directory_symlink(temp.path() / "outside", root / "out");
    fs::create_directory_symlink("sub", root / "in");
    // Leads to the temporary folder that holds both `repo` and `outside`, so `up/repo` comes back
    // in and `up/outside` doesn't.
    fs::create_directory_symlink("..", root / "up");
    // The target doesn't exist but would lie outside, so the refusal must name the escape and not
    // the missing target.
    fs::create_symlink(temp.path() / "outside" / "new.md", root / "dangling.md");
    fs::create_symlink("loop", root / "loop");
    fs::create_directory_symlink(root, temp.path() / "repo-link");

    fs::create_symlink("missing.md", root / "nowhere.md");
    constexpr const char* out = "leads outside the repo (through a symlink).";
    // Each refusal says what happened; none for a path that stays inside.
    struct Case { fs::path root; const char* rel; const char* refused; };
    const Case cases[] = {
        {root, "sub/a.md", nullptr},
        {root, "new/deep/file.md", nullptr},        // nothing there yet
        {root, "in/a.md", nullptr},                 // a link that stays inside
        {root, "in/new.md", nullptr},
        {root, "up/repo/sub/a.md", nullptr},        // leaves and comes back
        {temp.path() / "repo-link", "sub/a.md", nullptr},
        {root, "", nullptr},
        {root, "out/secret.md", out},
        {root, "out", out},
        {root, "out/new/x.md", out},
        {root, "up/outside/secret.md", out},
        {root, "dangling.md", out},                 // to nothing, but outside first
        {root, "nowhere.md", "goes through a symlink that leads nowhere."},
        {root, "loop/x", "goes through too many symlinks."},
        {root, "../outside/secret.md", "isn't a path inside the repo"},
    };
    for (const auto& c : cases) {
        if (!c.refused) {
            // An accepted path comes back as plain `resolve` gives it, its links not followed:
            // `in/a.md` stays `in/a.md` and doesn't become `sub/a.md`.
            EXPECT_EQ(util::resolve_inside(c.root, c.rel), util::resolve(c.root, c.rel)) << c.rel;
        } else {
            EXPECT_EQ(refusal([&] { util::resolve_inside(c.root, c.rel); }),
                      std::string("\xE2\x80\x9C") + c.rel + "\xE2\x80\x9D " + c.refused);
        }
    }
}
