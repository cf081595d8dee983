// One repo object refreshed from several threads while its items change, as
// the application's workers do: nothing races (the test runs under
// ThreadSanitizer in CI), and once the changes stop, the shared object
// answers as a fresh one does.
#include "repo/repo.h"
#include "repo/planning/instructions.h"

#include "fixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>
#include <vector>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

constexpr int item_count = 40;

std::string item_text(int number, std::string_view title)
{
    return fmt::format("---\nid: FEAT-{:04}\ntype: feature\ntitle: {}\n---\n\n# {}\n", number, title, title);
}

std::string answers(const AgendoRepo& repo)
{
    std::string out;
    for (const FolderNode& node : repo.scan().folders) {
        out += fmt::format("{} {} {}\n", node.rel_path, node.feature_count, node.bug_count);
    }
    for (const ItemSummary& item : repo.list_items("plans")) out += fmt::format("{} {}\n", item.md_path, item.title);
    for (const ItemSummary& item : repo.all_items(ItemFilter::All)) out += item.md_path + "\n";
    for (const DuplicateId& duplicate : repo.duplicate_ids()) out += duplicate.id + "\n";
    return out;
}

TEST(RepoConcurrently, RefreshesWhileItemsChangeEndAsAFreshRepoAnswers)
{
    test::TempFolder folder("concurrent");
    folder.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    for (int number = 0; number < item_count; ++number) {
        folder.put(fmt::format("plans/item-{}/README.md", number), item_text(number, "First"));
    }
    const auto repo = AgendoRepo::open(folder.path().native());

    {
        // Stopped and joined when the block ends, however it ends.
        std::vector<std::jthread> readers;
        for (int thread = 0; thread < 4; ++thread) {
            readers.emplace_back([&](const std::stop_token& stop) {
                while (!stop.stop_requested()) answers(*repo);
            });
        }
        for (int change = 0; change < 120; ++change) {
            const int number = change % item_count;
            const fs::path item = folder.path() / fmt::format("plans/item-{}", number);
            if (!fs::exists(item)) {
                folder.put(item / "README.md", item_text(number, "Back"));
            } else if (change % 10 == 9) {
                fs::rename(item, folder.path() / fmt::format("plans/moved-{}", change));
            } else {
                // Every tenth item takes the id of the one before: duplicates come and go.
                const int id = number % 10 == 0 && number > 0 ? number - 1 : number;
                folder.put(item / "README.md", item_text(id, fmt::format("Change {}", change)));
            }
        }
    }

    EXPECT_EQ(answers(*repo), answers(*AgendoRepo::open(folder.path().native())));
}

// Each call spreads its walks over threads, a task per agendo folder and per
// folder of the ordinary tree: with many of each, the tasks of one call race
// with each other as well as with other callers, whose notices taken in
// mid-call must not vouch for what this call listed before.
TEST(RepoConcurrently, WalksSpreadOverManyFoldersEndAsAFreshRepoAnswers)
{
    constexpr int folders = 6;
    test::TempFolder folder("concurrent-spread");
    folder.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    for (int at = 0; at < folders; ++at) {
        folder.put(fmt::format("work-{}/.agendo.toml", at), instructions::marker_text(FolderKind::Mixed));
        for (int number = 0; number < 4; ++number) {
            folder.put(fmt::format("work-{}/item-{}/README.md", at, number), item_text(at * 10 + number, "First"));
        }
        folder.put(fmt::format("src/mod-{}/pkg/main.c", at), "int x;\n");
    }
    const auto repo = AgendoRepo::open(folder.path().native());

    {
        std::vector<std::jthread> readers;
        for (int thread = 0; thread < 3; ++thread) {
            readers.emplace_back([&](const std::stop_token& stop) {
                while (!stop.stop_requested()) answers(*repo);
            });
        }
        for (int change = 0; change < 60; ++change) {
            const fs::path work = folder.path() / fmt::format("work-{}", change % folders);
            if (change % 3 == 0) {
                // A nested agendo folder comes and goes.
                const fs::path nested = work / "bugs";
                if (fs::exists(nested)) fs::remove_all(nested);
                else folder.put(nested / "b.md", item_text(900 + change, "Nested"));
            } else if (change % 3 == 1) {
                folder.put(work / fmt::format("item-{}/README.md", change), item_text(change % 7, "Added"));
            } else {
                const fs::path code = folder.path() / fmt::format("src/mod-{}/pkg-{}", change % folders, change);
                folder.put(code / "x.md", item_text(change, "Code"));
            }
        }
    }

    EXPECT_EQ(answers(*repo), answers(*AgendoRepo::open(folder.path().native())));
}

}  // namespace
