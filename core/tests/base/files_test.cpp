#include "fixtures.h"
#include "base/files.h"
#include "base/paths.h"

#include "atomic_write.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace agendo;
using agendo::test::caught;
using agendo::test::slurp;
using agendo::test::TempFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> leftovers(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().ends_with(".agendo-tmp")) found.push_back(entry.path());
    }
    return found;
}

}  // namespace

// The steps of the write and its guarantees are the toolkit's atomic write,
// tested with it; here what the core adds: missing folders made, and its errors.
TEST(WriteAtomic, CreatesMissingFoldersAndLeavesNoTemporary)
{
    const TempFolder temp;
    const fs::path target = temp.path() / "a" / "b" / "c.md";
    util::write_atomic(target, "first\n");
    util::write_atomic(target, std::string("second\0bytes", 12));
    EXPECT_EQ(slurp(target), std::string("second\0bytes", 12));
    EXPECT_EQ(temp.names("a/b"), std::vector<std::string>{"c.md"});
}

TEST(WriteAtomic, FailuresNameThePathAndLeaveTheTargetAlone)
{
    const TempFolder temp;
    // The target is a folder: the rename fails and its temporary goes.
    const fs::path folder_target = temp.path() / "dir.md";
    temp.put("dir.md/inside.md", "kept");
    const AgendoError rename_failure = caught([&] { util::write_atomic(folder_target, "x"); });
    EXPECT_EQ(rename_failure.kind(), AgendoError::Kind::Io);
    EXPECT_TRUE(rename_failure.msg().starts_with(folder_target.string() + ": ")) << rename_failure.msg();
    EXPECT_EQ(slurp(folder_target / "inside.md"), "kept");

    // The parent is a file: the folder can't be made.
    const fs::path blocker = temp.put("plain", "file");
    const AgendoError parent_failure = caught([&] { util::write_atomic(blocker / "x.md", "x"); });
    EXPECT_EQ(parent_failure.kind(), AgendoError::Kind::Io);
    EXPECT_TRUE(parent_failure.msg().starts_with(blocker.string() + ": ")) << parent_failure.msg();
    EXPECT_EQ(slurp(blocker), "file");

    EXPECT_TRUE(leftovers(temp.path()).empty());
    EXPECT_EQ(temp.names(), (std::vector<std::string>{"dir.md", "plain"}));
}

TEST(WriteAtomic, PathWithoutParentIsInvalid)
{
    for (const char* path : {"", "/"}) {
        const AgendoError error = caught([&] { util::write_atomic(path, "x"); });
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
        EXPECT_EQ(error.msg(), std::string(path) + " has no parent folder");
    }
}

// Where a repo file really is, links followed, is found when it is written: a link, or a folder
// on the way, that leads out of the repo gets nothing written; one that stays inside is written
// through and kept, and the file keeps its permissions.
TEST(WriteAtomicInside, WritesOnlyWhereThePathReallyLiesInTheRepo)
{
    // The repo lies in a folder of the test's own, so what lands above it is seen.
    const TempFolder scratch, outside;
    const fs::path repo = scratch.path() / "repo";
    const fs::path spec = scratch.put("repo/spec.md", "old\n");
    fs::permissions(spec, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path secret = outside.put("secret.md", "outside\n");
    outside.put("folder/x.md", "outside\n");
    fs::create_directories(repo / "docs");
    fs::create_symlink("../spec.md", repo / "docs/alias.md");
    fs::create_symlink(secret, repo / "docs/out.md");
    fs::create_directory_symlink(outside.path() / "folder", repo / "swapped");

    util::write_atomic_inside(repo, repo / "docs/alias.md", "new\n");
    EXPECT_EQ(slurp(spec), "new\n");
    EXPECT_TRUE(fs::is_symlink(repo / "docs/alias.md"));
    EXPECT_EQ(fs::status(spec).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    util::write_atomic_inside(repo, repo / "a/b/made.md", "made\n");
    EXPECT_EQ(slurp(repo / "a/b/made.md"), "made\n");

    for (const char* rel : {"docs/out.md", "swapped/x.md", "swapped/new/y.md"}) {
        const AgendoError error = caught([&] { util::write_atomic_inside(repo, repo / rel, "lost\n"); });
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid) << rel;
        EXPECT_EQ(error.msg(), fmt::format("“{}” leads outside the repo (through a symlink), so it wasn't written.", rel));
    }
    EXPECT_EQ(slurp(secret), "outside\n");
    EXPECT_EQ(slurp(outside.path() / "folder/x.md"), "outside\n");
    EXPECT_EQ(outside.names("folder"), std::vector<std::string>{"x.md"});
    // ".." below the part that exists can't be followed yet: refused too.
    const fs::path above = repo / "a/missing/../../../x.md";
    EXPECT_EQ(caught([&] { util::write_atomic_inside(repo, above, "lost\n"); }).kind(), AgendoError::Kind::Invalid);
    EXPECT_FALSE(fs::exists(scratch.path() / "x.md"));
    EXPECT_TRUE(leftovers(repo).empty());
}

// Links are followed by hand while they stay inside: an absolute one naming the repo and a
// relative one climbing out of a linked folder from where the link really leads.
TEST(WriteAtomicInside, FollowsLinksThatStayInsideWhereverTheyStart)
{
    const TempFolder repo;
    repo.put("real/deep/file.md", "old\n");
    repo.put("top.md", "top\n");
    fs::create_directory_symlink(repo.path() / "real/deep", repo.path() / "absolute");
    fs::create_directory_symlink("real/deep", repo.path() / "relative");
    fs::create_symlink("../../top.md", repo.path() / "real/deep/up.md");

    util::write_atomic_inside(repo.path(), repo.path() / "absolute/file.md", "one\n");
    EXPECT_EQ(slurp(repo.path() / "real/deep/file.md"), "one\n");
    util::write_atomic_inside(repo.path(), repo.path() / "relative/up.md", "two\n");
    EXPECT_EQ(slurp(repo.path() / "top.md"), "two\n");
    EXPECT_TRUE(fs::is_symlink(repo.path() / "real/deep/up.md"));
    EXPECT_TRUE(leftovers(repo.path()).empty());
}

// A refusal names what happened: a link out, a link to nothing (on the way or last), links
// that loop; a write, a move and a removal alike. What only looked like one of them goes
// through: many new folders on one path, and an absolute link into the repo that names it
// through another path to it (a linked /home).
TEST(Confinement, EachRefusalNamesWhatHappenedAndTheRestGoesThrough)
{
    const TempFolder repo, outside, aliases;
    const fs::path root = repo.path();
    repo.put("real/kept.md", "kept\n");
    fs::create_symlink(outside.path() / "x.md", root / "out.md");
    fs::create_symlink("nowhere.md", root / "dangling.md");
    fs::create_directory_symlink("missing", root / "gone");
    fs::create_directory_symlink("loop", root / "loop");
    fs::create_directory_symlink(root.parent_path(), aliases.path() / "home");
    fs::create_directory_symlink(aliases.path() / "home" / root.filename() / "real", root / "aliased");

    const auto sentence = [](std::string_view shown, std::string_view what, std::string_view undone) {
        return fmt::format("“{}” {}, so it wasn't {}.", shown, what, undone);
    };
    constexpr std::string_view out = "leads outside the repo (through a symlink)";
    constexpr std::string_view nowhere = "goes through a symlink that leads nowhere";
    constexpr std::string_view looped = "goes through too many symlinks";
    const auto write = [&](const char* rel) { return [&, rel] { util::write_atomic_inside(root, root / rel, "lost\n"); }; };
    const auto move = [&](const char* rel) { return [&, rel] { util::move_to_free_name(root, root / "real/kept.md", root / rel, "kept.md"); }; };
    const auto remove = [&](const char* rel) {
        return [&, rel] { ASSERT_FALSE(util::remove_inside(root, root / rel)); };
    };
    using Kind = AgendoError::Kind;
    test::expect_refusals({
        {write("out.md"), Kind::Invalid, sentence("out.md", out, "written")},
        {write("dangling.md"), Kind::Invalid, sentence("dangling.md", nowhere, "written")},
        {write("gone/x.md"), Kind::Invalid, sentence("gone/x.md", nowhere, "written")},
        {write("gone/new/x.md"), Kind::Invalid, sentence("gone/new/x.md", nowhere, "written")},
        {write("loop/x.md"), Kind::Invalid, sentence("loop/x.md", looped, "written")},
        {move("gone"), Kind::Invalid, sentence("gone/kept.md", nowhere, "moved")},
        {move("loop"), Kind::Invalid, sentence("loop/kept.md", looped, "moved")},
        {remove("gone/x.md"), Kind::Invalid, sentence("gone/x.md", nowhere, "removed")},
        {[&] { util::make_folder_inside(root, root / "gone/new"); }, Kind::Invalid, sentence("gone/new", nowhere, "made")},
        {[&] { util::resolve_inside(root, "dangling.md"); }, Kind::Invalid, "“dangling.md” goes through a symlink that leads nowhere."},
        {[&] { util::resolve_inside(root, "out.md"); }, Kind::Invalid, "“out.md” leads outside the repo (through a symlink)."},
        {[&] { util::resolve_inside(root, "loop/x.md"); }, Kind::Invalid, "“loop/x.md” goes through too many symlinks."},
    });
    EXPECT_TRUE(outside.names().empty());

    util::write_atomic_inside(root, root / "aliased/kept.md", "through the alias\n");
    EXPECT_EQ(slurp(root / "real/kept.md"), "through the alias\n");
    EXPECT_TRUE(fs::is_symlink(root / "aliased"));
    std::string deep;
    for (int i = 0; i < 45; ++i) deep += fmt::format("n{}/", i);
    util::write_atomic_inside(root, root / (deep + "x.md"), "deep\n");
    EXPECT_EQ(slurp(root / (deep + "x.md")), "deep\n");
}

namespace {

// A repo whose folder `.plans/features` can be swapped with `parked`, a link to a folder
// outside, in one step, as a checkout or a sync tool might.
struct SwapScene {
    TempFolder repo, outside;
    fs::path features = repo.path() / ".plans/features";
    fs::path parked = repo.path() / "parked";

    SwapScene()
    {
        fs::create_directories(features);
        fs::create_directory_symlink(outside.path(), parked);
    }
    int swap() const { return ::renameat2(AT_FDCWD, features.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE); }
};

}  // namespace

// The folder is held once reached: swapped for a link out before the write or between the
// temporary and the rename, the bytes land in the folder held (now under the link's old name)
// and nothing outside; a write that starts after the swap finds the link and is refused.
TEST(WriteAtomicInside, FolderSwappedForALinkOutMidWriteKeepsTheBytesInTheHeldFolder)
{
    const SwapScene scene;
    const fs::path target = scene.features / "x.md";

    const scrivlet::files::PlaceBeneath before = util::place_inside(scene.repo.path(), target);
    ASSERT_EQ(scene.swap(), 0);
    scrivlet::files::replaceAtomicallyAt(before, "before\n");
    EXPECT_EQ(slurp(scene.parked / "x.md"), "before\n");
    const AgendoError refused = caught([&] { util::write_atomic_inside(scene.repo.path(), target, "lost\n"); });
    EXPECT_EQ(refused.kind(), AgendoError::Kind::Invalid);

    ASSERT_EQ(scene.swap(), 0);
    const scrivlet::files::PlaceBeneath during = util::place_inside(scene.repo.path(), target);
    scrivlet::files::replaceAtomicallyAt(during, "during\n", [&] {
        EXPECT_EQ(scene.swap(), 0);
        return std::error_code();
    });
    EXPECT_EQ(slurp(scene.parked / "x.md"), "during\n");
    EXPECT_TRUE(scene.outside.names().empty());
}

// Writes racing another thread that keeps swapping the folder with a link out: each lands in
// the repo or is refused, and nothing (file or temporary) appears outside.
TEST(WriteAtomicInside, WritesRacingAFolderSwapNeverLandOutside)
{
    const SwapScene scene;
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) scene.swap();
    });
    int written = 0;
    for (int i = 0; i < 1000; ++i) {
        try {
            util::write_atomic_inside(scene.repo.path(), scene.features / "x.md", fmt::format("{}\n", i));
            ++written;
        } catch (const AgendoError& error) {
            EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid) << error.msg();
        }
    }
    done = true;
    swapper.join();
    EXPECT_GT(written, 0);
    EXPECT_EQ(scene.outside.names(), std::vector<std::string>{});
}

// Paths found before the call (as a move or a removal finds them) whose folder is swapped for
// a link out by the time it acts: the folders are reached again from the repo and the act is
// refused with the sentence for it; nothing outside is moved, replaced or removed.
TEST(MovesInside, AFolderSwappedForALinkOutGetsNothingMovedOrRemovedThroughIt)
{
    const SwapScene scene;
    const fs::path root = scene.repo.path();
    const fs::path other = root / "other";
    scene.repo.put(".plans/features/x.md", "in");
    fs::create_directories(scene.features / "sub");
    scene.repo.put("other/y.md", "y");
    scene.outside.put("x.md", "out");
    fs::create_directories(scene.outside.path() / "sub");
    ASSERT_EQ(scene.swap(), 0);

    const auto refused = [](std::string_view shown, std::string_view undone) {
        return fmt::format("“{}” leads outside the repo (through a symlink), so it wasn't {}.", shown, undone);
    };
    const auto must_succeed = [](std::error_code error) { ASSERT_FALSE(error) << error.message(); };
    using Kind = AgendoError::Kind;
    test::expect_refusals({
        {[&] { util::move_to_free_name(root, scene.features / "x.md", other, "x.md"); }, Kind::Invalid,
         refused(".plans/features/x.md", "moved")},
        {[&] { util::move_to_free_name(root, other / "y.md", scene.features, "x.md"); }, Kind::Invalid,
         refused(".plans/features/x.md", "moved")},
        {[&] { must_succeed(util::rename_inside(root, scene.features / "sub", other / "sub")); }, Kind::Invalid,
         refused(".plans/features/sub", "moved")},
        {[&] { must_succeed(util::rename_inside(root, other / "y.md", scene.features / "y.md")); }, Kind::Invalid,
         refused(".plans/features/y.md", "moved")},
        {[&] { must_succeed(util::remove_inside(root, scene.features / "x.md")); }, Kind::Invalid,
         refused(".plans/features/x.md", "removed")},
    });
    EXPECT_EQ(scene.outside.names(), (std::vector<std::string>{"sub", "x.md"}));
    EXPECT_EQ(slurp(scene.outside.path() / "x.md"), "out");
    EXPECT_EQ(scene.repo.names("other"), std::vector<std::string>{"y.md"});
    EXPECT_EQ(scene.repo.names("parked"), (std::vector<std::string>{"sub", "x.md"}));
}

TEST(Read, WholeFileOrIoError)
{
    const TempFolder temp;
    const std::string big(3 * 1024 * 1024 + 7, 'z');  // beyond the first buffer
    EXPECT_EQ(util::read(temp.put("big.md", big)), big);
    EXPECT_EQ(util::read(temp.put("\xFF.md", "name isn't UTF-8")), "name isn't UTF-8");

    for (const fs::path& bad : {temp.put("bad.md", "ok \xC3"), temp.path() / "missing.md", temp.path()}) {
        const AgendoError error = caught([&] { util::read(bad); });
        EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
        EXPECT_TRUE(error.msg().starts_with(bad.string() + ": ")) << error.msg();
    }
}

TEST(ReadPrefix, Table)
{
    const TempFolder temp;
    const fs::path abe = temp.put("abe.md", "ab\xC3\xA9z");
    const fs::path broken = temp.put("broken.md", "a\xFF" "bc");
    const fs::path odd_name = temp.put("\xFE\xFF.md", "text");
    const std::string big(2 * 1024 * 1024, 'q');
    const fs::path large = temp.put("large.md", big);

    struct Case { fs::path path; std::size_t limit; std::optional<std::string> expected; };
    const Case cases[] = {
        {abe, 4, "ab\xC3\xA9"},
        {abe, 3, "ab"},                       // é cut by the limit is dropped
        {abe, 0, ""},
        {abe, 100, "ab\xC3\xA9z"},
        {broken, 10, "a"},                    // everything from the first invalid byte goes
        {odd_name, 2, "te"},
        {large, 1048576, big.substr(0, 1048576)},
        {temp.path() / "missing.md", 4, std::nullopt},
        {temp.path(), 4, std::nullopt},       // a folder can't be read
    };
    for (const auto& c : cases) EXPECT_EQ(util::read_prefix(c.path, c.limit), c.expected) << c.path << " " << c.limit;
}

TEST(UniquePath, FirstFreeNumberedName)
{
    const TempFolder temp;
    for (const char* taken : {"x.png", "x-2.png", ".env", "a.tar.gz", "README", "a.", "\xFF.md"}) temp.put(taken, "");
    fs::create_symlink("nowhere", temp.path() / "dangling.md");

    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"free.md", "free.md"},
        {"x.png", "x-3.png"},
        {".env", ".env-2"},
        {"a.tar.gz", "a.tar-2.gz"},
        {"README", "README-2"},
        {"a.", "a-2."},
        {"\xFF.md", "\xFF-2.md"},
        {"dangling.md", "dangling.md"},  // a dangling link counts as free
    };
    for (const auto& c : cases) EXPECT_EQ(util::unique_path(temp.path(), c.name), temp.path() / c.expected) << c.name;
}

TEST(FreeNames, EverySearchIsBoundedAndRefusesNul)
{
    const TempFolder temp;
    std::uint64_t tries = 0;
    const AgendoError full = test::caught([&] {
        util::take_free_name(temp.path(), "x.md", [&](const fs::path&) { return ++tries, false; });
    });
    EXPECT_EQ(full.kind(), AgendoError::Kind::AlreadyExists);
    EXPECT_EQ(full.msg(), fmt::format("“x.md” and its numbered names up to 10000 are all taken in {}.", temp.path().string()));
    EXPECT_EQ(tries, util::max_free_name_tries);

    // The system calls see "<dir>/" for each of these names, which always exists: unbounded, they never returned.
    using namespace std::string_literals;
    const fs::path item = temp.put("item.md", "keep");
    const std::vector<std::function<void()>> calls = {
        [&] { util::unique_path(temp.path(), "\0/x"s); },
        [&] { util::create_free_folder_at(util::folder_inside(temp.path(), temp.path(), "x"), "\0/x"s); },
        [&] { util::move_to_free_name(temp.path(), item, temp.path(), "\0x"s); },
        [&] { util::write_new(temp.path(), temp.path(), "a\0b"s, "bytes"); },
        [&] { util::write_atomic(temp.path() / "item.md\0.bak"s, "lost"); },
        [&] {
            scrivlet::files::PlaceBeneath place = util::folder_inside(temp.path(), temp.path(), "x");
            place.name = "item.md\0.new"s;
            util::write_exclusive_at(place, "lost");
        },
    };
    for (const auto& call : calls) EXPECT_EQ(test::caught(call).kind(), AgendoError::Kind::Invalid);
    EXPECT_EQ(temp.names(), std::vector<std::string>{"item.md"});
    EXPECT_EQ(test::slurp(item), "keep");
}

TEST(WriteExclusive, PublishesWholeOrNotAtAll)
{
    const TempFolder temp;
    const auto place = [&](const char* name) {
        scrivlet::files::PlaceBeneath place = util::folder_inside(temp.path(), temp.path(), name);
        place.name = name;
        return place;
    };
    EXPECT_TRUE(util::write_exclusive_at(place("README.md"), "first"));
    EXPECT_FALSE(util::write_exclusive_at(place("README.md"), "second"));
    fs::create_symlink("nowhere", temp.path() / "dangling.md");
    EXPECT_FALSE(util::write_exclusive_at(place("dangling.md"), "through the link"));
    EXPECT_EQ(test::slurp(temp.path() / "README.md"), "first");
    EXPECT_EQ(temp.names(), (std::vector<std::string>{"README.md", "dangling.md"}));
}

// Another program saves the file after the rewrite read it (here from inside the rewrite,
// which runs between the read and the rename): its save is read again and built on.
TEST(RewriteInside, ASaveMadeAfterTheReadIsBuiltOnNotUndone)
{
    const auto mine = [](const std::optional<std::string>& old) { return old.value_or("") + "mine\n"; };
    const struct {
        const char* name;
        std::optional<std::string> before;
        // What the other program does on the first read; none removes the file.
        std::optional<std::string> saved;
        std::string after;
    } cases[] = {
        {"a save", "theirs\n", "theirs, saved again\n", "theirs, saved again\nmine\n"},
        {"the same bytes saved", "theirs\n", "theirs\n", "theirs\nmine\n"},
        {"a file made", std::nullopt, "made meanwhile\n", "made meanwhile\nmine\n"},
        {"the file removed", "theirs\n", std::nullopt, "mine\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp;
        const fs::path file = temp.path() / "notes/AGENTS.md";
        if (c.before) temp.put("notes/AGENTS.md", *c.before);
        std::vector<std::optional<std::string>> reads;
        util::rewrite_inside(temp.path(), file, [&](const std::optional<std::string>& old) {
            if (reads.empty()) {
                if (c.saved) temp.put("notes/AGENTS.md", *c.saved);
                else fs::remove(file);
            }
            reads.push_back(old);
            return std::optional(mine(old));
        });
        EXPECT_EQ(slurp(file), c.after);
        EXPECT_EQ(reads.front(), c.before);
        EXPECT_EQ(reads.back(), c.saved);
        EXPECT_EQ(reads.size(), c.saved == c.before ? 1u : 2u);
        EXPECT_EQ(leftovers(temp.path()), std::vector<std::string>{});
    }
}

// A file saved anew after every read is left with the last save, and the rewrite says why.
TEST(RewriteInside, GivesUpOnAFileThatKeepsChangingAndWritesNothingWhenNothingChanges)
{
    const TempFolder temp;
    const fs::path file = temp.put("AGENTS.md", "theirs\n");
    int saves = 0;
    const AgendoError error = caught([&] {
        util::rewrite_inside(temp.path(), file, [&](const std::optional<std::string>& old) {
            temp.put("AGENTS.md", fmt::format("save {}\n", ++saves));
            return std::optional(old.value_or("") + "mine\n");
        });
    });
    EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
    EXPECT_EQ(error.msg(), fmt::format("“{}” kept being changed by another program, so it wasn't written.", file.string()));
    EXPECT_EQ(slurp(file), fmt::format("save {}\n", saves));
    EXPECT_EQ(leftovers(temp.path()), std::vector<std::string>{});

    struct stat before {}, after {};
    ::stat(file.c_str(), &before);
    util::rewrite_inside(temp.path(), file, [](const std::optional<std::string>& old) { return old; });
    util::rewrite_inside(temp.path(), file, [](const std::optional<std::string>&) { return std::nullopt; });
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
}
