#include "repo/scan/path_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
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
    for (const auto& [path, id] : ids) {
        EXPECT_EQ(names.path(id), path);
        EXPECT_EQ(names.find(path), id);
    }
    EXPECT_EQ(names.find("/never/met"), PathNames::none);
}

}  // namespace
}  // namespace agendo::scan
