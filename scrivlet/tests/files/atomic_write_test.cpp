// The atomic write that the toolkit and the core share, and the toolkit's face of it.
#include "atomic_write.h"

#include <scrivlet/atomic_file.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace scrivlet::files {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own, deleted with the fixture. Nothing else writes
// there, so a test can compare the complete list of names and would notice a temporary file left
// behind.
class AtomicWriteTest : public ::testing::Test {
protected:
    fs::path root() const { return fs::path(folder_.path().toStdString()); }

    // Missing parent folders are made here, because the functions under test don't make them. The
    // unnamed stream closes at the end of its statement, so the bytes are written before the path
    // is returned.
    fs::path put(const fs::path& relative, std::string_view bytes) const
    {
        const fs::path path = root() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A directory iterator has no fixed order, so the names are sorted before they can be compared
    // with a list.
    std::vector<std::string> names(const fs::path& relative = {}) const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root() / relative)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Looks through the whole tree, since a temporary may lie in any subfolder beside its target.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            if (entry.path().filename().string().ends_with(".agendo-tmp")) found.push_back(entry.path());
        }
        return found;
    }

private:
    QTemporaryDir folder_;
};

// A file that can't be opened gives an empty string and no error; the reader thread below relies
// on that while the target doesn't exist yet.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Hands back a copy of the error so that a test can look at its code and path. If nothing is
// thrown the test is marked as failed but goes on, with an error that has an empty path.
// Exceptions of other types pass through.
fs::filesystem_error caught(const std::function<void()>& action)
{
    try {
        action();
    } catch (const fs::filesystem_error& error) {
        return error;
    }
    ADD_FAILURE() << "no filesystem_error thrown";
    return fs::filesystem_error("nothing thrown", std::error_code());
}

TEST_F(AtomicWriteTest, ReplacesWholeAndLeavesNoTemporary)
{
    const fs::path target = put("a/b/c.md", "");
    replaceAtomically(target, "first\n");
    // The length is given because of the NUL inside: 6 + 1 + 5 = 12 bytes. Built from the bare
    // literal, the view would end after `second`.
    replaceAtomically(target, std::string_view("second\0bytes", 12));
    EXPECT_EQ(slurp(target), std::string("second\0bytes", 12));
    EXPECT_EQ(names("a/b"), std::vector<std::string>{"c.md"});
}

mode_t modeOf(const fs::path& path)
{
    // lstat doesn't follow links, so a link reports its own type, which the link test needs. A
    // failed call gives 0, which matches no mode expected here.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// A private file stays private and a program stays one; only a file that didn't exist gets the
// default permissions.
TEST_F(AtomicWriteTest, ReplacementKeepsThePermissionsAndOwner)
{
    const mode_t mask = ::umask(077);  // narrower than every mode below: kept all the same
    for (const mode_t mode : {0600, 0755, 0640, 0444, 0777}) {
        // to_string writes the mode in decimal, so 0600 gives `kept-384.md`.
        const fs::path target = put("kept-" + std::to_string(mode) + ".md", "old");
        ::chmod(target.c_str(), mode);
        // Mode 0444 lets an ordinary user write nothing into the file. Replacing it still works,
        // as a rename needs write permission on the folder, not on the file.
        replaceAtomically(target, "new");
        EXPECT_EQ(slurp(target), "new");
        // The mask drops the file type that st_mode also holds and keeps the permission bits with
        // set-user-ID, set-group-ID and sticky.
        EXPECT_EQ(modeOf(target) & 07777, mode) << std::oct << mode;
    }
    if (::geteuid() == 0) {  // only a privileged process may give a file to another user
        const fs::path target = put("owned.md", "old");
        ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
        replaceAtomically(target, "new");
        struct stat info;
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4242u);
        EXPECT_EQ(info.st_gid, 4343u);
    }
    ::umask(022);
    const fs::path created = root() / "new.md";
    replaceAtomically(created, "new");
    // The usual 0666 for a new file less the umask 022 leaves 0644.
    EXPECT_EQ(modeOf(created) & 07777, 0644);
    ::umask(mask);
}

// A write through a symbolic link writes the file it leads to, from beside that file, and keeps
// the link; a chain of links too. Where nothing is at the link's end, nothing is written.
TEST_F(AtomicWriteTest, LinkStaysAndItsTargetGetsTheBytes)
{
    const fs::path target = put("spec/spec.md", "old\r\n");
    ::chmod(target.c_str(), 0600);
    fs::create_directories(root() / "docs");
    // A relative link is resolved from the folder that holds it, here `docs`, not from the working
    // directory. `again.md` leads to `alias.md` and from there to `spec/spec.md`.
    fs::create_symlink("../spec/spec.md", root() / "docs" / "alias.md");
    fs::create_symlink("alias.md", root() / "docs" / "again.md");
    replaceAtomically(root() / "docs" / "alias.md", "through the link\r\n");
    EXPECT_EQ(slurp(target), "through the link\r\n");
    replaceAtomically(root() / "docs" / "again.md", "through two links\r\n");
    EXPECT_EQ(slurp(target), "through two links\r\n");
    // A rename onto the link's own name would have put a plain file here. Type and stored text of
    // the links show that they were followed instead.
    EXPECT_TRUE(S_ISLNK(modeOf(root() / "docs" / "alias.md")));
    EXPECT_EQ(fs::read_symlink(root() / "docs" / "alias.md"), "../spec/spec.md");
    EXPECT_EQ(fs::read_symlink(root() / "docs" / "again.md"), "alias.md");
    EXPECT_EQ(modeOf(target) & 07777, 0600);

    fs::create_symlink("gone.md", root() / "docs" / "dangling.md");
    const fs::filesystem_error dangling = caught([&] { replaceAtomically(root() / "docs" / "dangling.md", "x"); });
    EXPECT_EQ(dangling.code(), std::errc::no_such_file_or_directory);
    // The error names the link as the caller passed it, not the missing `gone.md` behind it.
    EXPECT_EQ(dangling.path1(), root() / "docs" / "dangling.md");
    EXPECT_EQ(names("docs"), (std::vector<std::string>{"again.md", "alias.md", "dangling.md"}));
    EXPECT_EQ(names("spec"), std::vector<std::string>{"spec.md"});
}

// Hard links are not kept in step: the name written gets a new file, the other keeps the old bytes.
TEST_F(AtomicWriteTest, OtherHardLinksKeepTheOldBytes)
{
    const fs::path target = put("a.md", "old");
    fs::create_hard_link(target, root() / "b.md");
    replaceAtomically(target, "new");
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(slurp(root() / "b.md"), "old");
    // Two names for one file would count 2. A count of 1 on both shows that the target is now a
    // file of its own.
    EXPECT_EQ(fs::hard_link_count(target), 1u);
    EXPECT_EQ(fs::hard_link_count(root() / "b.md"), 1u);
}

TEST_F(AtomicWriteTest, LongNameStillFitsItsTemporary)
{
    // The first name has 253 bytes, and common file systems allow 255, so the 11 bytes of
    // `.agendo-tmp` can't simply be added to it. The others have a two-byte character after 198
    // bytes and a byte that is not valid UTF-8.
    for (const std::string& name : {std::string(250, 'n') + ".md", std::string(198, 'n') + "\xC3\xA9.md", std::string("\xFF.md")}) {
        const fs::path target = root() / name;
        replaceAtomically(target, "x");
        EXPECT_EQ(slurp(target), "x");
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(AtomicWriteTest, FailuresNameThePathAndLeaveTheTargetAlone)
{
    // The target is a folder: the rename fails and its temporary goes.
    const fs::path folderTarget = root() / "dir.md";
    put("dir.md/inside.md", "kept");
    const fs::filesystem_error renameFailure = caught([&] { replaceAtomically(folderTarget, "x"); });
    // The caller gets the path it asked for, not that of the temporary, which it knows nothing
    // about.
    EXPECT_EQ(renameFailure.path1(), folderTarget);
    EXPECT_EQ(renameFailure.code(), std::errc::is_a_directory);
    EXPECT_EQ(slurp(folderTarget / "inside.md"), "kept");

    // The parent is a file, or missing: the folder can't be opened.
    const fs::path blocker = put("plain", "file");
    for (const fs::path& target : {blocker / "x.md", root() / "missing" / "x.md"}) {
        const fs::filesystem_error parentFailure = caught([&] { replaceAtomically(target, "x"); });
        // Here the error names the parent, as that is what could not be opened.
        EXPECT_EQ(parentFailure.path1(), target.parent_path());
    }
    EXPECT_EQ(slurp(blocker), "file");

    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"dir.md", "plain"}));
}

TEST_F(AtomicWriteTest, PathWithoutParentIsInvalid)
{
    // The parent of `/` is `/` itself, not an empty path, so looking for an empty parent would
    // catch only the first case.
    for (const char* path : {"", "/"}) {
        const fs::filesystem_error error = caught([&] { replaceAtomically(path, "x"); });
        EXPECT_EQ(error.code(), std::errc::invalid_argument) << path;
        EXPECT_EQ(error.path1(), fs::path(path));
    }
}

TEST_F(AtomicWriteTest, ConcurrentWritersNeverPublishAMix)
{
    const fs::path target = root() / "shared.md";
    constexpr int writers = 4, writesEach = 6;
    // A writer fills 256 KiB with a single letter. A file of another length, or with a second
    // letter in it, is therefore a partial or mixed write.
    constexpr std::size_t size = 256 * 1024;
    std::atomic<int> finished{0};
    std::atomic<int> torn{0};
    std::atomic<int> failed{0};

    std::thread reader([&] {
        // Reads until the last writer is done, so reads and replacements overlap as much as they
        // can.
        while (finished.load() < writers) {
            const std::string seen = slurp(target);
            if (seen.empty()) continue;  // not written yet
            if (seen.size() != size || seen.find_first_not_of(seen[0]) != std::string::npos) ++torn;
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // `w` is copied because the loop changes it while threads run. The rest is taken by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            const std::string content(size, char('a' + w));
            for (int i = 0; i < writesEach; ++i) {
                // An exception leaving a thread's function would end the whole program, so
                // failures are counted and checked after the joins. The writer then still reaches
                // `++finished`, without which the reader would never stop.
                try {
                    replaceAtomically(target, content);
                } catch (const fs::filesystem_error&) {
                    ++failed;
                }
            }
            ++finished;
        });
    }
    for (auto& thread : threads) thread.join();
    reader.join();

    const std::string last = slurp(target);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    ASSERT_EQ(last.size(), size);
    // Any of the four writers may have come last, so only a single letter throughout is asked for,
    // not a certain one.
    EXPECT_EQ(last.find_first_not_of(last[0]), std::string::npos);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.md"});
}

// The toolkit's function hands its bytes over whole and makes no missing folder.
TEST_F(AtomicWriteTest, ToolkitWriteKeepsEveryByteAndMakesNoFolder)
{
    const fs::path target = root() / "c.md";
    // 3 + 1 + 5 = 9 bytes; without the length QByteArray would stop at the NUL.
    writeFileAtomically(target, QByteArray("two\0parts", 9));
    EXPECT_EQ(slurp(target), std::string("two\0parts", 9));

    const fs::filesystem_error missing = caught([&] { writeFileAtomically(root() / "gone" / "x.md", "x"); });
    EXPECT_EQ(missing.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(names(), std::vector<std::string>{"c.md"});
}

}  // namespace
}  // namespace scrivlet::files
