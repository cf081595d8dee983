// Specs, Set Up, the new-item rule and the move of a legacy plans folder, on
// small fixture repos.
#include "repo/new_item_target.h"
#include "repo/repo.h"
#include "repo/planning/spec.h"

#include "fixtures.h"
#include "repo/planning/instructions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Minimal front matter that makes a file an item. The tests put it both in an item folder's
// README.md and in a flat BUG-0001.md, and one such flat file makes its folder an agendo folder
// without a marker.
const std::string item_text = "---\nid: BUG-0001\ntype: bug\ntitle: Crash\n---\n";

std::vector<std::string> md_paths(const std::vector<SpecFile>& specs)
{
    std::vector<std::string> out;
    for (const SpecFile& spec : specs) out.push_back(spec.md_path);
    return out;
}

// A call with `dir` that fails with this error.
struct Refusal {
    std::optional<std::string_view> dir;
    AgendoError::Kind kind;
    // Compared in full, so the wording, the curly quotes and the way the path is echoed are all
    // pinned.
    std::string msg;
};

// Runs the call with the case's dir, catches the AgendoError it throws and compares kind and
// message. The call is a parameter so that one table of refusals can be put to several methods, as
// create_spec and initialize share theirs below.
void expect_refused(const Refusal& refusal, const std::function<void(std::optional<std::string_view>)>& call)
{
    const AgendoError error = test::caught([&] { call(refusal.dir); });
    EXPECT_EQ(error.kind(), refusal.kind) << refusal.dir.value_or("<none>");
    EXPECT_EQ(error.msg(), refusal.msg);
}

// The folder holds its marker of `kind` and both instruction files.
void expect_agendo_files(const fs::path& folder, FolderKind kind)
{
    // Byte for byte against the text for this kind, so a folder that got the marker of another
    // kind fails.
    EXPECT_EQ(test::slurp(folder / ".agendo.toml"), instructions::marker_text(kind)) << folder;
    EXPECT_TRUE(instructions::has_instructions(folder)) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder / "CLAUDE.md")) << folder;
}

}  // namespace

namespace agendo {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// NewItemTarget. Without it a failed comparison would print raw bytes instead of the fields.
void PrintTo(const NewItemTarget& target, std::ostream* out)
{
    *out << "{" << target.folder << ", " << target.plans_folder << ", setup " << target.needs_setup << ", creates "
         << target.creates_folder << ", legacy " << target.legacy << "}";
}
}  // namespace agendo

// Three .plans folders compete: the root's with bugs, backend's with features and an empty one in
// docs. Each case checks which of them is picked and whether the folder for the type must still be
// made.
TEST(NewItemTarget, NearestPlansFolderAboveTheSelection)
{
    test::TempFolder repo;
    fs::create_directories(repo.path() / ".plans/bugs/BUG-brave-otter-7K2M");
    repo.put(".plans/bugs/BUG-brave-otter-7K2M/README.md", item_text);
    fs::create_directories(repo.path() / "backend/.plans/features");
    repo.put("backend/src/main.c", "int main;\n");
    // Bare on purpose: neither marker nor type folder is needed for a .plans directory to be
    // picked, but then the type folder counts as one to create.
    fs::create_directories(repo.path() / "docs/.plans");
    // A folder tree's features folder is named plans: not a legacy plans folder of .plans.
    repo.put(".plans/plans/.agendo.toml", instructions::marker_text(FolderKind::Features));
    repo.put("README.md", "# Repo\n");

    // Holds only what differs between the cases; needs_setup and legacy are false in all of them
    // and are filled in by the loop.
    struct Case {
        std::optional<std::string_view> selection;
        ItemType type;
        std::string folder;
        std::string plans_folder;
        bool creates_folder;
    };
    // For example, backend/src/main.c finds no .plans in backend/src and goes up to backend, which
    // has one. A feature goes to the existing backend/.plans/features, so nothing is created; a
    // bug goes to backend/.plans/bugs, which isn't there, so creates_folder is true.
    const std::vector<Case> cases = {
        {"backend/src/main.c", ItemType::Feature, "backend/.plans/features", "backend/.plans", false},
        {"backend/src/main.c", ItemType::Bug, "backend/.plans/bugs", "backend/.plans", true},
        {"/backend/", ItemType::Task, "backend/.plans/tasks", "backend/.plans", true},
        {".plans/bugs/BUG-brave-otter-7K2M/README.md", ItemType::Bug, ".plans/bugs", ".plans", false},
        // A selected plans folder is skipped itself and found again from the folder holding it.
        {"docs/.plans", ItemType::Task, "docs/.plans/tasks", "docs/.plans", true},
        {"docs//./.plans/", ItemType::Task, "docs/.plans/tasks", "docs/.plans", true},
        {".plans", ItemType::Bug, ".plans/bugs", ".plans", false},
        {".plans/plans", ItemType::Bug, ".plans/bugs", ".plans", false},
        {"README.md", ItemType::Feature, ".plans/features", ".plans", true},
        {"missing/file.md", ItemType::Feature, ".plans/features", ".plans", true},
        {std::nullopt, ItemType::Bug, ".plans/bugs", ".plans", false},
        {"", ItemType::Bug, ".plans/bugs", ".plans", false},
        // Out of the repo is no selection at all.
        {"../backend/src", ItemType::Bug, ".plans/bugs", ".plans", false},
    };
    for (const Case& c : cases) {
        const NewItemTarget target = planning::target_for_new(repo.path(), c.selection, c.type);
        // Filled by position: folder, plans folder, needs setup, creates folder, legacy. The last
        // three are all bools, so a swap would still compile.
        const NewItemTarget expected{c.folder, c.plans_folder, false, c.creates_folder, false};
        EXPECT_EQ(target, expected) << c.selection.value_or("<none>") << " " << type_word(c.type);
    }
}

// The target already names .plans/tasks although neither folder exists. Both flags are true:
// needs_setup for the missing plans folder, creates_folder for the missing type folder.
TEST(NewItemTarget, WithoutPlansFolderSetUpRunsFirst)
{
    test::TempFolder repo;
    repo.put("README.md", "# Repo\n");
    EXPECT_EQ(planning::target_for_new(repo.path(), "README.md", ItemType::Task),
              (NewItemTarget{".plans/tasks", ".plans", true, true, false}));
}

TEST(NewItemTarget, LegacyPlansCountsOnlyAsAnAgendoFolderSpeltExactly)
{
    {
        test::TempFolder repo;
        repo.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
        fs::create_directories(repo.path() / "plans/features");
        // The marker makes plans count, and its features folder exists, so nothing is created and
        // only the legacy flag is set.
        EXPECT_EQ(planning::target_for_new(repo.path(), std::nullopt, ItemType::Feature),
                  (NewItemTarget{"plans/features", "plans", false, false, true}));
        // Selecting a type folder doesn't bind the new item to it: the type decides, so a bug goes
        // to plans/bugs beside the selected features folder.
        EXPECT_EQ(planning::target_for_new(repo.path(), "plans/features", ItemType::Bug),
                  (NewItemTarget{"plans/bugs", "plans", false, true, true}));
        // A ".plans" directory wins, agendo folder or not.
        fs::create_directories(repo.path() / ".plans");
        // The new .plans is empty, so the same question now gives a folder to create, and legacy
        // turns false although plans is still there with its marker.
        EXPECT_EQ(planning::target_for_new(repo.path(), std::nullopt, ItemType::Feature),
                  (NewItemTarget{".plans/features", ".plans", false, true, false}));
    }
    {
        test::TempFolder repo;  // a code folder named plans isn't an agendo folder
        repo.put("plans/build.py", "print(1)\n");
        EXPECT_TRUE(planning::target_for_new(repo.path(), std::nullopt, ItemType::Feature).needs_setup);
    }
    {
        // The marker is valid here and only the capital letter differs, so the name alone rules
        // the folder out.
        test::TempFolder repo;
        repo.put("Plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
        EXPECT_TRUE(planning::target_for_new(repo.path(), std::nullopt, ItemType::Feature).needs_setup);
    }
}

TEST(Specs, NewSpecIsTheOutlineTitledByItsFolder)
{
    test::TempFolder repo;
    fs::create_directories(repo.path() / "backend");
    const auto agendo = AgendoRepo::open(repo.path().string());

    const SpecFile spec = agendo->create_spec("/backend/");
    // The slashes around the path are dropped before it is stored and used as title. The last
    // field is false while no agendo folder lies below backend; the SetUp tests below get true
    // once there is one.
    EXPECT_EQ(spec, (SpecFile{"backend/spec.md", "backend", "backend", false}));
    const std::string text = test::slurp(repo.path() / "backend/spec.md");
    // The second argument picks the wording: true for a component, false for the repo's own spec,
    // which speaks of a product instead.
    EXPECT_EQ(text, spec::template_text("backend", true));
    EXPECT_TRUE(text.starts_with("# backend\n\n<!-- One paragraph: what this component is, who it is for"));
    EXPECT_TRUE(text.ends_with("This spec is the big picture they fit into. -->\n"));
    // Pins the length of the outline: a line added to or taken from the template has to be
    // followed here.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);

    // No folder means the root. It has no path inside the repo to be named by, so the title is the
    // name of the root folder itself.
    const SpecFile root_spec = agendo->create_spec(std::nullopt);
    EXPECT_EQ(root_spec.md_path, "spec.md");
    EXPECT_EQ(root_spec.title, repo.path().filename().string());
    EXPECT_NE(test::slurp(repo.path() / "spec.md").find("what this product is"), std::string::npos);
}

TEST(Specs, RefusalsWriteNothing)
{
    test::TempFolder repo;
    repo.put("SPEC.md", "# Ours\n");
    repo.put(".plans/features/FEAT-0001-a/README.md", "---\nid: FEAT-0001\n---\n");
    repo.put(".plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    const auto agendo = AgendoRepo::open(repo.path().string());

    // SPEC.md at the root blocks a new spec.md, so the match ignores case. Messages echo the path
    // without its outer slashes but keep a doubled one inside, as in
    // “.plans//features/FEAT-0001-a”. Item folders are refused like the agendo folders around
    // them, and a path to a file is answered like a missing folder.
    const std::vector<Refusal> cases = {
        {std::nullopt, AgendoError::Kind::AlreadyExists, "“SPEC.md” already exists."},
        {"/", AgendoError::Kind::AlreadyExists, "“SPEC.md” already exists."},
        {".plans", AgendoError::Kind::Invalid,
         "“.plans” is an agendo folder. A spec.md belongs next to it, not inside it."},
        {".plans/features/", AgendoError::Kind::Invalid,
         "“.plans/features” is an agendo folder. A spec.md belongs next to it, not inside it."},
        {".plans//features/FEAT-0001-a", AgendoError::Kind::Invalid,
         "“.plans//features/FEAT-0001-a” is an agendo folder. A spec.md belongs next to it, not inside it."},
        {"/nope/", AgendoError::Kind::NotFound, "The folder “nope” doesn't exist."},
        {"SPEC.md", AgendoError::Kind::NotFound, "The folder “SPEC.md” doesn't exist."},
        {"../elsewhere", AgendoError::Kind::Invalid, "“../elsewhere” isn't a path inside the repo"},
    };
    // Taken after the repo is opened, so that the comparison after the loop covers the refused
    // calls alone.
    const auto before = test::snapshot(repo.path());
    for (const Refusal& refusal : cases) {
        expect_refused(refusal, [&](auto dir) { agendo->create_spec(dir); });
        // Set Up keeps an existing spec, and refuses the rest alike.
        if (refusal.kind != AgendoError::Kind::AlreadyExists) {
            expect_refused(refusal, [&](auto dir) { agendo->initialize(dir); });
        }
    }
    EXPECT_EQ(test::snapshot(repo.path()), before);
}

TEST(Specs, ListedRepoFirstThenComponentsByPathOutsideAgendoFolders)
{
    test::TempFolder repo;
    repo.put("cli/spec.md", "# CLI\n");
    repo.put("Backend/spec.md", "no heading\n");
    repo.put("spec.md", "# Product\n");
    repo.put("bugs/spec.md", "# An item\n");
    repo.put("bugs/BUG-0001.md", item_text);
    const auto agendo = AgendoRepo::open(repo.path().string());

    const std::vector<SpecFile> specs = agendo->spec_files();
    // bugs/spec.md is left out because BUG-0001.md beside it makes bugs an agendo folder.
    EXPECT_EQ(md_paths(specs), (std::vector<std::string>{"spec.md", "Backend/spec.md", "cli/spec.md"}));
    EXPECT_EQ(specs[0], (SpecFile{"spec.md", "", "Product", true}));
    // The file has no heading, so the title falls back to the folder's name, where spec.md above
    // takes “Product” from its own.
    EXPECT_EQ(specs[1], (SpecFile{"Backend/spec.md", "Backend", "Backend", false}));

    // The answer goes by the path, not by a file being there: new/component/spec.md doesn't exist
    // and still counts, and cli/SPEC.MD counts although the file on disk is spelt cli/spec.md.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"spec.md", true},   {"Backend/spec.md", true}, {"cli/SPEC.MD", true},          {"bugs/spec.md", false},
        {"bugs/x.md", false}, {"../spec.md", false},    {"new/component/spec.md", true},
    };
    for (const auto& [path, spec] : cases) EXPECT_EQ(agendo->is_spec_file(path), spec) << path;
}

TEST(SetUp, MakesSpecAndPlansFoldersOnce)
{
    test::TempFolder repo;
    repo.put("README.md", "# Repo\n");
    const auto agendo = AgendoRepo::open(repo.path().string());
    EXPECT_TRUE(agendo->needs_setup());

    const InitResult result = agendo->set_up();
    // Has to stop the test on failure, as the next line dereferences the optional.
    ASSERT_TRUE(result.spec);
    EXPECT_EQ(*result.spec, (SpecFile{"spec.md", "", repo.path().filename().string(), true}));
    EXPECT_EQ(test::slurp(repo.path() / "spec.md"), spec::template_text(repo.path().filename().string(), false));

    // The order matters, since the loop compares by index: the plans folder first, then features,
    // bugs and tasks.
    const std::vector<std::pair<std::string, FolderKind>> expected = {
        {".plans", FolderKind::Mixed},
        {".plans/features", FolderKind::Features},
        {".plans/bugs", FolderKind::Bugs},
        {".plans/tasks", FolderKind::Tasks},
    };
    ASSERT_EQ(result.folders.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.folders[i].rel_path, expected[i].first);
        EXPECT_EQ(result.folders[i].kind, expected[i].second) << expected[i].first;
        EXPECT_TRUE(result.folders[i].is_agendo);
        expect_agendo_files(repo.path() / expected[i].first, expected[i].second);
    }
    EXPECT_FALSE(agendo->needs_setup());
    EXPECT_FALSE(agendo->uses_legacy_plans());

    const auto after = test::snapshot(repo.path());
    // With the spec and the folders in place a second run reports nothing made, which equals a
    // default InitResult, and the snapshots show that it rewrote nothing either.
    EXPECT_EQ(agendo->set_up(), InitResult{});
    EXPECT_EQ(test::snapshot(repo.path()), after);
}

// An item file in docs/bugs is enough of an agendo folder for set_up to make no .plans.
// needs_setup asks about the plans folder alone, so it can stay true after a set_up that had
// nothing to do; don't wait for it to turn false.
TEST(SetUp, LeavesARepoWithSpecAndAgendoFolderAlone)
{
    test::TempFolder repo;
    repo.put("spec.md", "# Mine\n");
    repo.put("docs/bugs/BUG-0001.md", item_text);
    const auto agendo = AgendoRepo::open(repo.path().string());
    const auto before = test::snapshot(repo.path());

    EXPECT_EQ(agendo->set_up(), InitResult{});
    EXPECT_EQ(test::snapshot(repo.path()), before);
    EXPECT_TRUE(agendo->needs_setup());  // still no .plans
}

TEST(SetUp, ComponentGetsItsOwnSpecAndPlansAdoptingTypeFolders)
{
    test::TempFolder repo;
    // A type folder that exists without marker or instructions, holding a file that is no item.
    // Setting up has to add its own files there and leave this one as it is.
    repo.put("backend/.plans/bugs/notes.txt", "kept\n");
    const auto agendo = AgendoRepo::open(repo.path().string());

    const InitResult result = agendo->initialize("/backend/");
    ASSERT_TRUE(result.spec);
    EXPECT_EQ(*result.spec, (SpecFile{"backend/spec.md", "backend", "backend", true}));
    EXPECT_EQ(test::slurp(repo.path() / "backend/spec.md"), spec::template_text("backend", true));
    std::vector<std::string> paths;
    for (const FolderNode& folder : result.folders) paths.push_back(folder.rel_path);
    // The adopted bugs folder is reported along with the new ones, in the fixed order, so its
    // index below is 2.
    EXPECT_EQ(paths, (std::vector<std::string>{"backend/.plans", "backend/.plans/features", "backend/.plans/bugs",
                                               "backend/.plans/tasks"}));
    EXPECT_EQ(result.folders[2].kind, FolderKind::Bugs);
    expect_agendo_files(repo.path() / "backend/.plans/bugs", FolderKind::Bugs);
    EXPECT_EQ(test::slurp(repo.path() / "backend/.plans/bugs/notes.txt"), "kept\n");
    // Setting up a component leaves the root alone, even though the root has no spec yet.
    EXPECT_FALSE(fs::exists(repo.path() / "spec.md"));

    // An agendo folder below the component is enough; only its spec is made.
    repo.put("cli/docs/features/FEAT-0001.md", "---\nid: FEAT-0001\ntype: feature\n---\n");
    const InitResult cli = agendo->initialize("cli");
    EXPECT_EQ(cli.spec, (SpecFile{"cli/spec.md", "cli", "cli", true}));
    EXPECT_TRUE(cli.folders.empty());
    EXPECT_FALSE(fs::exists(repo.path() / "cli/.plans"));
}

TEST(SetUp, KeepsAnExistingSpecAndMakesTheFolders)
{
    test::TempFolder repo;
    repo.put("SPEC.md", "# Product\n");
    repo.put(".plans/tasks/todo.txt", "kept\n");
    const auto agendo = AgendoRepo::open(repo.path().string());

    const InitResult result = agendo->set_up();
    EXPECT_FALSE(result.spec);
    EXPECT_EQ(test::slurp(repo.path() / "SPEC.md"), "# Product\n");
    // Tells a second file apart from SPEC.md only where the file system heeds case.
    EXPECT_FALSE(fs::exists(repo.path() / "spec.md"));
    // Counts .plans and its three type folders, although .plans and .plans/tasks were there
    // before.
    ASSERT_EQ(result.folders.size(), 4u);
    EXPECT_EQ(result.folders[3].kind, FolderKind::Tasks);
    expect_agendo_files(repo.path() / ".plans/tasks", FolderKind::Tasks);
    EXPECT_FALSE(agendo->needs_setup());
}

TEST(PlansMigration, MovesTheLegacyFolderWithEverythingInIt)
{
    test::TempFolder repo;
    repo.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    repo.put("plans/BUG-0001-crash/README.md", item_text);
    repo.put("plans/BUG-0001-crash/images/a.png", "png");
    repo.put("spec.md", "# Product\n");
    const auto agendo = AgendoRepo::open(repo.path().string());
    // Taken of the folder itself, so that it can be compared with a snapshot of .plans after the
    // move, image and marker included.
    const auto before = test::snapshot(repo.path() / "plans");
    EXPECT_TRUE(agendo->uses_legacy_plans());
    EXPECT_FALSE(agendo->needs_setup());  // a legacy plans folder counts as set up

    const FolderNode moved = agendo->migrate_plans_folder(std::nullopt);
    EXPECT_EQ(moved.rel_path, ".plans");
    EXPECT_EQ(moved.kind, FolderKind::Mixed);
    // The returned node is counted from the moved content: the one item folder, BUG-0001-crash.
    EXPECT_EQ(moved.bug_count, 1u);
    EXPECT_FALSE(fs::exists(repo.path() / "plans"));
    EXPECT_EQ(test::snapshot(repo.path() / ".plans"), before);
    EXPECT_FALSE(agendo->uses_legacy_plans());
}

TEST(PlansMigration, RefusedWithoutWriting)
{
    test::TempFolder repo;
    repo.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    repo.put(".plans/x.md", "mine\n");
    repo.put("code/plans/build.py", "print(1)\n");
    const auto agendo = AgendoRepo::open(repo.path().string());

    // The root has a marked plans folder but also a .plans in the way. code/plans lacks a marker,
    // so it is answered as if it weren't there, just like the missing folder.
    const std::vector<Refusal> cases = {
        {std::nullopt, AgendoError::Kind::AlreadyExists, "“.plans” already exists. Move the items across by hand."},
        {"code", AgendoError::Kind::NotFound, "There is no “code/plans” agendo folder to move."},
        {"/missing/", AgendoError::Kind::NotFound, "There is no “missing/plans” agendo folder to move."},
        {"..", AgendoError::Kind::Invalid, "“../plans” isn't a path inside the repo"},
    };
    const auto before = test::snapshot(repo.path());
    for (const Refusal& refusal : cases) {
        expect_refused(refusal, [&](auto dir) { agendo->migrate_plans_folder(dir); });
    }
    EXPECT_EQ(test::snapshot(repo.path()), before);
    // A dangling link at the target is something too.
    fs::remove_all(repo.path() / ".plans");
    // The link's target doesn't exist, so a check that follows links, as fs::exists does, would
    // take the name for free. The link itself has to be looked at.
    fs::create_symlink("nowhere", repo.path() / ".plans");
    // An empty string means the root here, like no folder at all.
    EXPECT_EQ(test::caught([&] { agendo->migrate_plans_folder(""); }).kind(), AgendoError::Kind::AlreadyExists);
    EXPECT_TRUE(fs::is_symlink(repo.path() / ".plans"));
    EXPECT_TRUE(fs::is_directory(repo.path() / "plans"));
}
