#include "fixtures.h"
#include "base/paths.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

std::string refusal(auto call)
{
    const AgendoError error = test::caught(call);
    EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
    return error.msg();
}

}  // namespace

TEST(Rel, Table)
{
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
    fs::create_directory_symlink("..", root / "up");
    fs::create_symlink(temp.path() / "outside" / "new.md", root / "dangling.md");
    fs::create_symlink("loop", root / "loop");
    fs::create_directory_symlink(root, temp.path() / "repo-link");

    struct Case { fs::path root; const char* rel; bool inside; };
    const Case cases[] = {
        {root, "sub/a.md", true},
        {root, "new/deep/file.md", true},        // nothing there yet
        {root, "in/a.md", true},                 // a link that stays inside
        {root, "in/new.md", true},
        {root, "up/repo/sub/a.md", true},        // leaves and comes back
        {temp.path() / "repo-link", "sub/a.md", true},
        {root, "", true},
        {root, "out/secret.md", false},
        {root, "out", false},
        {root, "out/new/x.md", false},
        {root, "up/outside/secret.md", false},
        {root, "dangling.md", false},            // can't be shown to stay inside
        {root, "loop/x", false},
        {root, "../outside/secret.md", false},
    };
    for (const auto& c : cases) {
        if (c.inside) {
            EXPECT_EQ(util::resolve_inside(c.root, c.rel), util::resolve(c.root, c.rel)) << c.rel;
        } else {
            EXPECT_EQ(refusal([&] { util::resolve_inside(c.root, c.rel); }),
                      std::string("\xE2\x80\x9C") + c.rel + "\xE2\x80\x9D isn't a path inside the repo");
        }
    }
}
