// The repo scan on small fixture trees: folder classification, the walk's
// order and depth limits, links, pipes, invalid names and spec files.
#include "repo/scan/scan.h"

#include "fixtures.h"
#include "repo/repo.h"
#include "support/date_back.h"
#include "repo/planning/instructions.h"
#include "base/files.h"
#include "base/paths.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Puts `lines` between two `---` fences as front matter. They must end in a newline of their own,
// since the closing fence is appended directly: "type: bug" without one would become "type:
// bug---". `body` starts right below the fence.
std::string with_front(std::string_view lines, std::string_view body = "")
{
    return "---\n" + std::string(lines) + "---\n" + std::string(body);
}

// Keeps the order of `scan.folders`, so comparing the result with a vector checks the walk's order
// as well as which folders it lists.
std::vector<std::string> paths_of(const RepoScan& scan)
{
    std::vector<std::string> paths;
    for (const FolderNode& folder : scan.folders) paths.push_back(folder.rel_path);
    return paths;
}

// Hands out a reference into `scan.folders`, so the scan has to be kept in a variable that
// outlives it. A path that was not listed throws with its name, which ends the test with a
// readable message.
const FolderNode& node(const RepoScan& scan, std::string_view rel_path)
{
    for (const FolderNode& folder : scan.folders) {
        if (folder.rel_path == rel_path) return folder;
    }
    throw std::runtime_error("not scanned: " + std::string(rel_path));
}

}  // namespace

// One tree holds a folder for each way to be recognised, plus near misses, and a single scan is
// checked against a table. A marker wins over the name, the name over the content, and a folder
// that none of them claims has an empty `detected_by`.
TEST(ScanClassify, ByMarkerNameOrContent)
{
    test::TempFolder repo;
    const std::string feature = with_front("type: feature\n");
    // Marker: its kind is a fallback the items overrule, except mixed.
    repo.put("declared-bugs/.agendo.toml", instructions::marker_text(FolderKind::Bugs));
    // The marker says bugs but the only item is a feature, so the expected kind is Features. In
    // declared-mixed the same item leaves the kind at Mixed, because a mixed marker is not
    // overruled.
    repo.put("declared-bugs/a.md", feature);
    repo.put("declared-mixed/.agendo.toml", "kind = \"Both\"\n");
    repo.put("declared-mixed/a.md", feature);
    repo.put("tasks/.agendo.toml", "kind = \"other\"\n");  // no usable kind: the name's
    repo.put("tasks/program.py", "x");                      // a marker decides, code or not
    // Name: only with documents and no code.
    fs::create_directories(repo.path() / "features");
    // Has no front matter, so it adds to the unknown count. With b.md beside it docs/bugs comes to
    // {0, 1, 0, 1}, and the folder is still recognised by its name.
    repo.put("docs/bugs/a.md", "# A\n");
    repo.put("docs/bugs/b.md", with_front("type: bug\n"));
    // There is no `type` line here: the BUG prefix of the id alone makes this count as one bug and
    // gives the folder its kind.
    repo.put("docs/issues/a.md", with_front("id: BUG-0001\n"));
    repo.put("docs/issues/tool.py", "x");  // not by name, but by content
    // The counterpart of docs/issues: code again rules out the name, but no document has an id, so
    // content doesn't help either and the folder stays an ordinary one with no counts.
    repo.put("docs/todo/a.md", "x");
    repo.put("docs/todo/tool.py", "x");
    // Content: a valid id in a Markdown file or a subfolder's README.md.
    repo.put("notes/FEAT-x/README.md", with_front("id: feat-brave-otter-7k2m\n"));
    repo.put("journal/2024.md", with_front("id: TASK-7\n"));
    // These names, in either case, are no candidates directly inside the folder being judged, so
    // their valid ids go unnoticed. A README.md counts only one level down, as in notes/FEAT-x.
    for (const char* name : {"README.md", "AGENTS.md", "claude.md", "index.md"})
        repo.put(fs::path("top-files") / name, with_front("id: FEAT-0001\n"));
    // The ending ABCD is in capitals, which makes the id invalid. The lower-case
    // feat-brave-otter-7k2m above is accepted, prefix included.
    repo.put("bad-ids/a.md", with_front("id: FEAT-brave-otter-ABCD\n"));
    repo.put("bad-ids/b.markdown", with_front("id: FEAT-0001\n"));  // only .md files are candidates

    // The variable takes the name of the namespace. `scan::TypeCounts` below still compiles,
    // because a name before `::` is looked up among namespaces, types and templates only.
    const RepoScan scan = scan::scan(repo.path());
    // An empty `detected_by` stands for a folder that is not an agendo folder. `counts` lists
    // features, bugs, tasks and unknown items in that order, the order in which the check below
    // rebuilds them from the node.
    struct Case {
        std::string_view folder;
        std::string_view detected_by;
        FolderKind kind;
        scan::TypeCounts counts;
    };
    const Case cases[] = {
        {"declared-bugs", "marker", FolderKind::Features, {1, 0, 0, 0}},
        {"declared-mixed", "marker", FolderKind::Mixed, {1, 0, 0, 0}},
        {"tasks", "marker", FolderKind::Tasks, {}},
        {"features", "name", FolderKind::Features, {}},
        {"docs/bugs", "name", FolderKind::Bugs, {0, 1, 0, 1}},
        {"docs/issues", "content", FolderKind::Bugs, {0, 1, 0, 0}},
        {"docs/todo", "", FolderKind::Other, {}},
        {"notes", "content", FolderKind::Features, {1, 0, 0, 0}},
        {"journal", "content", FolderKind::Tasks, {0, 0, 1, 0}},
        {"top-files", "", FolderKind::Other, {}},
        {"bad-ids", "", FolderKind::Other, {}},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.folder);
        const FolderNode& folder = node(scan, expected.folder);
        // Ties the two fields together: `is_agendo` has to be true exactly when a way of detection
        // is named.
        EXPECT_EQ(folder.is_agendo, !expected.detected_by.empty());
        EXPECT_EQ(folder.detected_by, expected.detected_by);
        EXPECT_EQ(folder.kind, expected.kind);
        EXPECT_EQ((scan::TypeCounts{folder.feature_count, folder.bug_count, folder.task_count, folder.unknown_count}),
                  expected.counts);
    }
    // classify_folder on its own agrees with the scan.
    EXPECT_EQ(scan::classify_folder(repo.path(), repo.path() / "docs/bugs", "docs", 1), node(scan, "docs/bugs"));
}

// Pins the limit from both sides: an id in the 31st candidate goes unseen, and one in the 30th is
// found. The candidates are taken as the file system lists them, not sorted by name, so the test
// has to learn that order first.
TEST(ScanClassify, ContentLooksAtTheFirstThirtyCandidatesOnly)
{
    test::TempFolder repo;
    for (int i = 0; i < 31; ++i) repo.put("notes/n" + std::to_string(i) + ".md", "plain\n");
    std::vector<fs::path> in_listing_order;
    // Read after the 31 files exist. The two writes below reuse existing names, and the test
    // relies on the listing order staying the same across them.
    for (const auto& entry : fs::directory_iterator(repo.path() / "notes")) in_listing_order.push_back(entry.path());
    const auto detected = [&] { return scan::classify_folder(repo.path(), repo.path() / "notes", {}, 0).is_agendo; };

    // Index 30 is the 31st entry, the first one past the limit. It keeps its id when index 29 gets
    // one too, so the change of answer comes from the 30th entry alone.
    repo.put(fs::relative(in_listing_order[30], repo.path()), with_front("id: BUG-0001\n"));
    EXPECT_FALSE(detected());
    repo.put(fs::relative(in_listing_order[29], repo.path()), with_front("id: BUG-0001\n"));
    EXPECT_TRUE(detected());
}

// Calls the counter by itself first and then through a scan, to show that the limit of 300 holds
// in both.
TEST(ScanClassify, CountsTheFirstThreeHundredItems)
{
    test::TempFolder repo;
    // One file more than the limit. Since they are all bugs, it makes no difference which 300 of
    // them the listing gives first.
    for (int i = 0; i < 301; ++i) repo.put("bugs/b" + std::to_string(1000 + i) + ".md", with_front("type: bug\n"));
    // Each file is typed from its first 8 KiB: a type below that is never seen.
    repo.put("tasks/late.md", with_front("note: \"" + std::string(9000, 'x') + "\"\ntype: bug\n"));
    EXPECT_EQ(scan::count_types(repo.path(), repo.path() / "bugs"), (scan::TypeCounts{0, 300, 0, 0}));
    // The 9000 characters of the note push `type: bug` beyond the 8192 bytes read, so the file
    // counts as unknown rather than as a bug.
    EXPECT_EQ(scan::count_types(repo.path(), repo.path() / "tasks"), (scan::TypeCounts{0, 0, 0, 1}));
    // An unknown item says nothing about the kind, so the folder's name decides it.
    EXPECT_EQ(scan::classify_folder(repo.path(), repo.path() / "tasks", {}, 0).kind, FolderKind::Tasks);

    // The scan counts each folder's own first items, whatever the folders before it held.
    const RepoScan scan = scan::scan(repo.path());
    EXPECT_EQ(node(scan, "bugs").bug_count, 300u);
    // bugs uses up a full 300 and comes before tasks. With one limit shared by the whole scan,
    // this count would be 0 instead of 1.
    EXPECT_EQ(node(scan, "tasks").unknown_count, 1u);
}

// Ordinary folders are listed down to depth 2 and agendo folders nested in one another down to
// depth 6, counting top-level folders as depth 0. Below an agendo folder only nested agendo
// folders are listed, so an ordinary folder there also hides what it holds.
TEST(ScanWalk, OrderDepthsAndNestedAgendoFolders)
{
    test::TempFolder repo;
    // Of these, .plans is listed despite its leading dot, while node_modules, .git and
    // App.xcodeproj are skipped together with the bugs folders inside them.
    for (const char* folder : {"beta", "Alpha", "gamma", "node_modules/bugs", ".git/bugs", "App.xcodeproj/bugs", ".plans"})
        fs::create_directories(repo.path() / folder);
    repo.put("a/b/c/.agendo.toml", "kind = \"bugs\"\n");  // depth 2: listed
    repo.put("a/b/c2/d/.agendo.toml", "kind = \"bugs\"\n");  // depth 3 under ordinary folders: never
    // Nested agendo folders: by marker, or by name with documents and no README.md.
    std::string nested = "a/b/c";
    // Extends one chain from a/b/c, which is at depth 2, with a marker at every level. level6 is
    // the last one expected below; level7 at depth 7 is there to be left out.
    for (int depth = 3; depth <= 7; ++depth) {
        nested += "/level" + std::to_string(depth);
        repo.put(nested + "/.agendo.toml", "kind = \"tasks\"\n");
    }
    repo.put("a/b/c/bugs/one.md", "x");
    repo.put("a/b/c/features/shot.png", "x");                         // no documents
    repo.put("a/b/c/tasks/README.md", "x");                           // an item folder
    repo.put("a/b/c/BUG-0001-x/README.md", "x");                      // an item folder
    repo.put("a/b/c/group/bugs/x.md", "x");                           // below a folder that isn't nested
    repo.put("a/b/c/node_modules/.agendo.toml", "kind = \"bugs\"\n");  // ignored

    const RepoScan scan = scan::scan(repo.path());
    EXPECT_EQ(scan.root, repo.path().string());
    // Parents come before their children, and siblings are ordered without regard to case: a,
    // Alpha, beta. Ordering by bytes would put Alpha ahead of a. a/b/c2 is listed at depth 2, but
    // its marked subfolder d is not.
    EXPECT_EQ(paths_of(scan), (std::vector<std::string>{".plans", "a", "a/b", "a/b/c", "a/b/c/bugs", "a/b/c/level3",
                                                        "a/b/c/level3/level4", "a/b/c/level3/level4/level5",
                                                        "a/b/c/level3/level4/level5/level6", "a/b/c2", "Alpha", "beta",
                                                        "gamma"}));
    const FolderNode& level6 = node(scan, "a/b/c/level3/level4/level5/level6");
    EXPECT_EQ(level6.depth, 6u);
    EXPECT_EQ(level6.parent, "a/b/c/level3/level4/level5");
    EXPECT_EQ(level6.name, "level6");
    EXPECT_EQ(node(scan, "a/b/c/bugs").detected_by, "name");
    // A top-level folder has no parent at all, which is distinct from an empty path.
    EXPECT_EQ(node(scan, "Alpha").parent, std::nullopt);
}

// The walk never lists a link to a folder, wherever it leads, which is also what keeps it out of
// loops. Reading is less strict: a link counts for classification as long as its target lies
// inside the repo.
TEST(ScanWalk, NeverFollowsLinksOutOfTheRepoOrRoundLoops)
{
    test::TempFolder outside;
    outside.put("agendo/.agendo.toml", "kind = \"bugs\"\n");
    outside.put("item/README.md", with_front("id: BUG-0001\n"));
    outside.put("marker.toml", "kind = \"bugs\"\n");
    outside.put("AGENTS.md", std::string(instructions::begin_marker) + " v6 -->\n");
    outside.put("docs/a.md", "x");

    test::TempFolder repo;
    const fs::path root = repo.path();
    repo.put("inside/.agendo.toml", "kind = \"tasks\"\n");
    fs::create_directory_symlink(root / "inside", root / "linked-inside");
    fs::create_directory_symlink(outside.path() / "agendo", root / "linked-outside");
    // Points back at the root from inside an agendo folder, while plain/self does the same from an
    // ordinary one, so that both kinds of descent meet a loop.
    fs::create_directory_symlink(root, root / "inside" / "loop");
    fs::create_directories(root / "plain");
    fs::create_directory_symlink(root / "plain", root / "plain" / "self");
    // Content detection: a linked folder counts only when it stays inside the repo.
    fs::create_directories(root / "notes-out");
    fs::create_directory_symlink(outside.path() / "item", root / "notes-out" / "item");
    fs::create_directories(root / "notes-in");
    repo.put("elsewhere/item/README.md", with_front("id: BUG-0002\n"));
    fs::create_directory_symlink(root / "elsewhere" / "item", root / "notes-in" / "item");
    fs::create_directories(root / "notes-file");
    fs::create_symlink(outside.path() / "item" / "README.md", root / "notes-file" / "x.md");
    // A marker or AGENTS.md read through a link to elsewhere doesn't count.
    fs::create_directories(root / "marked");
    fs::create_symlink(outside.path() / "marker.toml", root / "marked" / ".agendo.toml");
    fs::create_symlink(outside.path() / "AGENTS.md", root / "marked" / "AGENTS.md");
    // The Markdown search doesn't follow a link out of the folder it searches.
    fs::create_directories(root / "ideas");
    fs::create_directory_symlink(outside.path() / "docs", root / "ideas" / "docs");

    const RepoScan scan = scan::scan(root);
    // linked-inside is missing although its target is in the repo; the target appears once, under
    // its own name. elsewhere/item is missing for another reason: its README.md makes elsewhere an
    // agendo folder, and an item folder is not a nested one.
    EXPECT_EQ(paths_of(scan), (std::vector<std::string>{"elsewhere", "ideas", "inside", "marked",
                                                        "notes-file", "notes-in", "notes-out", "plain"}));
    EXPECT_TRUE(node(scan, "notes-in").is_agendo);
    for (const char* folder : {"notes-out", "notes-file", "marked", "ideas"}) EXPECT_FALSE(node(scan, folder).is_agendo) << folder;
    EXPECT_FALSE(node(scan, "marked").has_instructions);

    // The link dangles until the next line writes its target. That target is inside the repo, so
    // these instructions count, unlike those of marked.
    fs::create_symlink(root / "elsewhere" / "AGENTS.md", root / "plain" / "AGENTS.md");
    repo.put("elsewhere/AGENTS.md", std::string(instructions::begin_marker) + " v6 -->\n");
    EXPECT_TRUE(scan::classify_folder(root, root / "plain", {}, 0).has_instructions);
}

// Opening a pipe to read normally blocks until someone opens it to write, so one careless open
// would hang the scan for good. The pipes take the place of a marker, an AGENTS.md, a Markdown
// candidate and a subfolder's README.md.
TEST(ScanWalk, PipesInPlaceOfFilesDontStopIt)
{
    test::TempFolder repo;
    const fs::path root = repo.path();
    std::vector<fs::path> pipes = {root / "a" / ".agendo.toml", root / "a" / "AGENTS.md",
                                   root / "notes" / "x.md", root / "notes" / "item" / "README.md"};
    for (const fs::path& pipe : pipes) {
        fs::create_directories(pipe.parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    // Runs on a thread of its own so that the test can time out. The destructor of a future from
    // `std::async` waits for its task, so a stuck reader has to be released before FAIL returns,
    // or the test would hang there instead.
    auto scanning = std::async(std::launch::async, [&] { return scan::scan(root); });
    if (scanning.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let a reader stuck on a pipe go before failing.
        for (const fs::path& pipe : pipes) ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the scan waited on a pipe";
    }
    // The pipes count as no content: notes is not an agendo folder, and so its subfolder item is
    // listed like any ordinary one.
    EXPECT_EQ(paths_of(scanning.get()), (std::vector<std::string>{"a", "notes", "notes/item"}));
}

TEST(ScanReads, OnlyRegularFilesThatStayInside)
{
    test::TempFolder outside;
    outside.put("secret.md", "secret");
    test::TempFolder repo;
    const fs::path root = repo.path();
    repo.put("a.md", "abcdef");
    fs::create_symlink(root / "a.md", root / "inside.md");
    fs::create_symlink(outside.path() / "secret.md", root / "outside.md");
    fs::create_symlink(root / "gone.md", root / "dangling.md");
    // A link to itself can never be resolved; the read has to report that as nothing rather than
    // throw.
    fs::create_symlink(root / "loop.md", root / "loop.md");
    ASSERT_EQ(::mkfifo((root / "pipe.md").c_str(), 0600), 0);
    fs::create_directories(root / "folder.md");

    EXPECT_EQ(util::read_regular_inside(root, root / "a.md", 100), "abcdef");
    // The limit cuts the text short and is not an error: 4 of the 6 bytes come back.
    EXPECT_EQ(util::read_regular_inside(root, root / "a.md", 4), "abcd");
    EXPECT_EQ(util::read_regular_inside(root, root / "inside.md", 100), "abcdef");
    for (const char* name : {"outside.md", "dangling.md", "loop.md", "pipe.md", "folder.md", "missing.md"}) {
        // Nothing to read is `nullopt`, never an empty string, so callers can tell it from an
        // empty file. `is_regular_file_inside` has to refuse the same names.
        EXPECT_EQ(util::read_regular_inside(root, root / name, 100), std::nullopt) << name;
        EXPECT_FALSE(util::is_regular_file_inside(root, root / name)) << name;
    }
}

// An invalid name drops that folder with all it holds, at the top level or below, while its valid
// siblings are still listed. In these literals the slash ends the hex escape; a hex digit straight
// after it would be taken as part of the escape.
TEST(ScanWalk, LeavesOutNamesThatArentUtf8)
{
    test::TempFolder repo;
    repo.put("bugs\xFF/one.md", with_front("type: bug\n"));
    repo.put("misc/in\xFE/x.md", "x");
    repo.put("misc/ok/x.md", "x");
    EXPECT_EQ(paths_of(scan::scan(repo.path())), (std::vector<std::string>{"misc", "misc/ok"}));
}

// A kill during an atomic write leaves its temporary file beside the item,
// or inside an item folder beside its README.md or in its images/ and
// attachments/ (folders never listed, only looked into); the walk removes
// those untouched for an hour, and nothing else: not through a link either.
TEST(ScanWalk, RemovesTemporaryFilesThatKilledWritersLeft)
{
    test::TempFolder repo;
    const fs::path bugs = repo.path() / "bugs";
    const fs::path item = bugs / "BUG-0003-half";
    const test::TempFolder outside;
    const fs::path linked = outside.path();
    // Writes the file first and dates it afterwards, since writing would set the time to now. For
    // a file in the outside folder the relative path climbs out of the repo with `..`.
    const auto dated = [&](const fs::path& file, std::chrono::seconds age) {
        repo.put(fs::relative(file, repo.path()), "partial");
        const auto then = std::chrono::system_clock::now() - age;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(then.time_since_epoch()).count();
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    repo.put("bugs/BUG-0001.md", with_front("id: BUG-0001\n"));
    repo.put("bugs/BUG-0003-half/README.md", with_front("id: BUG-0003\ntype: bug\n"));
    repo.put("bugs/BUG-0004-linked/README.md", with_front("id: BUG-0004\ntype: bug\n"));
    fs::create_directory_symlink(linked, bugs / "BUG-0004-linked" / "images");
    const std::chrono::hours day(24);
    // The same set of files goes into the listed folder, an item folder, its two subfolders and
    // the target of the link, so the checks below can share one list of what is kept.
    for (const fs::path& folder : {bugs, item, item / "images", item / "attachments", linked}) {
        dated(folder / ".README.md.0123456789abcdef.agendo-tmp", day);
        dated(folder / ".BUG-0002.md.agendo-tmp", day);
        dated(folder / ".README.md.fedcba9876543210.agendo-tmp", std::chrono::minutes(10));  // a write may be under way
        dated(folder / "visible.agendo-tmp", day);                                              // not one of ours
        dated(folder / ".notes.md", day);
        dated(folder / ".draft.agendo-tmp.md", day);  // a Markdown file, whatever its name says
        // A folder whose name fits the pattern; only files may be removed, so it stays in all of
        // these places.
        fs::create_directories(folder / ".folder.agendo-tmp");
    }

    const RepoScan scanned = scan::scan(repo.path());
    // The three are BUG-0001.md and the README.md of the two item folders. The leftover for
    // BUG-0002 adds nothing.
    EXPECT_EQ(node(scanned, "bugs").bug_count, 3u);
    const std::set<std::string> kept = {".README.md.fedcba9876543210.agendo-tmp", "visible.agendo-tmp", ".notes.md",
                                        ".draft.agendo-tmp.md", ".folder.agendo-tmp"};
    const auto left = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    };
    // What stays is the shared list plus the folder's real entries, compared as whole sets, so a
    // file removed too many shows up just as one removed too few.
    std::set<std::string> expected = kept;
    expected.insert({"BUG-0001.md", "BUG-0003-half", "BUG-0004-linked"});
    EXPECT_EQ(left(bugs), expected);
    expected = kept;
    expected.insert({"README.md", "attachments", "images"});
    EXPECT_EQ(left(item), expected);
    for (const fs::path& folder : {item / "images", item / "attachments"}) EXPECT_EQ(left(folder), kept) << folder;
    // A day old and of the right name, yet kept: the folder is reachable from the repo only
    // through the images link of BUG-0004-linked.
    EXPECT_TRUE(fs::exists(linked / ".BUG-0002.md.agendo-tmp"));
}

// A folder reached through a link out of the repo is not the repo's: the calls
// that list or look up items through it leave its temporary files, however
// old, while the same calls still sweep the repo's own folders.
TEST(ScanWalk, NoCallSweepsAFolderReachedThroughALinkOutOfTheRepo)
{
    test::TempFolder repo;
    const test::TempFolder outside;
    // Makes two items and three old temporaries: beside the items, in an item folder and in its
    // images/. It is run again before each call, because a sweep of the repo's own folder removes
    // them.
    const auto aged = [](const test::TempFolder& in, const std::string& folder) {
        in.put(folder + "/FEAT-0001.md", with_front("id: FEAT-0001\ntype: feature\n"));
        in.put(folder + "/FEAT-0002-box/README.md", with_front("id: FEAT-0002\ntype: feature\n"));
        std::vector<fs::path> temporaries = {in.put(folder + "/.FEAT-0001.md.agendo-tmp", "partial"),
                                             in.put(folder + "/FEAT-0002-box/.README.md.agendo-tmp", "partial"),
                                             in.put(folder + "/FEAT-0002-box/images/.a.png.agendo-tmp", "partial")};
        for (const fs::path& file : temporaries) test::date_back(file);
        return temporaries;
    };
    using Call = std::function<void(const AgendoRepo&, const std::string&)>;
    // The two `item` calls ask for a single file, yet are held to the same result as the calls
    // that list: all three temporaries are gone afterwards, even those in the other item's folder.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"list_items", [](const AgendoRepo& r, const std::string& f) { r.list_items(f); }},
        {"items", [](const AgendoRepo& r, const std::string& f) { r.items(f, ItemFilter::All); }},
        {"folder", [](const AgendoRepo& r, const std::string& f) { r.folder(f); }},
        {"item", [](const AgendoRepo& r, const std::string& f) { r.item(f + "/FEAT-0001.md"); }},
        {"item folder's item", [](const AgendoRepo& r, const std::string& f) { r.item(f + "/FEAT-0002-box/README.md"); }},
    };
    fs::create_directories(repo.path() / "docs");
    // Here the folder asked for is itself the link; with docs/out the link sits in the middle of
    // the path and the last component is a real folder. Both start out pointing to where `aged`
    // later creates features.
    fs::create_directory_symlink(outside.path() / "features", repo.path() / "features");
    fs::create_directory_symlink(outside.path(), repo.path() / "docs/out");
    for (const auto& [name, call] : calls) {
        for (const std::string folder : {"features", "docs/out/features"}) {
            const std::vector<fs::path> theirs = aged(outside, "features");
            // A new object each time, so nothing remembered from an earlier call can stand in for
            // this one's work. The temporary pointer lives to the end of the statement, and so
            // through the call.
            call(*AgendoRepo::open(repo.path().string()), folder);
            for (const fs::path& file : theirs) EXPECT_TRUE(fs::exists(file)) << name << " through " << folder << ": " << file;
        }
        // The control: the same files under a real folder of the repo must go. Without it the
        // checks above would also pass for a call that never sweeps.
        const std::vector<fs::path> ours = aged(repo, "own/features");
        call(*AgendoRepo::open(repo.path().string()), "own/features");
        for (const fs::path& file : ours) EXPECT_FALSE(fs::exists(file)) << name << ": " << file;
    }
}

TEST(ScanWalk, UnreadableFoldersHaveNothingInThem)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    test::TempFolder repo;
    repo.put("locked/bugs/one.md", "x");
    repo.put("open/x.md", "x");
    fs::permissions(repo.path() / "locked", fs::perms::none);
    const RepoScan scan = scan::scan(repo.path());
    // Restored before the check, so that the fixture can be deleted even if the check fails.
    fs::permissions(repo.path() / "locked", fs::perms::owner_all);
    // The locked folder itself is still listed, since its name comes from its parent; only its
    // subfolder bugs is missing, and the walk carries on to open.
    EXPECT_EQ(paths_of(scan), (std::vector<std::string>{"locked", "open"}));
}

// The title is the first heading, looked for below any front matter, and falls back to the
// folder's name: cli has no heading and is called "cli". The repo's own spec has an empty folder
// path.
TEST(ScanSpecs, RepoSpecFirstThenComponentsByPathOutsideAgendoFolders)
{
    test::TempFolder repo;
    repo.put("spec.md", "# Product\n");
    repo.put("cli/SPEC.md", "No heading\n");
    // Two spellings in one folder give one entry, and the lower-case spec.md is preferred. cli
    // shows that another spelling is accepted when it is the only one.
    repo.put("Backend/Spec.md", "# Wrong one\n");
    repo.put("Backend/spec.md", "---\ntitle: x\n---\n# Backend API\n");
    repo.put("Backend/.plans/.agendo.toml", "kind = \"mixed\"\n");
    repo.put("Backend/.plans/spec.md", "# An item\n");
    repo.put("Backend/.plans/bugs/spec.md", "# An item\n");
    fs::create_directories(repo.path() / "Backend/.plans/bugs");

    const RepoScan scan = scan::scan(repo.path());
    // The last value is true for Backend, which holds the agendo folder .plans, and false for cli,
    // which holds none. The two spec.md files in .plans and its bugs folder are absent.
    EXPECT_EQ(scan.specs, (std::vector<SpecFile>{{"spec.md", "", "Product", true},
                                                 {"Backend/spec.md", "Backend", "Backend API", true},
                                                 {"cli/SPEC.md", "cli", "cli", false}}));
}

// Enough folders that the search spreads over threads: every spec is found once, in order.
TEST(ScanSpecs, EveryComponentOfALargeTree)
{
    test::TempFolder repo;
    std::vector<SpecFile> expected;
    for (int module = 0; module < 70; ++module) {
        for (int package = 0; package < 60; ++package) {
            // Two digits for both numbers make the order of creation the order by path, so
            // `expected` needs no sorting: mod02 comes before mod10, where mod2 would not.
            const std::string dir = fmt::format("src/mod{:02}/pkg{:02}", module, package);
            // Of the 70 * 60 = 4200 folders every seventh gets a spec, 600 in all. As 60 is no
            // multiple of 7, the packages chosen shift from module to module: 0, 7, 14 in the
            // first, 3, 10, 17 in the second.
            if ((module * 60 + package) % 7 != 0) {
                repo.put(dir + "/main.cpp", "int main() {}\n");
                continue;
            }
            repo.put(dir + "/spec.md", fmt::format("# Package {} {}\n", module, package));
            expected.push_back({dir + "/spec.md", dir, fmt::format("Package {} {}", module, package), false});
        }
    }
    EXPECT_EQ(scan::scan(repo.path()).specs, expected);
}
