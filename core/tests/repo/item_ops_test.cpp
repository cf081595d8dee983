// Item operations of AgendoRepo on small fixture repos: refusals that write
// nothing, new items, placement, renumbering, moves, conversion, setters,
// approval and id completion.
#include "repo/repo.h"

#include "model/classify.h"
#include "fixtures.h"
#include "repo/planning/instructions.h"
#include "repo/items/items.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

using namespace agendo;
using test::caught;
using test::slurp;
using test::snapshot;
namespace fs = std::filesystem;

namespace {

// Puts the two fences around the front matter lines. Nothing is added between `lines` and the
// closing fence, so `lines` must end in a newline: "id: BUG-0001\n" with the body "x" gives
// "---\nid: BUG-0001\n---\nx". An empty body leaves a file that ends at the fence.
std::string item_text(std::string_view lines, std::string_view body = "")
{
    return "---\n" + std::string(lines) + "---\n" + std::string(body);
}

// A repo set up as Set Up leaves it, with an ordinary code folder and a few items.
class ItemOps : public ::testing::Test {
protected:
    // The files go in before the repo is opened, so each test starts from a repo that finds them
    // in place. Tests that add files later with `temp.put` rely on the calls under test to see
    // them.
    ItemOps()
    {
        // A folder counts as an agendo folder through its marker file. `src` and the repo's root
        // get none on purpose: the refusal tests need an ordinary folder, and a README.md that
        // lies in no agendo folder.
        marker(".plans", FolderKind::Mixed);
        marker(".plans/features", FolderKind::Features);
        marker(".plans/bugs", FolderKind::Bugs);
        temp.put("src/main.cpp", "int main() {}\n");
        temp.put("README.md", "# Repo\n");
        // The item starts with "approved: no" and "implementation: none", so the tests of setters
        // and approval can see both change.
        temp.put(".plans/features/FEAT-brave-otter-7K2M-login/README.md",
                 item_text("id: FEAT-brave-otter-7K2M\ntype: feature\ntitle: Login\nstatus: proposed\n"
                           "implementation: none\napproved: no\n"));
        temp.put(".plans/bugs/crash.md", item_text("id: BUG-0001\ntype: bug\ntitle: Crash\nstatus: open\n"));
        // No front matter, hence no known type. Tests use this file where the type decides:
        // renumbering and conversion refuse it, while any status and any target folder are
        // accepted.
        temp.put(".plans/notes.md", "Some thoughts.\n");
        repo = AgendoRepo::open(temp.path().string());
    }

    void marker(const fs::path& folder, FolderKind kind) const
    {
        temp.put(folder / ".agendo.toml", instructions::marker_text(kind));
    }

    // These paths are relative to the repo, as the calls of AgendoRepo take them and as `md_path`
    // gives them back. To look at the file on disk, put `temp.path()` in front.
    static constexpr const char* login = ".plans/features/FEAT-brave-otter-7K2M-login/README.md";
    static constexpr const char* crash = ".plans/bugs/crash.md";
    static constexpr const char* notes = ".plans/notes.md";

    // Members are built in this order and destroyed in reverse. The fixed date is thus in force
    // before the repo is opened and until the fixture lets go of it, and the folder outlives the
    // fixture's pointer to the repo. Expected "updated" and "approved-on" values depend on this
    // date.
    test::ScopedEnv today{"AGENDO_TODAY", "2025-03-07"};
    test::TempFolder temp;
    std::shared_ptr<AgendoRepo> repo;
};

// Runs `call` on a fresh thread, where a seeded id sequence starts from its first draw.
template <typename Call>
auto on_fresh_thread(Call call)
{
    // The result is made empty first and assigned in the thread, so its type needs a default
    // constructor. The join comes before the return, which keeps the captured references valid. An
    // exception that left `call` here would end the whole test program, not just fail the test.
    decltype(call()) result;
    std::thread([&] { result = call(); }).join();
    return result;
}

}  // namespace

TEST_F(ItemOps, RefusalsWriteNothing)
{
    struct Case {
        std::string name;
        std::function<void()> call;
        AgendoError::Kind kind;
        std::string msg;
    };
    using K = AgendoError::Kind;
    const AgendoRepo& r = *repo;
    // Both links are made before the snapshot below, so they belong to the expected state. Their
    // targets are relative to the folder that holds the link, and both stay inside the repo: what
    // is tested is the refusal of links as such, not of paths that lead out.
    fs::create_symlink("crash.md", temp.path() / ".plans/bugs/alias.md");
    fs::create_directory_symlink("FEAT-brave-otter-7K2M-login", temp.path() / ".plans/features/FEAT-alias");
    // The expected messages also pin how input is echoed. A path comes back as it was typed, so
    // “.plans/bugs/” keeps its slash, while a status or progress value comes back trimmed and in
    // lower case: " Partial " is reported as “partial”. A progress key keeps its case.
    const std::vector<Case> cases = {
        {"blank title", [&] { r.create_item(".plans/bugs", ItemType::Bug, " \t "); }, K::Invalid, "Give the item a title."},
        {"ordinary folder", [&] { r.create_item("src", ItemType::Bug, "X"); }, K::Invalid,
         "“src” isn't an agendo folder."},
        {"wrong kind", [&] { r.create_item(".plans/bugs/", ItemType::Feature, "X"); }, K::Invalid,
         "“.plans/bugs/” is a bugs folder; it can't hold a feature."},
        {"missing folder", [&] { r.create_item("nope", ItemType::Bug, "X"); }, K::NotFound,
         "The folder “nope” doesn't exist."},
        {"create outside", [&] { r.create_item("../elsewhere", ItemType::Bug, "X"); }, K::Invalid,
         "“../elsewhere” isn't a path inside the repo"},
        {"move to ordinary", [&] { r.move_item(login, "src"); }, K::Invalid, "“src” isn't an agendo folder."},
        {"move wrong kind", [&] { r.move_item(login, ".plans/bugs"); }, K::Invalid,
         "“.plans/bugs” holds bugs only; a feature can't go there."},
        {"move outside", [&] { r.move_item("/etc/passwd.md", ".plans"); }, K::Invalid,
         "“/etc/passwd.md” isn't a path inside the repo"},
        {"move to outside", [&] { r.move_item(crash, "../.."); }, K::Invalid, "“../..” isn't a path inside the repo"},
        {"renumber untyped", [&] { r.renumber(notes); }, K::Invalid, "The item's type isn't known, so it can't get an id."},
        {"convert untyped", [&] { r.convert_to_folder(notes); }, K::Invalid,
         "Set the item's type (feature or bug) before converting it."},
        {"convert outside agendo", [&] { r.convert_to_folder("README.md"); }, K::NotFound,
         "README.md isn't inside an agendo folder."},
        // Converted, the link would leave two items of one id.
        {"convert a link", [&] { r.convert_to_folder(".plans/bugs/alias.md"); }, K::Invalid,
         "“.plans/bugs/alias.md” is a link to “.plans/bugs/crash.md”: convert that file instead."},
        // Moved, a link would lead nowhere from its new place.
        {"move a link", [&] { r.move_item(".plans/bugs/alias.md", ".plans"); }, K::Invalid,
         "“.plans/bugs/alias.md” is a link to “.plans/bugs/crash.md”: move that file instead."},
        {"move a linked item folder", [&] { r.move_item(".plans/features/FEAT-alias/README.md", ".plans"); }, K::Invalid,
         "“.plans/features/FEAT-alias” is a link to “.plans/features/FEAT-brave-otter-7K2M-login”: move that folder "
         "instead."},
        {"status", [&] { r.set_status(login, "finished"); }, K::Invalid,
         "“finished” isn't a feature status. Use one of: proposed, planned, in-progress, partial, done, dropped."},
        {"bug status", [&] { r.set_status(crash, " Partial "); }, K::Invalid,
         "“partial” isn't a bug status. Use one of: open, confirmed, in-progress, fixed, verified, wont-fix, duplicate."},
        {"priority", [&] { r.set_priority(login, "urgent"); }, K::Invalid, "Use one of: low, medium, high, critical."},
        {"priority outside agendo", [&] { r.set_priority("README.md", "high"); }, K::NotFound,
         "README.md isn't inside an agendo folder."},
        {"approve outside agendo", [&] { r.set_approved("README.md", true); }, K::NotFound,
         "README.md isn't inside an agendo folder."},
        {"progress key case", [&] { r.set_progress_field(login, "Implementation", "done"); }, K::Invalid,
         "“done” isn't a valid value for Implementation."},
        {"progress value", [&] { r.set_progress_field(crash, "fix", " Maybe"); }, K::Invalid,
         "“maybe” isn't a valid value for fix."},
        {"progress key", [&] { r.set_progress_field(crash, "status", "open"); }, K::Invalid,
         "“open” isn't a valid value for status."},
        {"unknown id", [&] { r.approve({"FEAT-calm-heron-2X9A"}); }, K::NotFound,
         "No item has the id “FEAT-calm-heron-2X9A”."},
        {"missing item", [&] { r.set_status(".plans/gone.md", "open"); }, K::Io, ""},
        {"complete outside", [&] { r.complete_front_matter_in_text("../x.md", "# X\n"); }, K::Invalid,
         "“../x.md” isn't a path inside the repo"},
    };
    // One snapshot serves the whole table: the cases run one after another on the same repo, so a
    // case that wrote something would also change what later ones see. The comparison at the end
    // tells that something was written, not by which case.
    const auto before = snapshot(temp.path());
    for (const Case& c : cases) {
        // `caught` also returns when nothing was thrown, with the message "no error", so a call
        // that wrongly succeeds fails the comparisons below instead of passing unnoticed.
        const AgendoError error = caught(c.call);
        EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.msg();
        // The message for a file that can't be read starts with its full path on disk. What
        // follows the colon is left open, which is why that case has an empty `msg` in the table.
        if (c.kind == K::Io) EXPECT_TRUE(error.msg().starts_with((temp.path() / ".plans/gone.md").string() + ": "));
        else EXPECT_EQ(error.msg(), c.msg) << c.name;
    }
    EXPECT_EQ(snapshot(temp.path()), before);
}

// A NUL byte cut these paths short on their way to the system calls: the
// write replaced the item itself, and the free-name loops never returned.
TEST_F(ItemOps, NulBytesInPathsAreRefusedAndWriteNothing)
{
    using namespace std::string_literals;
    const AgendoRepo& r = *repo;
    // The `s` suffix matters: it keeps the length of the literal, so "\0.bak"s has five
    // characters, where a plain literal would end at its first byte and the NUL would never reach
    // the call. The list covers the NUL at the start, in the middle and at the end of a path. The
    // number in a failure message is the place in this list, from 0.
    const std::vector<std::function<void()>> calls = {
        [&] { r.write_text(login + "\0.bak"s, "lost"); },
        [&] { r.create_item("\0/features"s, ItemType::Feature, "X"); },
        [&] { r.create_item_for(ItemType::Feature, "status", "\0fix"s); },
        [&] { r.move_item(login, "\0x/features"s); },
        [&] { r.set_status(crash + "\0"s, "fixed"); },
        [&] { r.create_folder(".plans\0"s, "x", std::nullopt); },
        [&] { AgendoRepo::open(temp.path().string() + "\0/elsewhere"s); },
    };
    const auto before = snapshot(temp.path());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const AgendoError error = caught(calls[i]);
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid) << i << ": " << error.msg();
        EXPECT_TRUE(error.msg().ends_with("can't be used as a path or name: it holds a NUL byte.")) << error.msg();
    }
    EXPECT_EQ(snapshot(temp.path()), before);
    // The first message is compared in full to pin how the NUL is shown: as a backslash and a
    // zero, so that the whole path, with the ".bak" behind the NUL, stays readable.
    EXPECT_EQ(caught(calls[0]).msg(), "“" + std::string(login) + "\\0.bak” can't be used as a path or name: it holds a NUL byte.");
}

// Writers refused what the attachment operations refuse: a folder link that
// leaves the repo. They followed it and wrote there.
TEST_F(ItemOps, WritersRefuseFolderLinksThatLeaveTheRepo)
{
    // The folder outside is a complete bugs folder, with a marker and an item. Without them the
    // calls could be refused because the folder is ordinary or the item missing, and the test
    // would pass without the link having been checked.
    const test::TempFolder elsewhere;
    elsewhere.put(".agendo.toml", instructions::marker_text(FolderKind::Bugs));
    elsewhere.put("crash.md", item_text("id: BUG-0002\ntype: bug\ntitle: Far\nstatus: open\n"));
    fs::create_symlink(elsewhere.path(), temp.path() / ".plans/bugs/linked");
    const AgendoRepo& r = *repo;
    const std::vector<std::function<void()>> calls = {
        [&] { r.set_status(".plans/bugs/linked/crash.md", "fixed"); },
        [&] { r.set_priority(".plans/bugs/linked/crash.md", "high"); },
        [&] { r.set_approved(".plans/bugs/linked/crash.md", true); },
        [&] { r.set_progress_field(".plans/bugs/linked/crash.md", "fix", "done"); },
        [&] { r.renumber(".plans/bugs/linked/crash.md"); },
        [&] { r.write_text(".plans/bugs/linked/crash.md", "lost"); },
        [&] { r.write_text(".plans/bugs/linked/new.md", "lost"); },
        [&] { r.create_folder(".plans/bugs/linked", "sub", std::nullopt); },
        [&] { r.create_item(".plans/bugs/linked", ItemType::Bug, "Far away"); },
        [&] { r.move_item(crash, ".plans/bugs/linked"); },
        [&] { r.set_folder_kind(".plans/bugs/linked", FolderKind::Mixed); },
        [&] { r.write_instructions(".plans/bugs/linked"); },
        [&] { r.assign_missing_ids(".plans/bugs/linked"); },
    };
    const auto before = snapshot(elsewhere.path());
    // Both sides are watched because a call can do harm on either: a setter would write outside,
    // while a move of `crash` would also take the file out of the repo.
    const auto inside = snapshot(temp.path());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const AgendoError error = caught(calls[i]);
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid) << i << ": " << error.msg();
        // There is no closing quote in the expected start, since calls differ in the path they
        // name: some name the linked folder, others may name a file below it.
        EXPECT_TRUE(error.msg().starts_with("“.plans/bugs/linked")) << i << ": " << error.msg();
        EXPECT_NE(error.msg().find("” leads outside the repo (through a symlink)"), std::string::npos) << i << ": " << error.msg();
    }
    EXPECT_EQ(snapshot(elsewhere.path()), before);
    EXPECT_EQ(snapshot(temp.path()), inside);
}

// A crash between making the item's file and filling it left an empty
// README.md, listed as an item without id or front matter. The child here is
// killed (SIGXFSZ) at its first byte written, the worst moment for a create.
TEST_F(ItemOps, ACrashDuringCreateLeavesNoEmptyItem)
{
    // Taken before the fork, as the measure for the end of the test: whatever the child leaves
    // behind must change neither the list of items nor the ids in use.
    const std::vector<ItemSummary> listed = repo->list_items(".plans/bugs");
    const std::vector<std::string> ids = repo->ids_in_use();
    // Under AddressSanitizer a fork while the journal's thread allocates leaves the child's allocator locked.
    repo->finish_arming();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the limit at zero bytes, the first write to a regular file raises SIGXFSZ, whose
        // default action ends the process. Making folders and empty files is still allowed, so the
        // child gets as far as it can without writing content.
        const rlimit no_bytes{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &no_bytes);
        // This should not return. If it does, `_exit` ends the child with a normal status, which
        // the parent's check for a signal catches. `_exit` rather than `exit` also keeps the child
        // from running the exit handlers it copied from the parent, and from going on with the
        // tests.
        repo->create_item(".plans/bugs", ItemType::Bug, "Interrupted");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without this check the rest would prove nothing: a child that ended in some other way may
    // never have reached the moment between making the file and filling it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

    // The fixture's only item in `.plans/bugs` is the single file crash.md, so any README.md found
    // below it must come from the child. `front()` in the message is evaluated only when the check
    // fails, that is, when the list isn't empty.
    std::vector<fs::path> item_files;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path() / ".plans/bugs")) {
        if (entry.path().filename() == "README.md") item_files.push_back(entry.path());
    }
    EXPECT_TRUE(item_files.empty()) << item_files.front();

    // What a kill leaves, a temporary file with the whole text in it, is no item either.
    const std::vector<std::string> names = temp.names(".plans/bugs");
    // The parent can't know the id the child drew, so the folder is found by the end of its name,
    // the slug of the title "Interrupted". It must exist, as the next steps put a file into it.
    const auto made = std::find_if(names.begin(), names.end(), [](const std::string& name) { return name.ends_with("-interrupted"); });
    ASSERT_NE(made, names.end());
    temp.put(fs::path(".plans/bugs") / *made / ".README.md.0123456789abcdef.agendo-tmp", item_text("id: BUG-0003\ntype: bug\ntitle: Half\n"));
    temp.put(".plans/bugs/.crash.md.0123456789abcdef.agendo-tmp", item_text("id: BUG-0004\ntype: bug\n"));
    // The leftovers carry ids of their own, BUG-0003 and BUG-0004. If either were read as an item,
    // both the number of items and the ids would differ from those taken before the fork.
    EXPECT_EQ(repo->list_items(".plans/bugs").size(), listed.size());
    EXPECT_EQ(repo->ids_in_use(), ids);
}

TEST_F(ItemOps, CreatesItemFolderWithNewItemText)
{
    // The blanks around the title are dropped, but its colon stays in the title and front matter.
    // For the folder's name the title becomes a slug: "Crash: on save" turns into "crash-on-save",
    // the colon and blank giving a single hyphen.
    const ItemSummary item = repo->create_item(".plans/bugs", ItemType::Bug, "  Crash: on save  ");
    ASSERT_TRUE(item.id && item.item_dir);
    EXPECT_TRUE(classify::parse_id(*item.id));
    EXPECT_EQ(item.item_dir, ".plans/bugs/" + *item.id + "-crash-on-save");
    EXPECT_EQ(item.md_path, *item.item_dir + "/README.md");
    EXPECT_EQ(item.folder, ".plans/bugs");
    EXPECT_EQ(item.title, "Crash: on save");
    // The whole file is compared: front matter from the trimmed title and the fixture's date,
    // directly followed by the template for a bug. A change to either helper changes both sides,
    // so this checks how they are put together, not their wording.
    EXPECT_EQ(slurp(temp.path() / item.md_path),
              items::new_front_matter(*item.id, ItemType::Bug, "Crash: on save", "2025-03-07") +
                  items::item_template(ItemType::Bug, "Crash: on save"));
    EXPECT_TRUE(fs::exists(temp.path() / ".plans/bugs/AGENTS.md"));

    // Same title again: the id tells the folders apart. A long title's slug stops at 49 bytes.
    const ItemSummary again = repo->create_item(".plans/bugs", ItemType::Bug, "Crash: on save");
    EXPECT_NE(again.item_dir, item.item_dir);
    const ItemSummary mixed = repo->create_item(".plans", ItemType::Task, std::string(100, 'a'));
    // Of the 100 letters, 48 remain after the id and its hyphen. `.plans` is a mixed folder, so it
    // takes a task directly when it is named as the target.
    EXPECT_EQ(fs::path(*mixed.item_dir).filename(), *mixed.id + "-" + std::string(48, 'a'));
    EXPECT_EQ(mixed.folder, ".plans");
}

TEST_F(ItemOps, NewItemNeverTakesANameThatAppeared)
{
    // With the seed set, each fresh thread draws the same sequence. The id that `next_id` returns
    // on one thread is therefore the one `create_item` will draw on the next, which lets the test
    // occupy the folder's name beforehand.
    const test::ScopedEnv seed("AGENDO_SCOUTRY_ID_SEED", "7");
    const std::string id = on_fresh_thread([&] { return repo->next_id(ItemType::Feature); });
    // A dangling link looks free to a name search, but mkdir can't take it.
    const fs::path taken = temp.path() / ".plans/features" / (id + "-search");
    fs::create_symlink("nowhere", taken);
    const ItemSummary item = on_fresh_thread([&] { return repo->create_item(".plans/features", ItemType::Feature, "Search"); });
    EXPECT_EQ(item.id, id);
    // The clash is settled by a number at the end of the name, not by a new id: with "-search"
    // taken, the folder ends in "-search-2" and the item keeps the id that was foretold.
    EXPECT_EQ(item.item_dir, ".plans/features/" + id + "-search-2");
    EXPECT_EQ(fs::read_symlink(taken), "nowhere");
}

TEST_F(ItemOps, IdsAreNewAndNextIdReservesNothing)
{
    const std::vector<std::string> ids = repo->ids_in_use();
    EXPECT_EQ(ids, (std::vector<std::string>{"BUG-0001", "FEAT-brave-otter-7K2M"}));
    // Asking for an id leaves no trace: only ids that stand in the repo's items count as in use. A
    // caller that wants to keep the id has to write it into an item.
    const std::string next = repo->next_id(ItemType::Task);
    EXPECT_TRUE(next.starts_with("TASK-")) << next;
    EXPECT_EQ(repo->ids_in_use(), ids);
}

TEST(ItemPlacement, TargetDefaultAndSuggestedParent)
{
    // This test builds its own repo because it needs two separate scopes: `.plans`, with folders
    // for features and bugs but none for tasks, and `work`, a mixed folder with nothing below it.
    const test::TempFolder temp;
    const auto mark = [&](const fs::path& folder, FolderKind kind) {
        temp.put(folder / ".agendo.toml", instructions::marker_text(kind));
    };
    mark(".plans", FolderKind::Mixed);
    mark(".plans/features", FolderKind::Features);
    mark(".plans/bugs", FolderKind::Bugs);
    mark("work", FolderKind::Mixed);
    const auto repo = AgendoRepo::open(temp.path().string());

    EXPECT_EQ(repo->default_folder(), ".plans");
    // .plans sorts its items into type folders, so a task finds no folder.
    EXPECT_EQ(repo->target_folder(std::nullopt, ItemType::Task), std::nullopt);
    EXPECT_EQ(repo->suggested_parent(std::string_view(".plans")), ".plans");
    EXPECT_EQ(repo->target_folder(std::string_view(".plans"), ItemType::Feature), ".plans/features");
    // Single-type folders in any scope come before the selected mixed folder.
    EXPECT_EQ(repo->target_folder(std::string_view("work"), ItemType::Bug), ".plans/bugs");
    // A file may be given as the selection, and stands for the folder it lies in; here it doesn't
    // even exist. `work` has no type folders below it, so it takes the task itself, where `.plans`
    // gave none.
    EXPECT_EQ(repo->target_folder(std::string_view("work/x.md"), ItemType::Task), "work");
    EXPECT_EQ(repo->suggested_parent(std::string_view("work/x.md")), "work");
    EXPECT_EQ(repo->suggested_parent(std::nullopt), ".plans");
}

TEST(ItemPlacement, DefaultFolder)
{
    struct Case {
        std::vector<std::string> folders;
        std::optional<std::string> expected;
    };
    // `.plans` wins although it is named second, and without it another marked folder is taken. A
    // `.plans` further down counts too. With no marked folder at all there is no default, and then
    // no suggested parent either.
    const std::vector<Case> cases = {
        {{"Plans", ".plans"}, ".plans"},
        {{"Plans", "docs"}, "Plans"},
        {{"docs/.plans"}, "docs/.plans"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const test::TempFolder temp;
        temp.put("src/main.cpp", "int main() {}\n");
        for (const std::string& folder : c.folders) {
            temp.put(fs::path(folder) / ".agendo.toml", instructions::marker_text(FolderKind::Mixed));
        }
        const auto repo = AgendoRepo::open(temp.path().string());
        EXPECT_EQ(repo->default_folder(), c.expected) << c.folders.size();
        if (!c.expected) {
            EXPECT_EQ(repo->suggested_parent(std::nullopt), std::nullopt);
        }
    }
}

TEST_F(ItemOps, RenumberRenamesFolderWhenItStartsWithTheId)
{
    // The id occurs twice, in the front matter and at the start of the folder's name, and both
    // change together. The slug "-login" stays, and the old folder is gone, so callers must go on
    // with the returned path.
    const ItemSummary item = repo->renumber(login);
    ASSERT_TRUE(item.id && item.item_dir);
    EXPECT_NE(item.id, "FEAT-brave-otter-7K2M");
    EXPECT_EQ(item.item_dir, ".plans/features/" + *item.id + "-login");
    EXPECT_EQ(item.updated, "2025-03-07");
    EXPECT_FALSE(fs::exists(temp.path() / ".plans/features/FEAT-brave-otter-7K2M-login"));

    // This folder's name doesn't start with the item's id, so renumbering rewrites the front
    // matter alone and the path stays valid.
    temp.put(".plans/features/login/README.md", item_text("id: FEAT-0003\ntype: feature\n"));
    const ItemSummary kept = repo->renumber(".plans/features/login/README.md");
    EXPECT_EQ(kept.item_dir, ".plans/features/login");
    EXPECT_NE(kept.id, "FEAT-0003");

    // A folder named after its id when the file has none; a single file keeps its name.
    temp.put(".plans/bugs/bug-calm-heron-2x9a-freeze/README.md", "# Freeze\n");
    const ItemSummary freeze = repo->renumber(".plans/bugs/bug-calm-heron-2x9a-freeze/README.md");
    // An empty id becomes "?" here, so that a missing id shows as a failed comparison instead of
    // reading an empty optional.
    EXPECT_EQ(freeze.item_dir, ".plans/bugs/" + freeze.id.value_or("?") + "-freeze");
    EXPECT_EQ(repo->renumber(crash).md_path, crash);
}

TEST_F(ItemOps, MoveIntoOwnFolderMovesNothing)
{
    // Four spellings of the folder the item is already in. Were they compared as plain text, the
    // last three would look like other folders; the search for a free name would then meet
    // crash.md itself and rename it to crash-2.md.
    for (const char* own : {".plans/bugs", ".plans/bugs/", "./.plans/bugs", ".plans//bugs/."}) {
        const ItemSummary item = repo->move_item(crash, own);
        EXPECT_EQ(item.md_path, crash) << own;
    }
    // This link leads to a folder inside the repo, so it is accepted as a target, unlike one that
    // leads out. It resolves to the item's own folder, and again nothing moves.
    fs::create_directory_symlink(temp.path() / ".plans/bugs", temp.path() / ".plans/bug-link");
    EXPECT_EQ(repo->move_item(crash, ".plans/bug-link").md_path, crash);
    // The exact list proves that no numbered copy was left and that a move to the same place adds
    // no other file.
    EXPECT_EQ(temp.names(".plans/bugs"), (std::vector<std::string>{".agendo.toml", "crash.md"}));
}

TEST_F(ItemOps, MoveTakesTheFirstFreeNameAndReplacesNothing)
{
    // The name the item wants in the archive is already used by someone else's folder. It must
    // stay as it is, so the moved folder gets "-2" at its end.
    temp.put("archive/FEAT-brave-otter-7K2M-login/README.md", "# Someone else's\n");
    marker("archive", FolderKind::Mixed);
    const ItemSummary moved = repo->move_item(login, "archive");
    EXPECT_EQ(moved.md_path, "archive/FEAT-brave-otter-7K2M-login-2/README.md");
    // A move changes where an item lies, not what it says: the fixture's item has no "updated"
    // field and gets none, unlike after renumbering or a setter.
    EXPECT_EQ(moved.updated, std::nullopt);
    EXPECT_EQ(slurp(temp.path() / "archive/FEAT-brave-otter-7K2M-login/README.md"), "# Someone else's\n");

    // A dangling link at the target name is skipped, not replaced.
    fs::create_symlink("nowhere", temp.path() / "archive/crash.md");
    EXPECT_EQ(repo->move_item(crash, "archive").md_path, "archive/crash-2.md");
    EXPECT_EQ(fs::read_symlink(temp.path() / "archive/crash.md"), "nowhere");

    // An item of unknown type goes anywhere.
    EXPECT_EQ(repo->move_item(notes, ".plans/bugs").md_path, ".plans/bugs/notes.md");
}

TEST_F(ItemOps, ConvertsSingleFileToItemFolder)
{
    // The item has a type but no id, and its title differs from the file's name, which shows that
    // the conversion supplies an id and names the folder after the title: search.md ends up in a
    // folder ending in "-fast-search".
    temp.put(".plans/features/search.md",
             item_text("type: feature\ntitle: Fast search\n", "See [spec](spec.md), ![s](images/s.png), [w](https://x.y).\n"));
    const ItemSummary item = repo->convert_to_folder(".plans/features/search.md");
    ASSERT_TRUE(item.id && item.item_dir);
    EXPECT_EQ(item.item_dir, ".plans/features/" + *item.id + "-fast-search");
    EXPECT_FALSE(fs::exists(temp.path() / ".plans/features/search.md"));
    const std::string text = slurp(temp.path() / item.md_path);
    // The lines already there keep their order and come first; the missing fields follow, the new
    // id and then the status a feature starts with.
    EXPECT_TRUE(text.starts_with("---\ntype: feature\ntitle: Fast search\nid: " + *item.id + "\nstatus: proposed\n"))
        << text;
    // The text now lies one folder deeper, so its relative links gain "../" to reach the same
    // targets as before. The web address is left alone.
    EXPECT_TRUE(text.ends_with("---\nSee [spec](../spec.md), ![s](../images/s.png), [w](https://x.y).\n")) << text;

    const auto before = snapshot(temp.path());
    // For an item that already has its folder, the call returns the item unchanged and writes
    // nothing, so it may be repeated.
    EXPECT_EQ(repo->convert_to_folder(item.md_path), item);
    EXPECT_EQ(snapshot(temp.path()), before);
}

// A private item stays private: the new README.md used to get default
// permissions and the caller as owner, whatever the item's were.
TEST_F(ItemOps, ConvertingKeepsTheItemsModeAndOwner)
{
    // The umask is fixed so that the outcome doesn't depend on who runs the tests. With 022 new
    // files would get 0644 and new folders 0755, so the cases with tighter modes show that the
    // mode was carried over. It belongs to the whole process, hence the restoring at the end.
    const mode_t umask_before = ::umask(022);
    // Another owner can be given only by a privileged process.
    const bool privileged = ::geteuid() == 0;
    // When privileged, the ids differ from the caller's, so the check below can tell a kept owner
    // from a default one. Otherwise the caller's own ids are used, which any process may set on
    // its own files.
    const uid_t owner = privileged ? 4242 : ::geteuid();
    const gid_t group = privileged ? 4343 : ::getegid();
    // The folder's mode follows from the file's: whoever may read the file may also enter the
    // folder. So 0640 becomes 0750 and 0604 becomes 0705, while 0755 already has those bits and
    // stays.
    const struct {
        mode_t file, folder;
    } cases[] = {{0600, 0700}, {0640, 0750}, {0755, 0755}, {0644, 0755}, {0604, 0705}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{:o}", c.file));
        const std::string name = fmt::format(".plans/features/private-{:o}.md", c.file);
        const fs::path file = temp.put(name, item_text("type: feature\ntitle: Private\n"));
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.file), 0);

        const ItemSummary item = repo->convert_to_folder(name);
        ASSERT_TRUE(item.item_dir);
        struct stat readme {}, folder {};
        ASSERT_EQ(::stat((temp.path() / item.md_path).c_str(), &readme), 0);
        ASSERT_EQ(::stat((temp.path() / *item.item_dir).c_str(), &folder), 0);
        // `st_mode` also holds the kind of file; the mask keeps the permission bits alone, so that
        // file and folder can be compared with plain modes.
        EXPECT_EQ(readme.st_mode & 07777, c.file);
        EXPECT_EQ(folder.st_mode & 07777, c.folder);
        for (const struct stat* made : {&readme, &folder}) {
            EXPECT_EQ(made->st_uid, owner);
            EXPECT_EQ(made->st_gid, group);
        }
    }
    ::umask(umask_before);
}

TEST_F(ItemOps, SettersWriteTheFieldAndUpdated)
{
    // The value is trimmed and put in lower case before it is checked and written. Setting a
    // feature to done also brings its implementation along, from "none" to "done".
    ItemSummary item = repo->set_status(login, " Done ");
    EXPECT_EQ(item.status, "done");
    EXPECT_EQ(item.implementation, "done");
    EXPECT_EQ(item.updated, "2025-03-07");

    item = repo->set_priority(login, "HIGH");
    EXPECT_EQ(item.priority, "high");
    item = repo->set_progress_field(login, "done", " Yes");  // not checked against the type
    EXPECT_EQ(item.done, true);
    EXPECT_EQ(item.status, "done");

    // An item of unknown type takes any status, and nothing else changes.
    const std::string before = slurp(temp.path() / notes);
    item = repo->set_status(notes, "whatever");
    EXPECT_EQ(item.status, "whatever");
    // A file without front matter gets one, holding just the field that was set and the date. Its
    // old text follows unchanged after a blank line.
    EXPECT_EQ(slurp(temp.path() / notes), "---\nstatus: whatever\nupdated: 2025-03-07\n---\n\n" + before);
}

TEST_F(ItemOps, ApproveStopsAtTheFirstFailureAndRevokeWithdraws)
{
    temp.put(".plans/bugs/freeze.md", item_text("id: BUG-0002\ntype: bug\ntitle: Freeze\n"));
    // The list is worked through in order and nothing is rolled back: the first item, found
    // although its id is in lower case, stays approved, the unknown id raises the error, and
    // BUG-0002 behind it is never reached.
    const AgendoError error = caught([&] { repo->approve({"feat-brave-otter-7k2m", "BUG-0099", "BUG-0002"}); });
    EXPECT_EQ(error.msg(), "No item has the id “BUG-0099”.");
    EXPECT_EQ(repo->item(login).approved, true);
    EXPECT_EQ(repo->item(login).approved_on, "2025-03-07");
    EXPECT_EQ(repo->item(".plans/bugs/freeze.md").approved, std::nullopt);

    // An entry may be an id or a path, mixed in one call, and the results come back in the order
    // asked for.
    const std::vector<ItemSummary> approved = repo->approve({"BUG-0002", crash});
    ASSERT_EQ(approved.size(), 2u);
    EXPECT_EQ(approved[1].md_path, crash);
    EXPECT_EQ(approved[1].approved, true);

    const std::vector<ItemSummary> revoked = repo->revoke({"FEAT-brave-otter-7K2M"});
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_EQ(revoked[0].approved, false);
    EXPECT_EQ(revoked[0].approved_on, std::nullopt);
    // Revoking removes the line with the approval's date from the file; a value that merely reads
    // as empty would not pass.
    EXPECT_EQ(slurp(temp.path() / login).find("approved-on"), std::string::npos);
}

TEST_F(ItemOps, AssignMissingIdsCompletesEveryItemOnce)
{
    // Three stages of incompleteness: no front matter at all, front matter without id and type,
    // and an id whose prefix contradicts the type.
    temp.put(".plans/features/a.md", "# Alpha\n");
    temp.put(".plans/features/b.md", item_text("title: Beta\nstatus: done\n"));
    temp.put(".plans/features/c.md", item_text("type: feature\nid: BUG-0005\n"));  // an id of another type is replaced
    const std::vector<std::string> changed = repo->assign_missing_ids(".plans/features");
    // The login item is listed too, although it has an id: the call reports the files it completed
    // in any way, not just those that got an id.
    EXPECT_EQ(changed, (std::vector<std::string>{".plans/features/FEAT-brave-otter-7K2M-login/README.md",
                                                 ".plans/features/a.md", ".plans/features/b.md",
                                                 ".plans/features/c.md"}));
    std::vector<std::string> ids = repo->ids_in_use();
    // Five ids: the two of the fixture and one for each of the three files added here. Sorting
    // them first puts equal ids side by side, where `adjacent_find` can see them.
    EXPECT_EQ(ids.size(), 5u);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    const ItemSummary beta = repo->item(".plans/features/b.md");
    // The missing fields are derived from those present: an item that is already done is taken to
    // be implemented and approved.
    EXPECT_EQ(beta.implementation, "done");
    EXPECT_EQ(beta.approved, true);
    EXPECT_TRUE(beta.id && beta.id->starts_with("FEAT-"));

    // A completed folder has nothing left to do, so a second run changes no file. A folder that
    // holds no items gives an empty list rather than an error.
    EXPECT_TRUE(repo->assign_missing_ids(".plans/features").empty());
    EXPECT_TRUE(repo->assign_missing_ids("src").empty());
}

TEST_F(ItemOps, AssignMissingIdsLeavesSkippedFilesAlone)
{
    temp.put(".plans/features/a.md", "# Alpha\n");
    temp.put(".plans/features/b.md", "# Beta\n");
    const std::vector<std::string> changed =
        repo->assign_missing_ids_except(".plans/features", {".plans/features/a.md"});
    // The two files are counted one by one instead of comparing the whole list, because the login
    // item is completed in the same run, as in the test above.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), ".plans/features/b.md"), 1);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), ".plans/features/a.md"), 0);
    EXPECT_EQ(slurp(temp.path() / ".plans/features/a.md"), "# Alpha\n");
}

TEST_F(ItemOps, CompleteFrontMatterInTextWritesNothing)
{
    temp.put(".plans/bugs/new.md", "# Hang\n");
    const auto before = snapshot(temp.path());
    // The path serves to tell the item's type from its folder, here bug, and the text is the one
    // passed in. The title comes from the heading. The caller gets the completed text back and
    // decides whether to save it.
    const auto text = repo->complete_front_matter_in_text(".plans/bugs/new.md", "# Hang\n");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("---\nid: BUG-")) << *text;
    EXPECT_NE(text->find("title: Hang\n"), std::string::npos);
    // No value means that there is nothing to add: the text from the first call is already
    // complete. A caller can tell this from a changed text without comparing.
    EXPECT_EQ(repo->complete_front_matter_in_text(crash, *text), std::nullopt);
    EXPECT_EQ(snapshot(temp.path()), before);
}

// Agent rules, a folder's own README.md, an attachment and a spec gained a
// feature's front matter from the calls that complete an item or set its fields.
TEST_F(ItemOps, FilesThatAreNoItemsGetNoItemFields)
{
    const std::string item_folder = ".plans/features/FEAT-brave-otter-7K2M-login";
    // A README.md counts as the text of the folder it lies in and so is looked up in the folder
    // above. That is why `.plans/features/README.md` is refused on behalf of `.plans`, and
    // `.plans/README.md` is said to lie in no agendo folder: above it is only the repo's root.
    const std::vector<std::pair<std::string, std::string>> not_items = {
        {".plans/features/AGENTS.md", "“.plans/features/AGENTS.md” isn't an item of “.plans/features”."},
        {".plans/features/CLAUDE.md", "“.plans/features/CLAUDE.md” isn't an item of “.plans/features”."},
        {".plans/features/README.md", "“.plans/features/README.md” isn't an item of “.plans”."},
        {".plans/README.md", ".plans/README.md isn't inside an agendo folder."},
        {item_folder + "/attachments/meeting.md",
         "“" + item_folder + "/attachments/meeting.md” isn't an item of “.plans/features”."},
        {item_folder + "/images/notes.md", "“" + item_folder + "/images/notes.md” isn't an item of “.plans/features”."},
        {"spec.md", "spec.md isn't inside an agendo folder."},
    };
    // The line "id: none here" stands in the text, not between fences, so it must not be taken for
    // a field.
    for (const auto& [path, message] : not_items) temp.put(path, "# Rules\n\nid: none here\n");
    const AgendoRepo& r = *repo;
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> calls = {
        {"complete", [&](const std::string& path) { r.complete_front_matter_in_text(path, "# Rules\n"); }},
        {"status", [&](const std::string& path) { r.set_status(path, "done"); }},
        {"priority", [&](const std::string& path) { r.set_priority(path, "high"); }},
        {"approval", [&](const std::string& path) { r.set_approved(path, true); }},
        {"progress", [&](const std::string& path) { r.set_progress_field(path, "implementation", "done"); }},
        {"new id", [&](const std::string& path) { r.renumber(path); }},
        {"convert", [&](const std::string& path) { r.convert_to_folder(path); }},
    };
    const auto before = snapshot(temp.path());
    // Seven files against seven calls: the reason for a refusal depends on the file alone, so
    // every call must give the same message for it.
    for (const auto& [path, message] : not_items) {
        EXPECT_FALSE(r.is_item_file(path)) << path;
        for (const auto& [name, call] : calls) {
            EXPECT_EQ(caught([&] { call(path); }).msg(), message) << name << " " << path;
        }
    }
    EXPECT_EQ(snapshot(temp.path()), before);
    EXPECT_TRUE(r.is_item_file(login));
    EXPECT_TRUE(r.is_item_file(notes));
    // A path that leads out of the repo simply is no item here; this question doesn't throw,
    // unlike the calls that write.
    EXPECT_FALSE(r.is_item_file("../x.md"));

    const std::vector<std::string> open = {".plans/features/AGENTS.md", login, item_folder + "/attachments/meeting.md",
                                           notes, crash};
    // Only items that belong directly to the given folder are kept. Of the same five files
    // `.plans` yields just notes.md, since login and crash belong to the type folders below it.
    EXPECT_EQ(r.items_among(".plans/features", open), std::vector<std::string>{login});
    EXPECT_EQ(r.items_among(".plans", open), std::vector<std::string>{notes});
    EXPECT_TRUE(r.items_among("src", open).empty());
}

// Another program made an item folder's README.md a link to the folder's AGENTS.md: the item
// list still shows it, but completing the folder or setting a field of it would write the item's
// header into the instruction file. A link to another item stays an item, but completing the
// folder, which no user asked for, writes through no link: that item may be open in a tab.
TEST_F(ItemOps, ALinkToAFileThatIsNoItemGetsNoItemFields)
{
    const std::string linked = ".plans/features/FEAT-quiet-lynx-8RT3-notes/README.md";
    temp.put(".plans/features/AGENTS.md", "# Our notes\n");
    fs::create_directories((temp.path() / linked).parent_path());
    // The target is relative to the link's own folder, so it leads to the AGENTS.md one level up.
    // Only the README.md is a link; the item's folder is a real one.
    fs::create_symlink("../AGENTS.md", temp.path() / linked);
    const std::string alias = ".plans/features/FEAT-able-newt-7HQK-alias/README.md";
    fs::create_directories((temp.path() / alias).parent_path());
    fs::create_symlink("../FEAT-brave-otter-7K2M-login/README.md", temp.path() / alias);
    const AgendoRepo& r = *repo;

    const auto before = snapshot(temp.path());
    EXPECT_FALSE(r.is_item_file(linked));
    EXPECT_TRUE(r.is_item_file(alias));
    // This is narrower than `is_item_file`: the alias is an item there, yet it is left out here,
    // because this list goes with completing the folder, which skips links.
    EXPECT_EQ(r.items_among(".plans/features", {linked, alias, login}), std::vector<std::string>{login});
    EXPECT_EQ(caught([&] { r.set_status(linked, "done"); }).msg(),
              "“" + linked + "” is a link to a file that isn't an item.");
    EXPECT_EQ(caught([&] { r.complete_front_matter_in_text(linked, "# Our notes\n"); }).msg(),
              "“" + linked + "” is a link to a file that isn't an item.");
    // The comparison has to come before the next call, which does write: it completes the login
    // item.
    EXPECT_EQ(snapshot(temp.path()), before);

    EXPECT_EQ(r.assign_missing_ids(".plans/features"), std::vector<std::string>{login});
    EXPECT_EQ(slurp(temp.path() / ".plans/features/AGENTS.md"), "# Our notes\n");
}

TEST(CreateItemFor, SetsUpABareRepoFirstAndSaysSo)
{
    const test::TempFolder temp;
    temp.put("src/main.cpp", "int main() {}\n");
    const auto repo = AgendoRepo::open(temp.path().string());

    // The selection is an ordinary folder, which can't hold items, so it has no say in the
    // outcome: the bug goes to the type folder that Set Up has just made.
    const NewItemResult first = repo->create_item_for(ItemType::Bug, "Crash on start", std::string_view("src/"));
    EXPECT_EQ(first.notice, "This repo had no .plans folder, so Set Up created spec.md and .plans/ first.");
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "spec.md"));
    for (const char* type_folder : {"features", "bugs", "tasks"}) {
        EXPECT_TRUE(fs::is_regular_file(temp.path() / ".plans" / type_folder / ".agendo.toml")) << type_folder;
    }
    EXPECT_EQ(first.item.folder, ".plans/bugs");
    ASSERT_TRUE(first.item.id);
    EXPECT_TRUE(first.item.id->starts_with("BUG-"));

    const NewItemResult second = repo->create_item_for(ItemType::Bug, "Crash on exit", std::string_view("src/main.cpp"));
    EXPECT_EQ(second.notice, std::nullopt);
    EXPECT_EQ(second.item.folder, ".plans/bugs");
    EXPECT_NE(second.item.id, first.item.id);
    EXPECT_EQ(repo->ids_in_use().size(), 2u);

    // Now `.plans` exists but lacks one type folder. The folder is made again with its marker and
    // instructions, and there is no notice, since that speaks of a missing `.plans` only.
    fs::remove_all(temp.path() / ".plans/tasks");
    const NewItemResult task = repo->create_item_for(ItemType::Task, "Tidy", std::nullopt);
    EXPECT_EQ(task.notice, std::nullopt);
    EXPECT_EQ(task.item.folder, ".plans/tasks");
    EXPECT_EQ(repo->folder(".plans/tasks").kind, FolderKind::Tasks);
    EXPECT_TRUE(fs::is_regular_file(temp.path() / ".plans/tasks/AGENTS.md"));
}

TEST(CreateItemFor, MakesAMissingTypeFolder)
{
    const test::TempFolder temp;
    temp.put("spec.md", "# Product\n");
    // A bugs folder outside `.plans` and an existing spec.md: the repo isn't bare, but `.plans` is
    // still missing, and that alone decides about the notice.
    temp.put("docs/bugs/BUG-0001.md", "---\nid: BUG-0001\ntype: bug\n---\n");
    const auto repo = AgendoRepo::open(temp.path().string());

    // Set Up runs (and finds nothing to do); .plans comes into being on the way, without a marker.
    const NewItemResult feature = repo->create_item_for(ItemType::Feature, "Export", std::nullopt);
    EXPECT_EQ(feature.notice, "This repo had no .plans folder, so Set Up created spec.md and .plans/ first.");
    EXPECT_EQ(feature.item.folder, ".plans/features");
    EXPECT_FALSE(fs::exists(temp.path() / ".plans/.agendo.toml"));
    EXPECT_EQ(temp.names(".plans"), std::vector<std::string>{"features"});
    // The spec that was there before keeps its text, even though the notice speaks of one being
    // created.
    EXPECT_EQ(slurp(temp.path() / "spec.md"), "# Product\n");
}

TEST(CreateItemFor, BlankTitleWritesNothing)
{
    const test::TempFolder temp;
    const auto repo = AgendoRepo::open(temp.path().string());
    // The title has to be checked before Set Up runs. In the other order the refused call would
    // leave spec.md and `.plans` behind in a repo that was empty.
    const AgendoError error = caught([&] { repo->create_item_for(ItemType::Task, "  ", std::nullopt); });
    EXPECT_EQ(error.msg(), "Give the item a title.");
    EXPECT_TRUE(temp.names().empty());
}
