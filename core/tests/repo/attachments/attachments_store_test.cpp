// Files entering and leaving the attachment folders: never over another file,
// never through a link out of the base folder.
#include "repo/attachments/attachments.h"

#include "fixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Drives the store's put, write, rename and remove on real temporary folders, then checks the path
// returned, the names left in each folder and the bytes. Put copies an existing file and write
// stores given bytes; both choose the folder by the kind of the name and step to a numbered name
// when the wanted one is taken. Rename follows the same numbering within the file's own folder.
// The refusal tests also look at what lies beyond a link, because an error alone doesn't prove
// that nothing was touched. The helper below finds temporaries left at any depth.
bool has_temporary(const fs::path& folder)
{
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty walk, so the answer is
    // false instead of an exception.
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.path().filename().native().ends_with(".agendo-tmp")) return true;
    }
    return false;
}

}  // namespace

TEST(AttachmentStore, PutCopiesUnderAFreeSafeName)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    // The item starts without images/ or attachments/, so the first put of each kind has to create
    // the folder.
    fs::create_directories(item);
    const fs::path shot = repo.put("in/shot.png", "png bytes");
    const fs::path pdf = repo.put("in/a b.pdf", "pdf");

    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, shot, std::nullopt), "images/shot.png");
    // The same source again doesn't reuse the earlier copy: the number goes before the extension,
    // giving shot-2.png.
    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, shot, std::nullopt), "images/shot-2.png");
    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, pdf, std::nullopt), "attachments/a b.pdf");
    // A given name replaces the source's, and its slash and colon become hyphens. Without that,
    // "x/y:z.txt" would name a subfolder x.
    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, pdf, "x/y:z.txt"), "attachments/x-y-z.txt");
    // The folder follows the new name, not the source: this one is a .pdf, yet the copy goes to
    // images/.
    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, pdf, "pic.PNG"), "images/pic.PNG");
    EXPECT_EQ(test::slurp(item / "images/shot-2.png"), "png bytes");
    EXPECT_EQ(test::slurp(item / "attachments/x-y-z.txt"), "pdf");
}

// A copy is written whole into a flushed temporary and only then takes its name: the name
// never exists half-copied, so a crash midway can't leave a partial file to be listed.
TEST(AttachmentStore, ACopyTakesItsNameOnlyOnceWhole)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    fs::create_directories(item / "attachments");
    const fs::path source = repo.put("in/big.pdf", std::string(3 * 1024 * 1024, 'p'));
    // Non-blocking, so that the read below fails at once instead of hanging the test if no event
    // came.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch reports only what happens after it is set, so the folder is made beforehand and
    // the copy comes after. IN_CREATE would mean that the name was opened directly, IN_MOVED_TO
    // that a finished file was renamed to it.
    ASSERT_GE(::inotify_add_watch(watch, (item / "attachments").c_str(), IN_CREATE | IN_MOVED_TO), 0);

    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, source, std::nullopt), "attachments/big.pdf");
    // The bytes are read in place as inotify_event records, so the buffer needs that type's
    // alignment.
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = ::read(watch, buffer, sizeof buffer);
    ::close(watch);
    ASSERT_GT(length, 0);
    std::vector<std::string> arrivals;
    // Records vary in length: each is a fixed header followed by len bytes of padded name.
    // Stepping by the header alone would land inside a name.
    for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Events for other names, such as that of the temporary, are passed over.
        if (std::string_view(event->name) == "big.pdf") arrivals.push_back(event->mask & IN_MOVED_TO ? "renamed" : "created");
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    // Exactly one arrival, by rename. A direct creation, even one followed by a rename, would add
    // "created" to the list.
    EXPECT_EQ(arrivals, std::vector<std::string>{"renamed"});
    EXPECT_EQ(test::slurp(item / "attachments/big.pdf"), test::slurp(source));
    EXPECT_FALSE(has_temporary(item));
}

// A name that appears just before the copy, even as a dangling link, is never
// written over or through: the copy takes the next free name.
TEST(AttachmentStore, NewFilesNeverGoOverOrThroughAnExistingName)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    fs::create_directories(item / "images");
    // The link's target doesn't exist, so a check that follows links would take shot.png for free.
    fs::create_symlink(repo.path() / "planted.png", item / "images" / "shot.png");
    const fs::path shot = repo.put("in/shot.png", "new");

    EXPECT_EQ(attachments::FolderStore::put(repo.path(), item, shot, std::nullopt), "images/shot-2.png");
    // Write numbers its names as put does: the link holds shot.png and the copy above holds
    // shot-2.png, which leaves shot-3.png.
    EXPECT_EQ(attachments::FolderStore::write(repo.path(), item, "shot.png", "bytes"), "images/shot-3.png");
    // This file would exist if either call had written through the link.
    EXPECT_FALSE(fs::exists(repo.path() / "planted.png"));
    EXPECT_EQ(test::slurp(item / "images/shot-3.png"), "bytes");
    EXPECT_FALSE(has_temporary(item));
}

// The base folder found before the call may be swapped for a link out by the time the store
// acts: the folder is reached again from the repo, so the copy, the written bytes, the rename
// and the removal are refused with the sentence for each, and nothing (file, folder or
// temporary) lands outside, and nothing there is moved or removed.
TEST(AttachmentStore, ABaseFolderSwappedForALinkOutGetsNothingWrittenMovedOrRemovedThroughIt)
{
    test::TempFolder repo, outside;
    const fs::path item = repo.path() / "items/item";
    fs::create_directories(item);
    const fs::path source = repo.put("in/shot.png", "png bytes");
    // The outside folder repeats the path below items/, so after the swap the old item path still
    // resolves, but to this file.
    outside.put("item/images/old.png", "outside");
    // From here on the path in item leads outside, while the real item folder sits under parked/.
    fs::rename(repo.path() / "items", repo.path() / "parked");
    fs::create_directory_symlink(outside.path(), repo.path() / "items");

    // Builds the expected sentence. The path in it is relative to the repo as the caller named it,
    // not the place the link leads to.
    const auto refused = [](std::string_view file, std::string_view undone) {
        return fmt::format("“items/item/images/{}” leads outside the repo (through a symlink), so it wasn't {}.", file,
                           undone);
    };
    using Kind = AgendoError::Kind;
    test::expect_refusals({
        {[&] { attachments::FolderStore::put(repo.path(), item, source, std::nullopt); }, Kind::Invalid,
         refused("shot.png", "written")},
        {[&] { attachments::FolderStore::write(repo.path(), item, "shot.png", "bytes"); }, Kind::Invalid,
         refused("shot.png", "written")},
        {[&] { attachments::FolderStore::rename(repo.path(), item / "images/old.png", "new.png"); }, Kind::Invalid,
         refused("old.png", "moved")},
        {[&] { attachments::FolderStore::remove(repo.path(), item, "images/old.png"); }, Kind::Invalid,
         refused("old.png", "removed")},
    });
    // The outside folder still has its one file under its old name, so nothing was added, renamed
    // or removed there.
    EXPECT_EQ(outside.names("item/images"), std::vector<std::string>{"old.png"});
    EXPECT_EQ(test::slurp(outside.path() / "item/images/old.png"), "outside");
    // The real item is still empty: not even an images folder was made in it.
    EXPECT_EQ(repo.names("parked/item"), std::vector<std::string>{});
}

TEST(AttachmentStore, WriteLeavesOnlyTheFinishedFile)
{
    test::TempFolder item;
    EXPECT_EQ(attachments::FolderStore::write(item.path(), item.path(), "notes.txt", "one"), "attachments/notes.txt");
    EXPECT_EQ(attachments::FolderStore::write(item.path(), item.path(), "notes.txt", "two"), "attachments/notes-2.txt");
    // An empty name becomes "file", which has no extension and so goes to attachments/. Empty
    // contents still make a file.
    EXPECT_EQ(attachments::FolderStore::write(item.path(), item.path(), "", ""), "attachments/file");
    // The full list of names also shows that no temporary stayed behind.
    EXPECT_EQ(item.names("attachments"), (std::vector<std::string>{"file", "notes-2.txt", "notes.txt"}));
    EXPECT_EQ(test::slurp(item.path() / "attachments/notes.txt"), "one");
}

TEST(AttachmentStore, RenameTakesTheNextFreeNameInTheSameFolder)
{
    test::TempFolder item;
    const fs::path a = item.put("images/sub/a.png", "a");
    item.put("images/sub/b.png", "b");
    // A dangling link holds its name too, which is why the rename to c.png below ends at c-2.png.
    fs::create_symlink(item.path() / "nowhere", item.path() / "images/sub/c.png");

    const fs::path b2 = attachments::FolderStore::rename(item.path(), a, "b.png");
    EXPECT_EQ(b2, item.path() / "images/sub/b-2.png");
    // The file's own current name counts as taken, so renaming b-2.png to itself moves it on. The
    // new number is added to the whole stem, giving b-2-2.png, and the existing 2 isn't counted
    // up.
    EXPECT_EQ(attachments::FolderStore::rename(item.path(), b2, "b-2.png"), item.path() / "images/sub/b-2-2.png");
    EXPECT_EQ(attachments::FolderStore::rename(item.path(), item.path() / "images/sub/b.png", "c.png"),
              item.path() / "images/sub/c-2.png");
    EXPECT_FALSE(fs::exists(item.path() / "images/sub/b.png"));
    EXPECT_EQ(test::slurp(item.path() / "images/sub/c-2.png"), "b");
}

TEST(AttachmentStore, RemoveDeletesOnlyInsideTheAttachmentFolders)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    const fs::path secret = repo.put("secret.txt", "s");
    repo.put("item/images/a.png", "a");
    repo.put("item/attachments/keep.txt", "k");
    fs::create_symlink(secret, item / "attachments" / "link.txt");

    attachments::FolderStore::remove(repo.path(), item, "images/a.png");
    attachments::FolderStore::remove(repo.path(), item, "images/gone.png");  // nothing there: done
    // The leading "./" and the doubled slash don't keep the path from being recognised as one in
    // attachments/.
    attachments::FolderStore::remove(repo.path(), item, "./attachments//link.txt");  // the link goes, its target stays
    EXPECT_FALSE(fs::exists(item / "images/a.png"));
    EXPECT_FALSE(fs::is_symlink(item / "attachments/link.txt"));
    EXPECT_EQ(test::slurp(secret), "s");
    EXPECT_EQ(test::slurp(item / "attachments/keep.txt"), "k");
}

// Every refusal of the store, each before anything is written.
TEST(AttachmentStore, RefusalsWriteNothing)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    fs::create_directories(item);
    repo.put("item/notes.txt", "n");
    const fs::path outside = repo.path() / "outside";
    fs::create_directories(outside);
    const fs::path source = repo.put("in/a.png", "a");
    const fs::path linked_item = repo.path() / "linked";
    repo.put("linked/images/x.png", "x");
    // This item has a real images/ folder, but its attachments/ is a link that leaves the item.
    // The calls on it therefore use names that belong in attachments/.
    fs::create_directory_symlink(outside, linked_item / "attachments");

    using attachments::FolderStore;
    using Kind = AgendoError::Kind;
    // Each row holds a call, the kind of error and its full message. "imagesx/a.png" shows that
    // the folder name must match as a whole part and not as a prefix, and "images/../notes.txt" is
    // refused for its "..", although it starts in an allowed folder.
    const std::vector<test::Refusal> cases = {
        {[&] { FolderStore::put(repo.path(), item, repo.path() / "in/missing.png", std::nullopt); }, Kind::NotFound,
         (repo.path() / "in/missing.png").string() + " isn't a file"},
        {[&] { FolderStore::put(repo.path(), item, repo.path() / "in", std::nullopt); }, Kind::NotFound,
         (repo.path() / "in").string() + " isn't a file"},
        {[&] { FolderStore::put(repo.path(), linked_item, source, "r.pdf"); }, Kind::Invalid,
         "“attachments” leads outside the repo (through a symlink)."},
        {[&] { FolderStore::write(repo.path(), linked_item, "r.pdf", "bytes"); }, Kind::Invalid,
         "“attachments” leads outside the repo (through a symlink)."},
        {[&] { FolderStore::remove(repo.path(), item, "notes.txt"); }, Kind::Invalid, "“notes.txt” isn't in images/ or attachments/"},
        {[&] { FolderStore::remove(repo.path(), item, "imagesx/a.png"); }, Kind::Invalid,
         "“imagesx/a.png” isn't in images/ or attachments/"},
        {[&] { FolderStore::remove(repo.path(), item, "images/../notes.txt"); }, Kind::Invalid,
         "“images/../notes.txt” isn't a path inside the repo"},
        {[&] { FolderStore::remove(repo.path(), item, "/etc/hostname"); }, Kind::Invalid,
         "“/etc/hostname” isn't a path inside the repo"},
        {[&] { FolderStore::remove(repo.path(), linked_item, "attachments/o.txt"); }, Kind::Invalid,
         "“attachments/o.txt” leads outside the repo (through a symlink), so it wasn't removed."},
    };
    // The calls above are lambdas that haven't run yet, so this file is in place in time for the
    // last one to have something to lose.
    repo.put("outside/o.txt", "o");
    test::expect_refusals(cases);
    // Neither images/ nor attachments/ was created in the item, so the refusals came before the
    // folders were made.
    EXPECT_EQ(repo.names("item"), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(repo.names("outside"), (std::vector<std::string>{"o.txt"}));
    EXPECT_EQ(repo.names("linked"), (std::vector<std::string>{"attachments", "images"}));
}
