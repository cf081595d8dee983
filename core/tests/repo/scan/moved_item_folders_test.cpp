// Item folders moved between two watched agendo folders by a writer while two
// threads refresh one repo object: every move reaches the object's watches
// as notices about three folders at once (the one left, the one entered, the
// item folder itself), racing with the placing of watches on what the walks
// meet. Once the writer stops, the object's next call answers as a fresh one
// does. Rounds go on for a few seconds, each with a fixture of its own.
#include "repo/repo.h"
#include "repo/planning/instructions.h"

#include "fixtures.h"
#include "support/date_back.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stop_token>
#include <thread>
#include <iterator>
#include <vector>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

constexpr int items_each = 60;
constexpr auto writing = std::chrono::milliseconds(300);
constexpr auto all_rounds = std::chrono::seconds(6);

std::string item_text(int number, std::string_view title)
{
    return fmt::format("---\nid: FEAT-{:04}\ntype: feature\ntitle: {}\n---\n", number, title);
}

std::string answers(const AgendoRepo& repo)
{
    std::string out;
    for (const char* folder : {".plans/features", ".plans/bugs"}) {
        for (const ItemSummary& item : repo.list_items(folder)) out += fmt::format("{} {}\n", item.md_path, item.title);
    }
    for (const ItemSummary& item : repo.all_items(ItemFilter::All)) out += item.md_path + "\n";
    return out;
}

// Sorted, so that a failure shows the few lines that differ.
std::multiset<std::string> lines_of(const std::string& text)
{
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// Writes as the application does: a temporary sibling renamed over the file.
void write_atomically(const fs::path& file, std::string_view text)
{
    const fs::path temporary = file.parent_path() / ("." + file.filename().native() + ".agendo-tmp");
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

// Moves, edits, renames, creates and deletes item folders in features and bugs until stopped.
void write_until(const std::stop_token& stop, const fs::path& plans, unsigned seed)
{
    std::mt19937 random(seed);
    const fs::path folders[2] = {plans / "features", plans / "bugs"};
    std::vector<fs::path> items;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_directory()) items.push_back(entry.path());
        }
    }
    for (int change = 0; !stop.stop_requested(); ++change) {
        const std::size_t at = random() % items.size();
        fs::path& item = items[at];
        const fs::path& other = item.parent_path() == folders[0] ? folders[1] : folders[0];
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            fs::path moved = other / item.filename();
            fs::rename(item, moved);
            item = std::move(moved);
            break;
        }
        case 3:
        case 4: write_atomically(item / "README.md", item_text(int(at), fmt::format("Edit {}", change))); break;
        case 5: {
            fs::path renamed = item.parent_path() / fmt::format("renamed-{}", change);
            fs::rename(item, renamed);
            item = std::move(renamed);
            break;
        }
        case 6: {
            const fs::path made = folders[change % 2] / fmt::format("made-{}", change);
            fs::create_directory(made);
            write_atomically(made / "README.md", item_text(change, "Made"));
            items.push_back(made);
            break;
        }
        default:
            if (items.size() > 2) {
                fs::remove_all(item);
                items.erase(items.begin() + std::ptrdiff_t(at));
            }
        }
    }
}

TEST(RepoConcurrently, ItemFoldersMovedBetweenFoldersAreSeenByTheNextCall)
{
    const auto end = std::chrono::steady_clock::now() + all_rounds;
    for (unsigned round = 0; std::chrono::steady_clock::now() < end; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        test::TempFolder folder("moved-items");
        folder.put(".plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
        folder.put(".plans/features/.agendo.toml", instructions::marker_text(FolderKind::Features));
        folder.put(".plans/bugs/.agendo.toml", instructions::marker_text(FolderKind::Bugs));
        for (int number = 0; number < 2 * items_each; ++number) {
            const char* kind = number < items_each ? "features" : "bugs";
            folder.put(fmt::format(".plans/{}/item-{}/README.md", kind, number), item_text(number, "First"));
        }
        test::date_back_tree(folder.path());
        const auto repo = AgendoRepo::open(folder.path().native());
        for (int call = 0; call < 3; ++call) {
            answers(*repo);
            repo->finish_arming();
        }

        {
            std::vector<std::jthread> threads;
            for (int thread = 0; thread < 2; ++thread) {
                threads.emplace_back([&](const std::stop_token& stop) {
                    while (!stop.stop_requested()) answers(*repo);
                });
            }
            std::jthread writer(write_until, folder.path() / ".plans", round);
            std::this_thread::sleep_for(writing);
        }

        const auto kept = lines_of(answers(*repo));
        const auto fresh = lines_of(answers(*AgendoRepo::open(folder.path().native())));
        std::vector<std::string> only_kept;
        std::vector<std::string> only_fresh;
        std::set_difference(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(only_kept));
        std::set_difference(fresh.begin(), fresh.end(), kept.begin(), kept.end(), std::back_inserter(only_fresh));
        ASSERT_TRUE(only_kept.empty() && only_fresh.empty())
            << "the kept object alone: " << fmt::format("{}", fmt::join(only_kept, "; "))
            << "\nthe fresh object alone: " << fmt::format("{}", fmt::join(only_fresh, "; "));
    }
}

}  // namespace
