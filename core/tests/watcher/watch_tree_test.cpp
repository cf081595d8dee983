// The rule for a folder the kernel watches under two paths, which the repo
// watcher and the change journal both keep, and the book of watches under it.
#include "watcher/watch_tree.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include "file_descriptor.h"

#include <sys/inotify.h>

#include <string>
#include <vector>

using namespace agendo::watch;
using scrivlet::files::FileDescriptor;
namespace fs = std::filesystem;

namespace {

TEST(WatchTree, TwoPathsToOneFolder)
{
    struct Case {
        const char* known;
        const char* path;
        bool known_still_reaches_it;
        TwoPaths expected;
    };
    const std::vector<Case> cases = {
        {"/r/a", "/r/a", true, TwoPaths::Same},
        {"/r/a", "/r/a/b/loop", true, TwoPaths::Refuse},      // a mount of an ancestor inside it
        {"/r/a", "/r/a/b/loop", false, TwoPaths::Refuse},     // below it, whatever became of it
        {"/r/a", "/r/x/bound", true, TwoPaths::Refuse},       // a bind mount shows it twice: the first path keeps it
        {"/r/a/b", "/r/a", true, TwoPaths::Refuse},           // an ancestor's path reaching it again
        {"/r/a", "/r/z", false, TwoPaths::MoveHere},          // renamed before its old place was forgotten
        {"/r/a", "/r/a-b", false, TwoPaths::MoveHere},        // a sibling sharing the prefix isn't below it
        {"/r/a/b", "/r/c", false, TwoPaths::MoveHere},        // moved up and out
    };
    for (const Case& c : cases) {
        EXPECT_EQ(two_paths(c.known, c.path, c.known_still_reaches_it), c.expected)
            << c.known << " then " << c.path << (c.known_still_reaches_it ? " (still there)" : " (gone)");
    }
}

// A folder renamed before its watch is forgotten: the watch moves to the new
// path, the watches below the old one go, and a sibling sharing the old
// path's prefix keeps its own.
TEST(WatchTree, AWatchGivenAgainForAMovedFolderMovesWithIt)
{
    agendo::test::TempFolder folder;
    const std::string root = fs::canonical(folder.path()).native();
    for (const char* made : {"a/b/c", "a-b"}) fs::create_directories(root + "/" + made);
    const FileDescriptor inotify(::inotify_init1(IN_CLOEXEC));
    ASSERT_TRUE(inotify.isOpen());
    WatchTree<int> tree(inotify.get());
    std::vector<std::string> dropped;
    const auto note = [&](const std::string& path) { dropped.push_back(path.substr(root.size())); };
    const auto add = [&](const std::string& rel) {
        const std::string path = root + rel;
        const int wd = ::inotify_add_watch(inotify.get(), path.c_str(), IN_CREATE | IN_ONLYDIR);
        return wd >= 0 && tree.place(wd, path, note);
    };
    for (const char* rel : {"/a", "/a/b", "/a/b/c", "/a-b"}) ASSERT_TRUE(add(rel)) << rel;
    ASSERT_TRUE(add("/a/b"));  // the same path again
    EXPECT_EQ(tree.size(), 4u);

    fs::rename(root + "/a", root + "/z");
    EXPECT_TRUE(add("/z"));
    EXPECT_EQ(dropped, (std::vector<std::string>{"/a", "/a/b", "/a/b/c"}));
    std::vector<std::string> watched;
    for (const auto& [path, entry] : tree.folders()) watched.push_back(path.substr(root.size()));
    EXPECT_EQ(watched, (std::vector<std::string>{"/a-b", "/z"}));
}

}  // namespace
