// Changes that reach no watch of a warm repo object's change journal, or
// reach it late: each is seen by the object's next call, which answers as a
// freshly opened object does.
#include "repo/repo.h"
#include "repo/planning/instructions.h"

#include "fixtures.h"
#include "support/date_back.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

std::string item_text(std::string_view id, std::string_view title)
{
    return fmt::format("---\nid: {}\ntype: feature\ntitle: {}\n---\n", id, title);
}

using test::date_back;

// Writes over a file in place: the same inode, so only what names it tells.
void write_in_place(const fs::path& file, std::string_view text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::close(fd);
}

std::string answers(const AgendoRepo& repo)
{
    std::string out;
    for (const FolderNode& node : repo.scan().folders) out += fmt::format("{} {}\n", node.rel_path, node.feature_count);
    for (const ItemSummary& item : repo.all_items(ItemFilter::All)) {
        out += fmt::format("{} {} {}\n", item.md_path, item.id.value_or("-"), item.title);
    }
    for (const DuplicateId& duplicate : repo.duplicate_ids()) {
        out += fmt::format("{}: {}\n", duplicate.id, fmt::join(duplicate.md_paths, ", "));
    }
    return out;
}

// plans, an agendo folder by its marker, with items alpha and beta, all dated back.
struct WarmRepo {
    explicit WarmRepo(const fs::path& at) : root(at)
    {
        put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
        put("plans/FEAT-0001-alpha/README.md", item_text("FEAT-0001", "Alpha"));
        put("plans/FEAT-0002-beta/README.md", item_text("FEAT-0002", "Beta"));
        for (const auto& entry : fs::recursive_directory_iterator(root)) date_back(entry.path());
        date_back(root);
        repo = AgendoRepo::open(root.native());
        warm();
    }

    void put(const std::string& rel, std::string_view text) const
    {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }

    // Until the journal vouches for every answer and the walks are kept.
    void warm() const
    {
        for (int call = 0; call < 4; ++call) {
            answers(*repo);
            repo->finish_arming();
        }
    }

    void expect_fresh() const { EXPECT_EQ(answers(*repo), answers(*AgendoRepo::open(root.native()))); }

    fs::path root;
    std::shared_ptr<AgendoRepo> repo;
};

// Mounts made after this stay in this process: a mount seen by every process
// would make the journals of tests running beside it start afresh.
bool mounts_of_our_own()
{
    static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// A bind mount of `from` over `onto`, taken away at the end of the test.
class BindMount {
public:
    static bool can(const fs::path& scratch)
    {
        if (!mounts_of_our_own()) return false;
        fs::create_directories(scratch / "from");
        fs::create_directories(scratch / "onto");
        const BindMount probe(scratch / "from", scratch / "onto");
        return probe.mounted_;
    }

    BindMount(const fs::path& from, const fs::path& onto) : onto_(onto)
    {
        mounted_ = ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() { unmount(); }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    void unmount()
    {
        if (std::exchange(mounted_, false)) ::umount2(onto_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path onto_;
    bool mounted_ = false;
};

struct Hole {
    std::string name;
    bool needs_mounts = false;
    // Each step is made behind the warm object, then its next call is compared
    // with a fresh object's, then it is warmed again.
    std::vector<std::function<void(WarmRepo&)>> steps;
};

TEST(ChangeJournalHoles, EachIsSeenByTheNextCall)
{
    const test::TempFolder scratch("holes");
    std::unique_ptr<BindMount> mount;
    const std::vector<Hole> holes = {
        {"a hard link made beside an item file, and written through",
         false,
         {[](WarmRepo& warm) {
             const fs::path item = warm.root / "plans/FEAT-0001-alpha";
             fs::create_hard_link(item / "README.md", item / "copy.md");
             write_in_place(item / "copy.md", item_text("FEAT-0002", "Linked"));
         }}},
        {"a forked child calling the object after a change",
         false,
         {[](WarmRepo& warm) {
             write_in_place(warm.root / "plans/FEAT-0002-beta/README.md", item_text("FEAT-0001", "Changed"));
             // Under AddressSanitizer a fork while the journal's thread allocates leaves the child's allocator locked.
             warm.repo->finish_arming();
             const pid_t child = ::fork();
             if (child == 0) {
                 answers(*warm.repo);
                 ::_exit(0);
             }
             int status = 0;
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         }}},
        {"a folder mounted over an item folder, written inside, and unmounted",
         true,
         {[&](WarmRepo& warm) {
              const fs::path other = warm.root.parent_path() / "other";
              fs::create_directories(other);
              std::ofstream(other / "README.md") << item_text("FEAT-0001", "Mounted");
              mount = std::make_unique<BindMount>(other, warm.root / "plans/FEAT-0002-beta");
              ASSERT_TRUE(mount->mounted());
          },
          [](WarmRepo& warm) {
              write_in_place(warm.root / "plans/FEAT-0002-beta/README.md", item_text("FEAT-0003", "Inside"));
          },
          [&](WarmRepo&) { mount->unmount(); }}},
    };
    const bool mounts = BindMount::can(scratch.path() / "probe");
    for (std::size_t at = 0; at < holes.size(); ++at) {
        const Hole& hole = holes[at];
        SCOPED_TRACE(hole.name);
        if (hole.needs_mounts && !mounts) {
            std::cout << "skipped without the right to mount: " << hole.name << "\n";
            continue;
        }
        WarmRepo warm(scratch.path() / fmt::format("repo-{}", at) / "repo");
        for (const auto& step : hole.steps) {
            const std::string before = answers(*AgendoRepo::open(warm.root.native()));
            step(warm);
            ASSERT_NE(answers(*AgendoRepo::open(warm.root.native())), before);
            warm.expect_fresh();
            warm.warm();
        }
        mount.reset();
    }
}

// A folder that ignores the case of names, where the kernel makes one: the
// walks find README.md, and notices name the file as it is spelled on disk.
TEST(ChangeJournalHoles, AFolderIgnoringCaseIsSeenByTheNextCall)
{
    const test::TempFolder scratch("casefold");
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    if (!mounts_of_our_own() || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "casefold") != 0) {
        GTEST_SKIP() << "no file system that ignores case can be mounted here";
    }
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path item = disk / "repo/plans/FEAT-0001-alpha";
    fs::create_directories(item);
    {
        const int fd = ::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = FS_CASEFOLD_FL;
        const int set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
        if (set != 0) GTEST_SKIP() << "the kernel makes no folder that ignores case";
    }
    std::ofstream(item / "readme.md") << item_text("FEAT-0001", "Alpha");
    std::ofstream(disk / "repo/plans/.agendo.toml") << instructions::marker_text(FolderKind::Mixed);
    for (const auto& entry : fs::recursive_directory_iterator(disk / "repo")) date_back(entry.path());

    const fs::path root = disk / "repo";
    const auto repo = AgendoRepo::open(root.native());
    for (int call = 0; call < 4; ++call) {
        answers(*repo);
        repo->finish_arming();
    }
    write_in_place(item / "readme.md", item_text("FEAT-0002", "Renamed"));
    EXPECT_EQ(answers(*repo), answers(*AgendoRepo::open(root.native())));
}

}  // namespace
