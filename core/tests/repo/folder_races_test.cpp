// Every call that makes a folder, raced by another thread that keeps swapping a
// folder on its path with a link out of the repo, as a checkout or a sync tool might.
#include "fixtures.h"
#include "repo/repo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <functional>
#include <string>
#include <thread>

using namespace agendo;
using agendo::test::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view item_md = "features/FEAT-0001-login/README.md";

struct Race {
    const char* name;
    // The folder swapped with a link out, relative to the repo.
    const char* swapped;
    // The repo holds an item folder (otherwise there is nothing set up yet).
    bool with_item;
    std::function<void(AgendoRepo&)> call;
};

// Each call runs in a repo of its own, a spec in it, while `swapped` trades places
// with a link to `outside` over and over; returns how many calls went through.
int race(const Race& race, const fs::path& outside, int times)
{
    int made = 0;
    for (int i = 0; i < times; ++i) {
        const TempFolder repo;
        repo.put("spec.md", "# Repo\n");
        if (race.with_item) repo.put(item_md, "---\nid: FEAT-0001\ntype: feature\ntitle: Login\n---\n# Login\n");
        fs::create_directories(repo.path() / "box");
        const fs::path swapped = repo.path() / race.swapped, parked = repo.path() / "parked";
        fs::create_directory_symlink(outside, parked);
        const std::shared_ptr<AgendoRepo> agendo = AgendoRepo::open(repo.path().string());
        std::atomic<bool> running = false, done = false;
        // Every other call meets a swap at every step; most others start with the folder in
        // place and meet a swap now and then, out for a moment, back for longer. One in ten meets
        // none: a call slower than that pace, as on a busy machine, still shows it goes through.
        const bool steady = i % 2 == 0, calm = i % 10 == 1;
        std::thread swapper([&] {
            if (calm) running = true;
            for (int swaps = 1; !calm && !done; ++swaps) {
                ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE);
                const bool back = swaps % 2 == 0;
                if (steady || back) running = true;
                if (!steady) std::this_thread::sleep_for(std::chrono::microseconds(back ? 200 : 20));
            }
        });
        while (!running) std::this_thread::yield();
        try {
            race.call(*agendo);
            ++made;
        } catch (const AgendoError&) {
            // Refused while the path led out, or found swapped when it looked.
        }
        done = true;
        swapper.join();
    }
    return made;
}

}  // namespace

// A thousand calls each: every folder is made in the folder held before it, so none lands
// outside, whenever the swap comes; the calls that meet no swap go through.
TEST(FolderRaces, NoCallThatMakesAFolderMakesOneOutside)
{
    // Each call flushes a dozen files; the race is about paths, so it runs in memory where it can.
    std::optional<test::ScopedEnv> in_memory;
    if (fs::is_directory("/dev/shm")) in_memory.emplace("TMPDIR", "/dev/shm");
    const Race races[] = {
        {"create_folder", "box", false, [](AgendoRepo& repo) { repo.create_folder("box/a", "b", FolderKind::Bugs); }},
        {"create_folder_tree", "box", false, [](AgendoRepo& repo) { repo.create_folder_tree("box", "tree", true); }},
        {"initialize", "box", false, [](AgendoRepo& repo) { repo.initialize("box"); }},
        {"set_up", ".plans", false, [](AgendoRepo& repo) { repo.set_up(); }},
        {"image_target", "features", true, [](AgendoRepo& repo) { repo.image_target(item_md, "shot.png"); }},
    };
    for (const Race& each : races) {
        const TempFolder outside;
        EXPECT_GT(race(each, outside.path(), 1000), 0) << each.name;
        EXPECT_EQ(test::snapshot(outside.path()), (std::map<std::string, std::string>{})) << each.name;
    }
}
