#include "repo/scan/path_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace agendo::scan {
namespace {

// The path as the table gives it back: empty components dropped.
std::string normalised(const std::string& path)
{
    std::string out = path.starts_with('/') ? "/" : "";
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) {
            if (!out.empty() && out != "/") out += '/';
            out += path.substr(at, end - at);
        }
        at = end + 1;
    }
    return out;
}

TEST(PathNames, GivesBackEveryPathAndOneIdPerPathAgainstAMap)
{
    // Enough names, some long, to fill many chunks of the name store and cross their ends.
    std::vector<std::string> paths = {"", "/", "a", "/a", "a//b/", "/a/b", "/a/b/"};
    std::uint64_t state = 7;
    const auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int i = 0; i < 20000; ++i) {
        std::string path = next() % 2 ? "/" : "";
        const int depth = int(next() % 5) + 1;
        for (int d = 0; d < depth; ++d) {
            const std::size_t length = next() % 50 == 0 ? 5000 + next() % 9000 : 1 + next() % 40;
            path += std::string(length, char('a' + next() % 3)) + "/";
        }
        paths.push_back(path);
    }
    PathNames names;
    std::map<std::string, PathNames::Id> ids;
    for (const std::string& path : paths) {
        const PathNames::Id id = names.intern(path);
        const auto [known, added] = ids.emplace(normalised(path), id);
        EXPECT_EQ(known->second, id) << path;
    }
    std::string rel;
    for (const auto& [path, id] : ids) {
        EXPECT_EQ(names.path(id), path);
        EXPECT_EQ(names.find(path), id);
        // Below each folder on its way, and below none elsewhere.
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            ASSERT_TRUE(names.path_below(id, names.find(path.substr(0, slash)), rel)) << path;
            EXPECT_EQ(rel, path.substr(slash + 1));
        }
        EXPECT_FALSE(names.path_below(id, id, rel));
        EXPECT_FALSE(names.path_below(id, names.find("/never"), rel));
    }
    EXPECT_EQ(names.find("/never/met"), PathNames::none);
}

// Threads that add the same paths side by side, while others look them up,
// agree on every id: a lookup without the lock never sees a name half added,
// nor misses one because the table grew under it.
TEST(PathNames, ThreadsAddingAndFindingTheSamePathsAgree)
{
    constexpr int threads = 6;
    constexpr int paths = 6000;  // grows the slots and the node blocks many times
    const auto path_of = [](int i) { return "/repo/folder-" + std::to_string(i % 97) + "/item-" + std::to_string(i); };
    PathNames names;
    std::vector<std::vector<PathNames::Id>> ids(threads, std::vector<PathNames::Id>(paths));
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < paths; ++i) {
                    // Half the threads go the other way round, so that each meets names the others are adding.
                    const int at = t % 2 ? paths - 1 - i : i;
                    ids[t][at] = names.intern(path_of(at));
                    const PathNames::Id found = names.find(path_of(at));
                    EXPECT_EQ(found, ids[t][at]);
                    EXPECT_EQ(names.path(found), path_of(at));
                }
            });
        }
    }
    for (int t = 1; t < threads; ++t) EXPECT_EQ(ids[t], ids[0]);
    EXPECT_EQ(names.size(), std::size_t(2 + 1 + 97 + paths));
}

}  // namespace
}  // namespace agendo::scan
