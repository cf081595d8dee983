// Every call that makes a folder, and every one that reads and rewrites an item or
// an attachment list, raced by another thread that keeps swapping a folder on its
// path with a link out of the repo, as a checkout or a sync tool might.
#include "fixtures.h"
#include "base/files.h"
#include "repo/repo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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

// Puts what a race's repo starts with into the fresh folder `repo`.
using Prepare = std::function<void(const TempFolder& repo)>;

// The repo of `Race`: a spec, and the item when asked.
Prepare prepared(const Race& race)
{
    return [with_item = race.with_item](const TempFolder& repo) {
        repo.put("spec.md", "# Repo\n");
        if (with_item) repo.put(item_md, "---\nid: FEAT-0001\ntype: feature\ntitle: Login\n---\n# Login\n");
        fs::create_directories(repo.path() / "box");
    };
}

// Whether the repo at the path is as sound as the call left it (see `race`).
using Judge = std::function<bool(const fs::path& repo)>;

struct Outcome {
    int made = 0;
    int unsound = 0;
};

// Each call runs in a repo of its own, made by `prepare`, while `swapped` trades
// places with a link to `outside` over and over; counts the calls that went
// through and the repos `judge` finds unsound after them.
Outcome race(const Race& race, const fs::path& outside, int times, const Prepare& prepare, const Judge& judge = {})
{
    Outcome outcome;
    for (int i = 0; i < times; ++i) {
        const TempFolder repo;
        prepare(repo);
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
            ++outcome.made;
        } catch (const AgendoError&) {
            // Refused while the path led out, or found swapped when it looked.
        }
        done = true;
        swapper.join();
        if (judge && !judge(repo.path())) ++outcome.unsound;
    }
    return outcome;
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
        EXPECT_GT(race(each, outside.path(), 1000, prepared(each)).made, 0) << each.name;
        EXPECT_EQ(test::snapshot(outside.path()), (std::map<std::string, std::string>{})) << each.name;
    }
}

namespace {

constexpr std::string_view notes_md = "features/notes.md";
constexpr std::string_view spec_md = "docs/spec.md";

// A repo with a single-file item, an item folder and a spec, each saying "own words", both
// lists holding two images described "own note", another image not listed yet; and outside,
// what a link in the place of `features` or `docs` leads to: the same names saying "outside",
// and an image named so.
struct Scene {
    TempFolder repo, outside;

    Scene()
    {
        repo.put(notes_md, "---\nid: FEAT-0002\ntype: feature\ntitle: Notes\n---\nown words\n");
        repo.put(item_md, "---\nid: FEAT-0001\ntype: feature\ntitle: Login\n---\nown words ![](images/a.png)\n");
        repo.put("features/FEAT-0001-login/images/a.png", "own a");
        repo.put(spec_md, "# Spec\n\nown words ![](spec-assets/images/a.png)\n");
        repo.put("docs/spec-assets/images/a.png", "own a");
        repo.put("features/FEAT-0001-login/images/z.png", "own z");
        repo.put("docs/spec-assets/images/z.png", "own z");
        const std::shared_ptr<AgendoRepo> agendo = AgendoRepo::open(repo.path().string());
        for (const std::string_view md : {item_md, spec_md}) {
            agendo->reconcile_attachments(md);
            agendo->set_attachment_description(md, "images/a.png", "own note");
            agendo->set_attachment_description(md, "images/z.png", "own note");
        }
        repo.put("features/FEAT-0001-login/images/b.png", "own b");
        repo.put("docs/spec-assets/images/b.png", "own b");
        for (const char* folder : {"features", "docs"}) {
            for (const auto& entry : fs::recursive_directory_iterator(repo.path() / folder)) {
                if (!entry.is_regular_file()) continue;
                std::string text = test::slurp(entry.path());
                for (std::size_t at; (at = text.find("own ")) != std::string::npos;) text.replace(at, 3, "outside");
                outside.put(entry.path().lexically_relative(repo.path() / folder), text);
            }
        }
        // Listed by a sync that looks at the folder outside.
        outside.put("FEAT-0001-login/images/outside.png", "x");
        outside.put("spec-assets/images/outside.png", "x");
    }

    void copy_to(const TempFolder& folder) const
    {
        fs::copy(repo.path(), folder.path(), fs::copy_options::recursive);
    }
};

// No file of the repo holds anything from outside, and each text still stands in one file.
bool sound(const fs::path& repo)
{
    int own = 0;
    for (const auto& [name, bytes] : test::snapshot(repo)) {
        if (bytes.starts_with("-> ")) continue;  // the link swapped in
        if (bytes.find("outside") != std::string::npos) return false;
        if (bytes.find("own words") != std::string::npos) ++own;
    }
    return own == 3;
}

// Every call that reads an item or an attachment list and writes it again.
std::vector<Race> edits()
{
    return {
        {"set_status", "features", true, [](AgendoRepo& repo) { repo.set_status(notes_md, "done"); }},
        {"set_priority", "features", true, [](AgendoRepo& repo) { repo.set_priority(item_md, "high"); }},
        {"set_approved", "features", true, [](AgendoRepo& repo) { repo.set_approved(notes_md, true); }},
        {"set_progress_field", "features", true,
         [](AgendoRepo& repo) { repo.set_progress_field(item_md, "implementation", "partial"); }},
        {"approve", "features", true, [](AgendoRepo& repo) { repo.approve({std::string(item_md)}); }},
        {"revoke", "features", true, [](AgendoRepo& repo) { repo.revoke({std::string(notes_md)}); }},
        {"renumber", "features", true, [](AgendoRepo& repo) { repo.renumber(item_md); }},
        {"convert_to_folder", "features", true, [](AgendoRepo& repo) { repo.convert_to_folder(notes_md); }},
        {"reconcile_attachments", "features", true, [](AgendoRepo& repo) { repo.reconcile_attachments(item_md); }},
        {"set_attachment_description", "features", true,
         [](AgendoRepo& repo) { repo.set_attachment_description(item_md, "images/a.png", "new note"); }},
        {"rename_attachment", "features", true,
         [](AgendoRepo& repo) { repo.rename_attachment(item_md, "images/a.png", "c.png"); }},
        {"remove_attachment", "features", true, [](AgendoRepo& repo) { repo.remove_attachment(item_md, "images/a.png"); }},
        {"add_attachment_bytes", "features", true, [](AgendoRepo& repo) { repo.add_attachment_bytes(item_md, "d.png", "d"); }},
        {"reconcile_attachments of a spec", "docs", true, [](AgendoRepo& repo) { repo.reconcile_attachments(spec_md); }},
        {"set_attachment_description of a spec", "docs", true,
         [](AgendoRepo& repo) { repo.set_attachment_description(spec_md, "images/a.png", "new note"); }},
        {"rename_attachment of a spec", "docs", true,
         [](AgendoRepo& repo) { repo.rename_attachment(spec_md, "images/a.png", "c.png"); }},
    };
}

}  // namespace

// The swap lands between the read and the write of each call: the folder trades places with
// the link out as the file is about to be read, and back as the new text is about to be
// written. A call that read by path took the text outside and wrote it over the repo's; read
// in the folder held for the write, each goes through with the repo's own text.
TEST(FolderRaces, ASwapBetweenTheReadAndTheWriteHandsInNoTextFromOutside)
{
    const Scene scene;
    const auto outside_before = test::snapshot(scene.outside.path());
    for (const Race& each : edits()) {
        SCOPED_TRACE(each.name);
        const TempFolder repo;
        scene.copy_to(repo);
        const fs::path swapped = repo.path() / each.swapped, parked = repo.path() / "parked";
        fs::create_directory_symlink(scene.outside.path(), parked);
        bool out = false;
        int swaps = 0;
        const auto swap = [&] {
            EXPECT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE), 0);
            out = !out;
            ++swaps;
        };
        util::rewrite_step_hook = [&](util::RewriteStep step) {
            if (out != (step == util::RewriteStep::reading)) swap();
        };
        const std::shared_ptr<AgendoRepo> agendo = AgendoRepo::open(repo.path().string());
        const AgendoError error = test::caught([&] { each.call(*agendo); });
        util::rewrite_step_hook = nullptr;
        if (out) swap();
        EXPECT_GE(swaps, 2);
        EXPECT_EQ(error.msg(), "no error");
        EXPECT_TRUE(sound(repo.path()));
        EXPECT_EQ(test::snapshot(scene.outside.path()), outside_before);
    }
}

// One call of `edits`, by its place in the list.
class RewriteRaces : public ::testing::TestWithParam<std::size_t> {};

// A thousand calls each, raced: whenever the swap comes, no item or list in the repo ever
// holds bytes from outside, none loses its text, and nothing outside is made, changed or removed.
TEST_P(RewriteRaces, NoCallTakesTextFromOutside)
{
    std::optional<test::ScopedEnv> in_memory;
    if (fs::is_directory("/dev/shm")) in_memory.emplace("TMPDIR", "/dev/shm");
    const Scene scene;
    const auto outside_before = test::snapshot(scene.outside.path());
    const Race each = edits().at(GetParam());
    const Outcome outcome = race(each, scene.outside.path(), 1000, [&](const TempFolder& repo) { scene.copy_to(repo); }, sound);
    RecordProperty("went_through", outcome.made);
    EXPECT_GT(outcome.made, 0);
    EXPECT_EQ(outcome.unsound, 0);
    EXPECT_EQ(test::snapshot(scene.outside.path()), outside_before);
}

INSTANTIATE_TEST_SUITE_P(FolderRaces, RewriteRaces, ::testing::Range<std::size_t>(0, edits().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = edits().at(info.param).name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// Another program's save that lands after the conversion read the item is converted, not
// lost with the old file: the first folder made goes again, and the item stands once.
TEST(FolderRaces, AConversionBuildsOnASaveMadeAfterItsRead)
{
    const Scene scene;
    const TempFolder repo;
    scene.copy_to(repo);
    bool saved = false;
    util::rewrite_step_hook = [&](util::RewriteStep step) {
        if (step != util::RewriteStep::writing || saved) return;
        saved = true;
        repo.put(notes_md, "---\nid: FEAT-0002\ntype: feature\ntitle: Notes\n---\nown words, saved again\n");
    };
    const AgendoError error = test::caught([&] { AgendoRepo::open(repo.path().string())->convert_to_folder(notes_md); });
    util::rewrite_step_hook = nullptr;
    EXPECT_EQ(error.msg(), "no error");
    EXPECT_EQ(repo.names("features"), (std::vector<std::string>{"FEAT-0001-login", "FEAT-0002-notes"}));
    EXPECT_TRUE(test::slurp(repo.path() / "features/FEAT-0002-notes/README.md").ends_with("---\nown words, saved again\n"));
}
