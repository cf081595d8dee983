// The change journal and the status answers kept under it: an answer given
// again without asking the disk must still be what the disk says.
#include "repo/scan/change_journal.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/discover.h"
#include "repo/scan/folder_listings.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/item_listing.h"
#include "repo/scan/known_statuses.h"
#include "repo/scan/path_names.h"
#include "repo/scan/scan.h"
#include "repo/scan/walk_context.h"

#include "fixtures.h"
#include "support/lowered_watch_cap.h"
#include "support/mapped_write.h"
#include "support/repo_caches.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

using namespace agendo;
using namespace agendo::scan;
using scrivlet::files::FileDescriptor;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view item_text = "---\nid: FEAT-0001\n---\n";

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same(const KnownStatus& a, const KnownStatus& b)
{
    if (a.error != 0 || b.error != 0) return a.error == b.error;
    const struct stat &x = a.info, &y = b.info;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino && x.st_mode == y.st_mode && x.st_nlink == y.st_nlink &&
           x.st_size == y.st_size && same_time(x.st_mtim, y.st_mtim) && same_time(x.st_ctim, y.st_ctim);
}

KnownStatus on_disk(const fs::path& path)
{
    KnownStatus status;
    if (::lstat(path.c_str(), &status.info) != 0) status.error = errno;
    return status;
}

// How many notices the kernel queues for an inotify instance before it drops them.
std::size_t queued_notices_limit()
{
    std::size_t limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    return limit;
}

void put_tree(const test::TempFolder& folder, const fs::path& rel)
{
    folder.put(rel / "a/b/item/README.md", item_text);
    folder.put(rel / "a/other/notes.md", "notes\n");
    folder.put(rel / "twin/README.md", item_text);
    fs::create_directories(folder.path() / rel / "a/b/item/empty");
}

// One repo object's journal and kept answers over repo/a/b/item/README.md
// and the empty folder beside it, with repo/a/other and repo/twin, asked as
// its walks ask.
struct JournalTree {
    test::TempFolder folder{"journal"};
    fs::path root = folder.path() / "repo";
    fs::path item = root / "a/b/item";
    fs::path file = item / "README.md";
    fs::path marker = item / ".agendo.toml";  // kept as absent
    fs::path empty = item / "empty";
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    ChangeJournal journal{root.native(), [this] { return now; }};
    KnownStatuses statuses;

    JournalTree() { put_tree(folder, "repo"); }

    // What one call of the repo object's walks is given.
    WalkContext context()
    {
        WalkContext context;
        context.statuses = &statuses;
        context.journal = &journal;
        context.call_began = journal.now();
        return context;
    }

    KnownStatus ask(const fs::path& path, bool follow = false)
    {
        WalkContext walk = context();
        KnownStatus status;
        if (!walk.status(path.parent_path().native(), path.filename().native(), follow, status.info)) {
            status.error = errno;
        }
        return status;
    }

    bool vouched(const fs::path& path) const
    {
        return statuses.find(path.native(), path.parent_path().native(), journal).has_value();
    }

    // The root, each folder down to the item, and what the item holds.
    std::vector<fs::path> asked() const { return {root, root / "a", root / "a/b", item, file, marker, empty}; }

    // Watches `folder` once the journal's thread has placed what was asked before.
    bool watch_now(const fs::path& folder)
    {
        journal.watch(folder.native());
        journal.finish_arming();
        return journal.watch(folder.native());
    }

    // Armed, then two calls that ask top down: the second one's answers come
    // after the watches the first asked for, so that every answer is vouched for.
    void keep_everything()
    {
        journal.sync();
        ASSERT_FALSE(journal.armed());
        ASSERT_FALSE(journal.watch(root.native()));
        journal.sync();
        ASSERT_TRUE(journal.armed());
        for (int call = 0; call < 2; ++call) {
            journal.sync();
            for (const fs::path& path : asked()) ask(path);
            journal.finish_arming();
        }
        journal.sync();
    }
};

struct Change {
    std::string name;
    std::function<void(JournalTree&)> make;
    // The kept answer the change is about; none: the file's stays vouched for.
    fs::path JournalTree::*about;
};

// After the change (and, for a change no watch hears of, once the vouching
// lapses), each kept answer is given again only while it is what the disk says.
void expect_seen(const Change& change, bool heard = true)
{
    SCOPED_TRACE(change.name);
    JournalTree tree;
    tree.keep_everything();
    // The root's own answer depends on the folder above it, which isn't watched.
    for (const fs::path& path : tree.asked()) ASSERT_EQ(tree.vouched(path), path != tree.root) << path;
    change.make(tree);

    if (!heard) {
        tree.now += ChangeJournal::vouching_period - std::chrono::seconds(1);
        tree.journal.sync();
        EXPECT_TRUE(tree.vouched(tree.file));
        tree.now += std::chrono::seconds(1);
    }
    tree.journal.sync();
    if (change.about) EXPECT_FALSE(tree.vouched(tree.*change.about));
    else EXPECT_TRUE(tree.vouched(tree.file));
    for (const fs::path& path : tree.asked()) EXPECT_TRUE(same(tree.ask(path), on_disk(path))) << path;
}

TEST(ChangeJournal, AKeptAnswerIsVouchedForUntilAChangeAboutIt)
{
    const std::vector<Change> changes = {
        {"content rewritten with the same size and the times put back",
         [](JournalTree& tree) {
             const struct stat before = on_disk(tree.file).info;
             tree.folder.put(tree.file.lexically_relative(tree.folder.path()), "---\nid: FEAT-0002\n---\n");
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, tree.file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
         },
         &JournalTree::file},
        {"content rewritten in place",
         [](JournalTree& tree) {
             const FileDescriptor file(::open(tree.file.c_str(), O_WRONLY | O_CLOEXEC));
             ASSERT_EQ(::pwrite(file.get(), "2", 1, 16), 1);
         },
         &JournalTree::file},
        {"chmod", [](JournalTree& tree) { fs::permissions(tree.file, fs::perms::owner_exec, fs::perm_options::add); },
         &JournalTree::file},
        {"renamed away", [](JournalTree& tree) { fs::rename(tree.file, tree.root / "a/other/README.md"); },
         &JournalTree::file},
        {"deleted", [](JournalTree& tree) { fs::remove(tree.file); }, &JournalTree::file},
        {"a new entry beside it",
         [](JournalTree& tree) {
             tree.folder.put(tree.marker.lexically_relative(tree.folder.path()), "kind = \"bugs\"\n");
         },
         &JournalTree::marker},
        {"its folder renamed", [](JournalTree& tree) { fs::rename(tree.item, tree.root / "a/b/renamed"); },
         &JournalTree::file},
        {"its grandparent renamed", [](JournalTree& tree) { fs::rename(tree.root / "a/b", tree.root / "a/c"); },
         &JournalTree::file},
        {"another folder moved in over an empty one beside it",
         [](JournalTree& tree) { fs::rename(tree.root / "twin", tree.empty); }, &JournalTree::empty},
        {"another folder swapped into its folder's place",
         [](JournalTree& tree) {
             ASSERT_EQ(
                 ::renameat2(AT_FDCWD, (tree.root / "twin").c_str(), AT_FDCWD, tree.item.c_str(), RENAME_EXCHANGE), 0);
         },
         &JournalTree::file},
        {"the root renamed and another folder put at its path",
         [](JournalTree& tree) {
             fs::rename(tree.root, tree.folder.path() / "away");
             put_tree(tree.folder, "repo");
         },
         &JournalTree::file},
        {"rewritten, then more entries named beside it than a folder remembers",
         [](JournalTree& tree) {
             std::ofstream(tree.file, std::ios::app) << "more\n";
             for (int name = 0; name < 1100; ++name) std::ofstream(tree.item / fmt::format("{}.md", name));
         },
         &JournalTree::file},
        {"linked beside itself, then written through that name",
         [](JournalTree& tree) {
             fs::create_hard_link(tree.file, tree.item / "copy.md");
             std::ofstream(tree.item / "copy.md", std::ios::app) << "edited beside\n";
         },
         &JournalTree::file},
        {"a file written in a folder beside it",
         [](JournalTree& tree) { std::ofstream(tree.root / "a/other/notes.md", std::ios::app) << "more\n"; }, nullptr},
    };
    for (const Change& change : changes) expect_seen(change);
}

TEST(ChangeJournal, AFileLinkedFromOutsideTheRootIsNeverVouchedFor)
{
    JournalTree tree;
    fs::create_hard_link(tree.file, tree.folder.path() / "outside.md");
    tree.keep_everything();
    EXPECT_TRUE(tree.vouched(tree.item));
    EXPECT_FALSE(tree.vouched(tree.file));
}

// No notice names the file for these changes: only the lapse of the vouching ends it.
TEST(ChangeJournal, AChangeNoWatchHearsOfIsSeenOnceTheVouchingLapses)
{
    const std::vector<Change> unheard = {
        {"linked from outside, then written through that name",
         [](JournalTree& tree) {
             fs::create_hard_link(tree.file, tree.folder.path() / "outside.md");
             std::ofstream(tree.folder.path() / "outside.md", std::ios::app) << "edited elsewhere\n";
         },
         &JournalTree::file},
        {"written through a shared mapping",
         [](JournalTree& tree) { test::write_through_mapping(tree.file, "FEAT-0001", "FEAT-0002"); },
         &JournalTree::file},
    };
    for (const Change& change : unheard) expect_seen(change, false);
}

TEST(ChangeJournal, ALinkIsNeverKept)
{
    JournalTree tree;
    const fs::path link = tree.root / "a/link";
    fs::create_directory_symlink(tree.root / "twin", link);
    tree.keep_everything();
    const std::size_t kept = tree.statuses.size();

    EXPECT_TRUE(S_ISLNK(tree.ask(link).info.st_mode));
    EXPECT_TRUE(S_ISDIR(tree.ask(link, true).info.st_mode));
    EXPECT_EQ(tree.statuses.size(), kept);
    EXPECT_FALSE(tree.vouched(link));
}

// A walk kept inside another one hands on what it depends on: else the outer
// walk would outlive a change to what the inner one listed.
TEST(ChangeJournal, AKeptWalkIsMadeAgainOnceAFolderItListedChanges)
{
    JournalTree tree;
    tree.keep_everything();
    KeptResults<std::size_t> inner;
    KeptResults<std::size_t> outer;
    int listed = 0;
    const auto count_entries = [&](WalkContext& context) {
        return *kept_walk(&inner, "inner", context, [&] {
            ++listed;
            return context.listing(tree.item).entries.size();
        });
    };
    const auto call = [&](bool through_outer) {
        tree.journal.sync();
        WalkContext context = tree.context();
        if (!through_outer) return count_entries(context);
        return *kept_walk(&outer, "outer", context, [&] { return count_entries(context); });
    };

    const std::size_t entries = call(false);
    EXPECT_EQ(call(true), entries);
    EXPECT_EQ(call(true), entries);
    EXPECT_EQ(listed, 1);

    tree.folder.put(tree.marker.lexically_relative(tree.folder.path()), "");
    EXPECT_EQ(call(true), entries + 1);
    EXPECT_EQ(listed, 2);
}

// Another caller may take in notices while a call is under way: a walk the
// call keeps afterwards still uses the listings it took before them.
TEST(ChangeJournal, AWalkKeptAfterAnotherCallerTookInANoticeIsMadeAgain)
{
    JournalTree tree;
    tree.keep_everything();
    KeptResults<std::size_t> kept;
    const auto count_entries = [&](WalkContext& context) {
        return *kept_walk(&kept, "entries", context, [&] { return context.listing(tree.item).entries.size(); });
    };

    tree.journal.sync();
    WalkContext context = tree.context();
    const std::size_t before = context.listing(tree.item).entries.size();
    tree.folder.put(tree.marker.lexically_relative(tree.folder.path()), "");
    tree.journal.sync();  // the other caller
    EXPECT_EQ(count_entries(context), before);

    tree.journal.sync();
    WalkContext next = tree.context();
    EXPECT_EQ(count_entries(next), before + 1);
}

// The journal keeps the latest notices to look back on since a walk was last
// found true; a change among those it let go must still be seen.
TEST(ChangeJournal, AChangeIsSeenBehindMoreNoticesThanAreKeptForLookingBack)
{
    JournalTree tree;
    tree.keep_everything();
    const fs::path busy = tree.root / "a/other";
    ASSERT_TRUE(tree.watch_now(busy));
    KeptResults<std::size_t> kept;
    const auto call = [&] {
        tree.journal.sync();
        WalkContext context = tree.context();
        return *kept_walk(&kept, "item", context, [&] { return context.listing(tree.item).entries.size(); });
    };
    const std::size_t entries = call();
    EXPECT_EQ(call(), entries);  // found true, so that later looks go by the notices since

    tree.folder.put(tree.marker.lexically_relative(tree.folder.path()), "");
    const std::size_t queue_limit = queued_notices_limit();
    ASSERT_GT(queue_limit, 2u);
    const FileDescriptor first(::open((busy / "notes.md").c_str(), O_WRONLY | O_CLOEXEC));
    const FileDescriptor second(::open((busy / "more.md").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (std::size_t write = 0; write < 40000; ++write) {
        ASSERT_EQ(::pwrite((write % 2 ? first : second).get(), "x", 1, 0), 1);
        // Taken in often enough that the kernel's queue never overflows.
        if (write % (queue_limit / 2) == 0) tree.journal.sync();
    }
    tree.journal.sync();
    ASSERT_GT(tree.journal.watched(), 0u) << "the kernel's queue overflowed";

    EXPECT_EQ(call(), entries + 1);
}

TEST(ChangeJournal, LostNoticesDropEveryWatch)
{
    JournalTree tree;
    tree.keep_everything();
    const std::size_t queue_limit = queued_notices_limit();
    ASSERT_GT(queue_limit, 0u);
    // Alternating, so that the kernel can't merge a notice into the one before.
    const FileDescriptor first(::open((tree.root / "a/b/item/README.md").c_str(), O_WRONLY | O_CLOEXEC));
    const FileDescriptor second(
        ::open((tree.root / "a/b/item/other.md").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (std::size_t write = 0; write <= queue_limit; ++write) {
        ASSERT_EQ(::pwrite((write % 2 ? first : second).get(), "x", 1, 0), 1);
    }

    tree.journal.sync();
    EXPECT_TRUE(tree.journal.armed());
    EXPECT_EQ(tree.journal.watched(), 0u);
    for (const fs::path& path : tree.asked()) EXPECT_FALSE(tree.vouched(path)) << path;
}

TEST(ChangeJournal, WatchesOnlyRealFoldersBelowTheRootWhoseParentIsWatched)
{
    JournalTree tree;
    fs::create_directory_symlink(tree.root / "twin", tree.root / "link");
    tree.journal.sync();
    tree.journal.sync();
    ASSERT_TRUE(tree.journal.armed());

    const std::vector<std::pair<fs::path, bool>> folders = {
        {tree.folder.path(), false},        // above the root
        {tree.root / "a/b", false},         // its parent isn't watched yet
        {tree.root, true},
        {tree.root / "a", true},
        {tree.root / "a/b", true},
        {tree.root / "link", false},        // a link to a folder
        {tree.root / "a/other/notes.md", false},
        {tree.root / "missing", false},
        {tree.root.native() + "-beside", false},  // shares the root's path as a prefix only
    };
    fs::create_directory(tree.root.native() + "-beside");
    for (const auto& [path, watched] : folders) EXPECT_EQ(tree.watch_now(path), watched) << path;
    EXPECT_EQ(tree.journal.watched(), 3u);
}

// "a/b-c" sorts between "a/b" and "a/b/item": a folder moved away takes
// exactly its own watches with it.
TEST(ChangeJournal, AFolderMovedAwayTakesOnlyTheWatchesBelowIt)
{
    JournalTree tree;
    tree.folder.put("repo/a/b-c/d/notes.md", "notes\n");
    tree.journal.sync();
    tree.journal.sync();
    for (const char* folder : {"", "/a", "/a/b", "/a/b/item", "/a/b-c", "/a/b-c/d"}) {
        ASSERT_TRUE(tree.watch_now(tree.root.native() + folder)) << folder;
    }
    const std::uint64_t watched_by = tree.journal.now();

    fs::rename(tree.root / "a/b", tree.root / "a/z");
    tree.journal.sync();
    EXPECT_EQ(tree.journal.watched(), 4u);
    for (const char* folder : {"/a/b-c", "/a/b-c/d"}) {
        EXPECT_TRUE(tree.journal.quiet_since(tree.root.native() + folder, watched_by, Scope::Everything)) << folder;
    }
    for (const char* folder : {"/a/b", "/a/b/item"}) {
        EXPECT_FALSE(tree.journal.quiet_since(tree.root.native() + folder, tree.journal.now(), Scope::Entries))
            << folder;
    }
}

// Every journal of the process together holds at most the cap: past it,
// folders go unwatched and their answers come from the disk.
TEST(ChangeJournal, PastTheProcessWatchCapStampsServe)
{
    const test::LoweredWatchCap lowered(3);
    JournalTree first;
    first.keep_everything();
    JournalTree second;
    second.keep_everything();
    EXPECT_EQ(first.journal.watched() + second.journal.watched(), 3u);
    EXPECT_EQ(first.journal.watched(), 3u);  // the root, a, a/b
    EXPECT_TRUE(first.vouched(first.root / "a/b"));
    EXPECT_FALSE(first.vouched(first.file));

    for (JournalTree* tree : {&first, &second}) {
        tree->folder.put(tree->file.lexically_relative(tree->folder.path()), "---\nid: FEAT-0002\n---\n");
        tree->journal.sync();
        for (const fs::path& path : tree->asked()) EXPECT_TRUE(same(tree->ask(path), on_disk(path))) << path;
    }
}

// Answers asked while the journal's thread is still placing the watches
// asked for are the disk's, whichever folders it has reached: files changed
// and asked about, each in a folder watched early, late or not yet.
TEST(ChangeJournal, ACallWhileWatchesArePlacedAnswersAsTheDiskDoes)
{
    JournalTree tree;
    // Enough folders that placing their watches outlasts many calls.
    constexpr std::size_t folders = 2000;
    std::vector<fs::path> files;
    for (std::size_t at = 0; at < folders; ++at) {
        files.push_back(tree.folder.put(fmt::format("repo/many/item-{}/README.md", at), item_text));
    }
    std::vector<fs::path> asked;
    for (std::size_t at = 0; at < folders; at += 100) asked.push_back(files[at]);
    tree.journal.sync();
    tree.journal.sync();
    ASSERT_TRUE(tree.journal.armed());
    for (const fs::path& folder : {tree.root, tree.root / "many"}) tree.journal.watch(folder.native());
    for (const fs::path& file : files) tree.journal.watch(file.parent_path().native());

    std::size_t during = 0;
    for (std::size_t round = 0; tree.journal.watched() < folders + 2 && round < folders; ++round) {
        ++during;
        std::ofstream(asked[round % asked.size()], std::ios::app) << "more\n";
        tree.journal.sync();
        for (const fs::path& file : asked) {
            for (const fs::path& path : {file.parent_path(), file}) ASSERT_TRUE(same(tree.ask(path), on_disk(path))) << path;
        }
    }
    EXPECT_GT(during, 0u);
    tree.journal.finish_arming();
    EXPECT_EQ(tree.journal.watched(), folders + 2);
}

}  // namespace

namespace {

// A file mapped shared and writable for as long as it lives; a second write
// to a page already written goes to memory without a fault, so the kernel
// neither changes the file's times nor sends a notice.
class SharedMapping {
public:
    explicit SharedMapping(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct stat info;
        if (!fd_.isOpen() || ::fstat(fd_.get(), &info) != 0) throw std::runtime_error("can't open " + file.string());
        size_ = std::size_t(info.st_size);
        void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("can't map " + file.string());
        bytes_ = static_cast<char*>(mapped);
    }
    ~SharedMapping() { ::munmap(bytes_, size_); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    void replace(std::string_view old_bytes, std::string_view new_bytes)
    {
        const std::size_t at = std::string_view(bytes_, size_).find(old_bytes);
        if (at == std::string_view::npos || old_bytes.size() != new_bytes.size()) throw std::runtime_error("no such bytes");
        std::memcpy(bytes_ + at, new_bytes.data(), new_bytes.size());
    }

private:
    FileDescriptor fd_;
    std::size_t size_ = 0;
    char* bytes_ = nullptr;
};

}  // namespace

// What item files say is kept while their stamps hold and the journal hears
// nothing; a change that leaves neither must still be seen once the vouching
// lapses, also where the journal watches nothing (past the process's cap).
namespace {

void a_second_write_through_a_shared_mapping_is_seen_within_the_vouching_period()
{
    test::TempFolder folder{"mapped"};
    const fs::path root = fs::canonical(folder.path());
    const fs::path plans = root / "plans";
    const fs::path item = folder.put("plans/FEAT-0001-alpha/README.md", "---\nid: FEAT-0001\ntitle: Alpha\n---\n");
    folder.put("plans/.agendo.toml", "kind = \"features\"\n");
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    ChangeJournal journal{root.native(), [&] { return now; }};
    test::RepoCaches caches;
    // What the repo object's list of the folder and its id collection say.
    const auto call = [&] {
        WalkContext context = caches.call(journal);
        Detected detected = detect_folder(root, plans, std::nullopt, 0, &context);
        std::string said;
        for (const ItemSummary& listed : listing::list_folder(root, plans, detected, &context)) said += listed.title;
        for (const auto& ids : items::collect_ids_by_folder(root, {detected.node}, context)) {
            for (const auto& entry : ids->entries) said += " " + entry.id;
        }
        return said;
    };

    SharedMapping mapping(item);
    mapping.replace("Alpha", "Alpho");
    mapping.replace("0001", "0002");
    const timespec may_2024{1714521600, 0};
    const timespec times[2] = {may_2024, may_2024};
    // Settled: kept by their stamps.
    for (const fs::path& path : {item, item.parent_path(), plans, plans / ".agendo.toml"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    for (int round = 0; round < 4; ++round) ASSERT_EQ(call(), "Alpho FEAT-0002");
    ASSERT_TRUE(journal.armed());

    const KnownStatus before = on_disk(item);
    mapping.replace("Alpho", "Gamma");
    mapping.replace("0002", "0003");
    if (!same(before, on_disk(item))) GTEST_SKIP() << "the pages were written back between the writes";
    now += ChangeJournal::vouching_period;
    EXPECT_EQ(call(), "Gamma FEAT-0003");

    // Under load the call that notices a lapse comes late, and calls come
    // seldom: still the first call that begins a vouching period after a write
    // sees it, whatever came between.
    now += ChangeJournal::vouching_period + std::chrono::seconds(20);
    ASSERT_EQ(call(), "Gamma FEAT-0003");
    now += std::chrono::seconds(1);
    const KnownStatus second = on_disk(item);
    mapping.replace("Gamma", "Delta");
    mapping.replace("0003", "0004");
    if (!same(second, on_disk(item))) GTEST_SKIP() << "the pages were written back between the writes";
    const auto written = now;
    for (; now < written + ChangeJournal::vouching_period; now += std::chrono::seconds(7)) call();
    now = written + ChangeJournal::vouching_period;
    EXPECT_EQ(call(), "Delta FEAT-0004");
}

}  // namespace

TEST(ChangeJournal, ASecondWriteThroughASharedMappingIsSeenWithinTheVouchingPeriod)
{
    a_second_write_through_a_shared_mapping_is_seen_within_the_vouching_period();
}

TEST(ChangeJournal, ASecondWriteThroughASharedMappingIsSeenWithinTheVouchingPeriodPastTheWatchCap)
{
    const test::LoweredWatchCap lowered(1);
    a_second_write_through_a_shared_mapping_is_seen_within_the_vouching_period();
}

// The watches a call asks for are placed once it has ended, so that placing
// them never competes with it, even while another call is under way.
TEST(ChangeJournal, WatchesAskedDuringACallArePlacedOnceItEnds)
{
    JournalTree tree;
    tree.journal.sync();
    tree.journal.sync();
    ASSERT_TRUE(tree.journal.armed());
    const ChangeJournal::Call other = tree.journal.begin_call();
    {
        const ChangeJournal::Call call = tree.journal.begin_call();
        tree.journal.watch(std::vector<std::string>{tree.root.native()});
        tree.journal.settle();
        EXPECT_EQ(tree.journal.watched(), 0u) << "placed while the call that asked was under way";
    }
    tree.journal.finish_arming();
    EXPECT_EQ(tree.journal.watched(), 1u);
}
