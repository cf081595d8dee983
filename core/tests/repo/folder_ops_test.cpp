/*
 * Tests creating, moving and re-typing folders through the repo object, against real files in a
 * temporary folder. Each test builds its own repo, calls an operation, and then checks both the
 * returned node and what is on disk, so the two can't drift apart. Refused calls are run from a
 * table and compared with a snapshot taken before them. The expected marker and instruction texts
 * come from the `instructions` functions instead of being copied here, so these tests check which
 * text is written where and not its wording.
 */
#include "fixtures.h"
#include "repo/planning/instructions.h"
#include "repo/repo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace agendo;
using agendo::test::caught;
using agendo::test::slurp;
using agendo::test::snapshot;
using agendo::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// The smallest item file the tests need. The id doubles as title and heading, and the same call
// later gives the expected text when a test checks that an item was left alone.
std::string item(std::string_view id, std::string_view type)
{
    return fmt::format("---\nid: {}\ntype: {}\ntitle: {}\n---\n\n# {}\n", id, type, id, id);
}

// Cuts from "kind = " up to the end of that line, giving for example `kind = "tasks"`. If the
// marker has no such text, substr throws std::out_of_range and the test fails.
std::string marker_kind_line(const fs::path& folder)
{
    const std::string marker = slurp(folder / ".agendo.toml");
    const std::size_t at = marker.find("kind = ");
    return marker.substr(at, marker.find('\n', at) - at);
}

// Keeps the order of the nodes, so a comparison also checks the order in which folders were made.
std::vector<std::string> paths_of(const std::vector<FolderNode>& nodes)
{
    std::vector<std::string> paths;
    for (const FolderNode& node : nodes) paths.push_back(node.rel_path);
    return paths;
}

// A repo with an agendo folder `plans`, an ordinary folder `x/a` holding a bug
// report, `mixed-bag` holding a feature and a bug, empty folders `a/b` and `y`,
// a link to `a/b` and a file `notes.md`.
struct Fixture {
    // Declared before the repo, so the folder outlives the repo object when the fixture is
    // destroyed.
    TempFolder temp;
    std::shared_ptr<AgendoRepo> repo;

    Fixture()
    {
        temp.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Features));
        temp.put("x/a/BUG-0001.md", item("BUG-0001", "bug"));
        temp.put("mixed-bag/FEAT-0001.md", item("FEAT-0001", "feature"));
        temp.put("mixed-bag/BUG-0002.md", item("BUG-0002", "bug"));
        temp.put("notes.md", "# Notes\n");
        fs::create_directories(temp.path() / "a" / "b");
        fs::create_directories(temp.path() / "y");
        // The target is relative and so resolves from the link's own place at the top of the repo.
        // Moved into another folder the link would point nowhere, which is one of the refusals
        // below.
        fs::create_directory_symlink("a/b", temp.path() / "link-to-a-b");
        repo = AgendoRepo::open(temp.path().string());
    }
};

}  // namespace

TEST(FolderOperations, RefusalsWriteNothing)
{
    using Kind = AgendoError::Kind;
    // `what` labels a failure, since all the cases run through the same loop.
    struct Case {
        const char* what;
        std::function<void(const AgendoRepo&)> call;
        Kind kind;
        std::string msg;
    };
    // Messages quote the argument as it was given, not as it was cleaned: "   " and "a/" appear
    // with their spaces and slash. The name with a NUL is built with an explicit length of 3, as a
    // plain literal would stop at "z" and be a valid name.
    const std::vector<Case> cases = {
        {"hidden name", [](const AgendoRepo& r) { r.create_folder(std::nullopt, ".git", std::nullopt); },
         Kind::InvalidName, "“.git” can't be used as a folder name."},
        {"slash", [](const AgendoRepo& r) { r.create_folder(std::nullopt, "a/b", std::nullopt); }, Kind::InvalidName,
         "“a/b” can't be used as a folder name."},
        {"backslash", [](const AgendoRepo& r) { r.create_folder("y", "a\\b", std::nullopt); }, Kind::InvalidName,
         "“a\\b” can't be used as a folder name."},
        {"blank, quoted untrimmed", [](const AgendoRepo& r) { r.create_folder(std::nullopt, "   ", std::nullopt); },
         Kind::InvalidName, "“   ” can't be used as a folder name."},
        {"empty", [](const AgendoRepo& r) { r.create_folder("y", "", FolderKind::Bugs); }, Kind::InvalidName,
         "“” can't be used as a folder name."},
        {"dot", [](const AgendoRepo& r) { r.create_folder("y", ".", std::nullopt); }, Kind::InvalidName,
         "“.” can't be used as a folder name."},
        {"dot dot", [](const AgendoRepo& r) { r.create_folder("y", " .. ", std::nullopt); }, Kind::InvalidName,
         "“ .. ” can't be used as a folder name."},
        {"NUL cuts the name", [](const AgendoRepo& r) { r.create_folder("y", std::string("z\0w", 3), std::nullopt); },
         Kind::InvalidName, fmt::format("“{}” can't be used as a folder name.", std::string("z\0w", 3))},
        {"tree name", [](const AgendoRepo& r) { r.create_folder_tree(std::nullopt, "a/b", true); }, Kind::InvalidName,
         "“a/b” can't be used as a folder name."},
        {"parent outside", [](const AgendoRepo& r) { r.create_folder("../out", "z", std::nullopt); }, Kind::Invalid,
         "“../out/z” isn't a path inside the repo"},
        {"agendo folder", [](const AgendoRepo& r) { r.create_folder(std::nullopt, " plans", FolderKind::Bugs); },
         Kind::AlreadyExists, "“plans” is already an agendo folder."},
        {"tree over agendo folder", [](const AgendoRepo& r) { r.create_folder_tree(std::nullopt, "plans", true); },
         Kind::AlreadyExists, "“plans” is already an agendo folder."},
        {"file in the way", [](const AgendoRepo& r) { r.create_folder(std::nullopt, "notes.md", std::nullopt); },
         Kind::AlreadyExists, "A file named “notes.md” already exists."},
        {"move nothing", [](const AgendoRepo& r) { r.move_folder("", "y"); }, Kind::NotFound,
         "The folder “” doesn't exist."},
        {"move the root", [](const AgendoRepo& r) { r.move_folder("./", "y"); }, Kind::NotFound,
         "The folder “./” doesn't exist."},
        {"move missing", [](const AgendoRepo& r) { r.move_folder("gone", std::nullopt); }, Kind::NotFound,
         "The folder “gone” doesn't exist."},
        {"move a file", [](const AgendoRepo& r) { r.move_folder("notes.md", "y"); }, Kind::NotFound,
         "The folder “notes.md” doesn't exist."},
        {"move outside", [](const AgendoRepo& r) { r.move_folder("x/a", "/tmp"); }, Kind::Invalid,
         "“/tmp” isn't a path inside the repo"},
        {"destination missing", [](const AgendoRepo& r) { r.move_folder("x/a", "gone"); }, Kind::NotFound,
         "The destination folder doesn't exist."},
        {"destination a file", [](const AgendoRepo& r) { r.move_folder("x/a", "notes.md"); }, Kind::NotFound,
         "The destination folder doesn't exist."},
        {"into its child", [](const AgendoRepo& r) { r.move_folder("a", "a/b"); }, Kind::Invalid,
         "“a” can't be moved into itself."},
        {"into itself", [](const AgendoRepo& r) { r.move_folder("a/", "./a"); }, Kind::Invalid,
         "“a/” can't be moved into itself."},
        {"into its child through a link", [](const AgendoRepo& r) { r.move_folder("a", "link-to-a-b"); },
         Kind::Invalid, "“a” can't be moved into itself."},
        {"a link, which would lead nowhere from there", [](const AgendoRepo& r) { r.move_folder("link-to-a-b", "y"); },
         Kind::Invalid, "“link-to-a-b” is a link to “a/b”: move that folder instead."},
        {"name taken at the top", [](const AgendoRepo& r) { r.move_folder("x/a", std::nullopt); },
         Kind::AlreadyExists, "“The repo” already has a folder named “a”."},
        {"name taken by a file", [](const AgendoRepo& r) { r.move_folder("x/a", "y/"); }, Kind::AlreadyExists,
         "“y/” already has a folder named “a”."},
        {"kind other", [](const AgendoRepo& r) { r.set_folder_kind("x/a", FolderKind::Other); }, Kind::Invalid,
         "Choose features, bugs, tasks or mixed."},
        {"kind of mixed items", [](const AgendoRepo& r) { r.set_folder_kind("mixed-bag", FolderKind::Features); },
         Kind::Invalid, "“mixed-bag” holds more than one type of item, so it has to stay mixed."},
        {"features kind of bugs", [](const AgendoRepo& r) { r.set_folder_kind("x/a", FolderKind::Features); },
         Kind::Invalid, "“x/a” holds more than one type of item, so it has to stay mixed."},
        {"kind of a missing folder", [](const AgendoRepo& r) { r.set_folder_kind("gone", FolderKind::Bugs); },
         Kind::NotFound, "The folder “gone” doesn't exist."},
        {"kind of the root", [](const AgendoRepo& r) { r.set_folder_kind("", FolderKind::Mixed); }, Kind::NotFound,
         "The folder “” doesn't exist."},
    };
    for (const Case& test : cases) {
        // A new repo for each case, so a call that wrongly succeeded can't change what the next
        // one meets.
        const Fixture fixture;
        // A file where the folder `a` would land: it makes moving x/a into y collide. It is put
        // before the snapshot, so it is part of the expected state.
        fixture.temp.put("y/a", "a file\n");
        const auto before = snapshot(fixture.temp.path());
        const AgendoError error = caught([&] { test.call(*fixture.repo); });
        EXPECT_EQ(error.kind(), test.kind) << test.what;
        EXPECT_EQ(error.msg(), test.msg) << test.what;
        EXPECT_EQ(snapshot(fixture.temp.path()), before) << test.what;
    }
}

TEST(CreateFolder, MakesAnAgendoFolderOfTheAskedKind)
{
    const Fixture fixture;
    // The parent's trailing slash and the spaces and tab around the name are dropped. `work` isn't
    // in the fixture either, so the missing parent is made on the way.
    const FolderNode node = fixture.repo->create_folder("work/", "  Team Bugs\t", FolderKind::Tasks);
    const fs::path folder = fixture.temp.path() / "work" / "Team Bugs";
    EXPECT_EQ(node.rel_path, "work/Team Bugs");
    EXPECT_EQ(node.name, "Team Bugs");
    EXPECT_EQ(node.parent, "work");
    // Depth counts the folders above: one here, for `work`, and zero for a folder at the top of
    // the repo.
    EXPECT_EQ(node.depth, 1u);
    EXPECT_TRUE(node.is_agendo);
    EXPECT_EQ(node.kind, FolderKind::Tasks);
    // The kind is read from the marker just written and not guessed from the name, which says bugs
    // while the caller asked for tasks.
    EXPECT_EQ(node.detected_by, "marker");
    EXPECT_TRUE(node.has_instructions);
    EXPECT_EQ(marker_kind_line(folder), "kind = \"tasks\"");
    EXPECT_EQ(slurp(folder / "AGENTS.md"), instructions::agents_text(std::nullopt, FolderKind::Tasks));
    EXPECT_EQ(*instructions::claude_text(std::nullopt), slurp(folder / "CLAUDE.md"));
}

TEST(CreateFolder, KindFromItemsThenNameThenMixed)
{
    const Fixture fixture;
    const auto& temp = fixture.temp;
    // Two bug reports in both shapes an item can have, a single file and a folder with a
    // README.md. Both have to count for the kind to come out as bugs, and for the total of two at
    // the end.
    temp.put("features/BUG-0003.md", item("BUG-0003", "bug"));
    temp.put("features/BUG-0004/README.md", item("BUG-0004", "bug"));
    // Exists but is empty, so there are no items to go by and the name decides.
    fs::create_directory(temp.path() / "Bug Reports");

    struct Case {
        std::string name;
        std::optional<FolderKind> asked;
        FolderKind kind;
    };
    for (const Case& test : std::vector<Case>{
             {"features", std::nullopt, FolderKind::Bugs},         // adopted: its two bug reports win over its name
             {"Bug Reports", FolderKind::Other, FolderKind::Bugs},  // Other counts as not asked
             {"todo", std::nullopt, FolderKind::Tasks},
             {".plans", std::nullopt, FolderKind::Features},
             {"notes", std::nullopt, FolderKind::Mixed},
         }) {
        const FolderNode node = fixture.repo->create_folder(std::nullopt, test.name, test.asked);
        EXPECT_EQ(node.kind, test.kind) << test.name;
        // The node and the marker on disk must name the same kind, or the next opening of the repo
        // would show another one.
        EXPECT_EQ(marker_kind_line(temp.path() / test.name), fmt::format("kind = \"{}\"", to_text(test.kind)))
            << test.name;
    }
    // Adopting keeps what was there.
    EXPECT_EQ(slurp(temp.path() / "features/BUG-0003.md"), item("BUG-0003", "bug"));
    EXPECT_EQ(fixture.repo->folder("features").bug_count, 2u);
}

TEST(CreateFolder, AdoptingKeepsTheOwnersAgentNotes)
{
    // The docs folder already has an AGENTS.md with no managed block in it, written by its owner.
    const Fixture fixture;
    fixture.temp.put("docs/AGENTS.md", "Run make before committing.\n");
    fixture.repo->create_folder(std::nullopt, "docs", FolderKind::Mixed);
    const std::string agents = slurp(fixture.temp.path() / "docs/AGENTS.md");
    // The managed block is put at the top and the owner's text follows it unchanged, after a blank
    // line or other line end.
    EXPECT_TRUE(agents.starts_with(instructions::begin_marker));
    EXPECT_TRUE(agents.ends_with("\nRun make before committing.\n"));
}

TEST(CreateFolderTree, MakesPlansBugsAndTasksAdoptingAgendoFoldersAsTheyAre)
{
    const Fixture fixture;
    const auto& temp = fixture.temp;
    // The existing bugs folder declares mixed: its kind stays so.
    temp.put("work/bugs/.agendo.toml", instructions::marker_text(FolderKind::Mixed));

    // An empty parent means the top of the repo, like no parent at all. With `true` the folder
    // also gets three subfolders, and the one for features is called `plans`.
    const std::vector<FolderNode> made = fixture.repo->create_folder_tree("", "work", true);
    EXPECT_EQ(paths_of(made), (std::vector<std::string>{"work", "work/plans", "work/bugs", "work/tasks"}));
    EXPECT_EQ(made[0].kind, FolderKind::Mixed);
    EXPECT_EQ(made[1].kind, FolderKind::Features);
    // The name `bugs` would suggest another kind, but a folder that already has a marker keeps
    // what it declares.
    EXPECT_EQ(made[2].kind, FolderKind::Mixed);
    EXPECT_EQ(made[3].kind, FolderKind::Tasks);
    EXPECT_EQ(slurp(temp.path() / "work/bugs/.agendo.toml"), instructions::marker_text(FolderKind::Mixed));
    // An existing agendo folder is taken over as it stands, so it isn't given instruction files
    // either.
    EXPECT_FALSE(fs::exists(temp.path() / "work/bugs/AGENTS.md"));
    EXPECT_FALSE(fs::exists(temp.path() / "work/features"));

    // With `false` only the folder itself is made, and its kind comes from its name.
    const std::vector<FolderNode> single = fixture.repo->create_folder_tree(std::nullopt, "Tasks", false);
    EXPECT_EQ(paths_of(single), std::vector<std::string>{"Tasks"});
    EXPECT_EQ(single[0].kind, FolderKind::Tasks);
    EXPECT_FALSE(fs::exists(temp.path() / "Tasks/plans"));
}

// The folders are made in the order work, plans, bugs, tasks, with nothing undone on failure. A
// file named `bugs` therefore leaves the first two complete and the last one never begun.
TEST(CreateFolderTree, AFileInTheWayEndsItAndKeepsWhatWasMade)
{
    const Fixture fixture;
    fixture.temp.put("work/bugs", "not a folder\n");
    const AgendoError error = caught([&] { fixture.repo->create_folder_tree(std::nullopt, "work", true); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::AlreadyExists);
    EXPECT_EQ(error.msg(), "A file named “work/bugs” already exists.");
    EXPECT_TRUE(fs::exists(fixture.temp.path() / "work/.agendo.toml"));
    EXPECT_TRUE(fs::exists(fixture.temp.path() / "work/plans/.agendo.toml"));
    EXPECT_FALSE(fs::exists(fixture.temp.path() / "work/tasks"));
}

TEST(MoveFolder, MovesEverythingAndReturnsTheNewNode)
{
    const Fixture fixture;
    const auto& temp = fixture.temp;
    // Declares the kind in a marker first, so the move has a marker and instruction files to carry
    // along besides the bug report.
    fixture.repo->set_folder_kind("x/a", FolderKind::Bugs);
    // Taken from the folder itself, so it can be compared with one taken at the new place.
    const auto inside = snapshot(temp.path() / "x/a");

    // The untidy path is put in order before use: "./x//a/" is x/a. The destination is the folder
    // to move into, so the result is a/b/a.
    const FolderNode moved = fixture.repo->move_folder("./x//a/", "a/b");
    EXPECT_EQ(moved.rel_path, "a/b/a");
    EXPECT_EQ(moved.parent, "a/b");
    EXPECT_EQ(moved.depth, 2u);
    EXPECT_EQ(moved.kind, FolderKind::Bugs);
    EXPECT_EQ(moved.bug_count, 1u);
    EXPECT_EQ(snapshot(temp.path() / "a/b/a"), inside);
    EXPECT_FALSE(fs::exists(temp.path() / "x/a"));

    // Where it already is: nothing moves.
    EXPECT_EQ(fixture.repo->move_folder("a/b/a", "a/b"), moved);
    EXPECT_EQ(snapshot(temp.path() / "a/b/a"), inside);

    fixture.repo->move_folder("mixed-bag", "y");
    // No destination means the top of the repo, where the node has no parent and depth zero. The
    // bag goes down and back up to show that its items survive both moves.
    const FolderNode back = fixture.repo->move_folder("y/mixed-bag", std::nullopt);
    EXPECT_EQ(back.rel_path, "mixed-bag");
    EXPECT_EQ(back.parent, std::nullopt);
    EXPECT_EQ(back.depth, 0u);
    EXPECT_EQ(slurp(temp.path() / "mixed-bag/BUG-0002.md"), item("BUG-0002", "bug"));
}

TEST(SetFolderKind, RewritesTheMarkerAndTheRulesKeepingTheOwnersNotes)
{
    const Fixture fixture;
    const auto& temp = fixture.temp;
    const fs::path folder = temp.path() / "x/a";
    // Notes by the owner, without a managed block, so the first change of kind has to add one.
    temp.put("x/a/AGENTS.md", "Team notes.\n");

    // An ordinary folder becomes an agendo folder of the kind declared.
    const FolderNode bugs = fixture.repo->set_folder_kind("x/a", FolderKind::Bugs);
    EXPECT_TRUE(bugs.is_agendo);
    EXPECT_EQ(bugs.detected_by, "marker");
    EXPECT_EQ(bugs.kind, FolderKind::Bugs);
    EXPECT_EQ(slurp(folder / ".agendo.toml"), instructions::marker_text(FolderKind::Bugs));
    // The block goes above the notes. The comparison is with the whole file, so nothing else may
    // be added.
    EXPECT_EQ(slurp(folder / "AGENTS.md"), instructions::managed_block(FolderKind::Bugs) + "\nTeam notes.\n");

    // The second change has to replace the first block: if it were stacked on top of the old one,
    // the rules for bugs would still be there and the comparison below would fail.
    const FolderNode mixed = fixture.repo->set_folder_kind("x/a", FolderKind::Mixed);
    EXPECT_EQ(mixed.kind, FolderKind::Mixed);
    EXPECT_EQ(slurp(folder / ".agendo.toml"), instructions::marker_text(FolderKind::Mixed));
    EXPECT_EQ(slurp(folder / "AGENTS.md"), instructions::managed_block(FolderKind::Mixed) + "\nTeam notes.\n");
    // Changing the kind rewrites the marker and the rules but not the items.
    EXPECT_EQ(slurp(folder / "BUG-0001.md"), item("BUG-0001", "bug"));

    // Mixed is always accepted, whatever the folder holds.
    EXPECT_EQ(fixture.repo->set_folder_kind("mixed-bag", FolderKind::Mixed).kind, FolderKind::Mixed);
    // An empty folder takes any single kind.
    EXPECT_EQ(fixture.repo->set_folder_kind("y", FolderKind::Tasks).kind, FolderKind::Tasks);
}

// AGENTS.md open in an editor is left to it: the kind changes in the marker and CLAUDE.md is
// written, but the open file isn't touched behind the editor's back.
TEST(SetFolderKind, LeavesAloneTheInstructionFilesItIsToldOf)
{
    const Fixture fixture;
    const auto& temp = fixture.temp;
    temp.put("x/a/AGENTS.md", "Team notes.\n");

    // The exceptions are paths from the top of the repo, matched in full. The second names a
    // CLAUDE.md in another folder, so it must not keep the one in x/a from being written.
    const FolderNode bugs = fixture.repo->set_folder_kind_except("x/a", FolderKind::Bugs, {"x/a/AGENTS.md", "x/b/CLAUDE.md"});

    EXPECT_EQ(bugs.kind, FolderKind::Bugs);
    // No managed block was added, so whoever has the file open has to bring in the rules for the
    // new kind.
    EXPECT_EQ(slurp(temp.path() / "x/a/AGENTS.md"), "Team notes.\n");
    EXPECT_EQ(slurp(temp.path() / "x/a/CLAUDE.md"), *instructions::claude_text(std::nullopt));
}
