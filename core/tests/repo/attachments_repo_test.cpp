// The repo's attachment operations on items and specs.
#include "repo/repo.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <functional>
#include <regex>
#include <thread>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// A folder item: its Markdown file is a README.md in a directory of its own, so images/ and
// attachments/ can sit beside it. Most tests here work on this one.
constexpr std::string_view item_md = "features/FEAT-0001-login/README.md";

// Gives each test a fresh repo on disk with an item folder, a single-file item, a note in no
// agendo folder and a spec. The members are built in the order declared, so the date is pinned and
// both temp folders exist before the constructor body opens the repo; they are torn down in
// reverse, with the repo released before its folder.
class RepoAttachments : public ::testing::Test {
protected:
    RepoAttachments()
    {
        // The list starts as an explicit empty one, so a test can compare the whole README after
        // an attachment is added and can see the list go back to `attachments: []` after the last
        // removal.
        folder.put(item_md, "---\nid: FEAT-0001\ntype: feature\ntitle: Login\nattachments: []\n---\n# Login\n");
        // A single Markdown file has no folder to keep files in, which is what the refusals below
        // turn on.
        folder.put("features/FEAT-0002-flat.md", "---\nid: FEAT-0002\ntype: feature\n---\n# Flat\n");
        // Markdown in the repo but not in an agendo folder: attaching to it is NotFound, not
        // Invalid as for the single-file item.
        folder.put("notes.md", "# Notes\n");
        folder.put("spec.md", "# Repo\n");
        repo = AgendoRepo::open(folder.path().string());
    }

    fs::path item() const { return folder.path() / "features/FEAT-0001-login"; }
    // Reads the file from disk and not through the repo, so the checks see what was really
    // written.
    std::string readme() const { return test::slurp(folder.path() / item_md); }

    // Pins the date that the `added` fields are compared with; without it the expected front
    // matter would change daily.
    test::ScopedEnv today{"AGENDO_TODAY", "2025-03-07"};
    test::TempFolder folder;
    // Holds the source files to attach, and is also where the planted symlinks lead. Anything that
    // turns up here unasked is a write that escaped the repo.
    test::TempFolder outside;
    std::shared_ptr<AgendoRepo> repo;
};

}  // namespace

// Follows the name through its forms: the stored path, the link and the Markdown agree on the file
// but not on how a space is written.
TEST_F(RepoAttachments, AddingCopiesUnderAFreeNameAndListsTheFile)
{
    const fs::path pdf = outside.put("a b.pdf", "pdf!");
    const fs::path png = outside.put("shot.png", "png");

    const AddedAttachment report = repo->add_attachment(item_md, pdf.string());
    // The fields are the file relative to the item, kind, size in bytes (4 for "pdf!"), date
    // added, description and whether the file exists.
    EXPECT_EQ(report.info, (AttachmentInfo{"attachments/a b.pdf", AttachmentKind::Pdf, 4, "2025-03-07", "", true}));
    EXPECT_EQ(report.link, "attachments/a b.pdf");
    // Only the Markdown form encodes the space as %20, as a bare space would end the link target.
    // The link and the path on disk keep it.
    EXPECT_EQ(report.markdown, "[a b.pdf](attachments/a%20b.pdf)");
    EXPECT_EQ(report.absolute_path, (item() / "attachments/a b.pdf").string());
    EXPECT_EQ(test::slurp(item() / "attachments/a b.pdf"), "pdf!");

    // A PNG goes to images/ and is embedded with empty alt text, while the PDF went to
    // attachments/ and became a plain link showing its name.
    EXPECT_EQ(repo->add_attachment(item_md, png.string()).markdown, "![](images/shot.png)");
    // Adding the same source again doesn't replace or reuse the first copy: shot.png is taken, so
    // the next one is shot-2.png.
    EXPECT_EQ(repo->add_attachment(item_md, png.string()).link, "images/shot-2.png");
    // Compares the whole file, so it also proves that the other front-matter keys and the body
    // came through three rewrites unchanged, and that entries stand in the order they were added.
    EXPECT_EQ(readme(), "---\nid: FEAT-0001\ntype: feature\ntitle: Login\nattachments:\n"
                        "  - file: attachments/a b.pdf\n    kind: pdf\n    size: 4\n    added: 2025-03-07\n"
                        "    description: \"\"\n"
                        "  - file: images/shot.png\n    kind: image\n    size: 3\n    added: 2025-03-07\n"
                        "    description: \"\"\n"
                        "  - file: images/shot-2.png\n    kind: image\n    size: 3\n    added: 2025-03-07\n"
                        "    description: \"\"\n---\n# Login\n");
}

TEST_F(RepoAttachments, BytesAndPastedImages)
{
    // The colon in the given name becomes a dash, so "crash:1.log" is stored as crash-1.log.
    const AddedAttachment log = repo->add_attachment_bytes(item_md, "crash:1.log", "trace");
    EXPECT_EQ(log.info.file, "attachments/crash-1.log");
    EXPECT_EQ(log.info.kind, AttachmentKind::Log);
    EXPECT_EQ(test::slurp(item() / "attachments/crash-1.log"), "trace");
    // The free-name search runs on the cleaned name, and the number goes before the extension:
    // crash-1.log is taken, which gives crash-1-2.log.
    EXPECT_EQ(repo->add_attachment_bytes(item_md, "crash:1.log", "again").info.file, "attachments/crash-1-2.log");

    const AddedAttachment first = repo->paste_image(item_md, "png1");
    const AddedAttachment second = repo->paste_image(item_md, "png2");
    // The name carries the time to the second. Two pastes within one second differ only by the
    // "-2", while pastes on either side of a tick have no suffix, so the pattern has to accept
    // both.
    const std::regex pasted("images/pasted-[0-9]{8}-[0-9]{6}(-2)?\\.png");
    EXPECT_TRUE(std::regex_match(first.info.file, pasted)) << first.info.file;
    EXPECT_TRUE(std::regex_match(second.info.file, pasted)) << second.info.file;
    EXPECT_NE(first.info.file, second.info.file);
    EXPECT_EQ(second.markdown, "![](" + second.info.file + ")");
    // Two logs and two pasted images: both ways of adding bytes list the file as well as storing
    // it.
    EXPECT_EQ(repo->list_attachments(item_md).size(), 4u);
    EXPECT_EQ(outside.names("."), std::vector<std::string>{});
    // No temporary file may stay behind in the item once the writes are done.
    for (const auto& [path, contents] : test::snapshot(item())) EXPECT_FALSE(path.ends_with(".agendo-tmp")) << path;
}

// An image stored for an item takes a free name in its images/ folder (a dangling link there
// counts as taken) and leaves the list alone. The folder is held from the repo while the file
// is written: with the item's folder swapped for a link to a copy outside over and over
// meanwhile, each store lands in the repo or is refused, and nothing lands outside.
TEST_F(RepoAttachments, StoredImagesTakeAFreeNameAndNeverLandOutside)
{
    EXPECT_EQ(repo->store_image(item_md, "My:Shot.png", "one"), "images/My-Shot.png");
    // This dangling link sits on the very name the next store would try. An existence check that
    // follows links would call the name free, and writing through the link would create
    // planted.png outside.
    fs::create_symlink(outside.path() / "planted.png", item() / "images/My-Shot-2.png");
    EXPECT_EQ(repo->store_image(item_md, "My:Shot.png", "two"), "images/My-Shot-3.png");
    EXPECT_EQ(test::slurp(item() / "images/My-Shot-3.png"), "two");
    EXPECT_FALSE(fs::exists(outside.path() / "planted.png"));
    // Two images are now stored, yet neither is listed: store_image leaves the list to its caller.
    EXPECT_TRUE(repo->list_attachments(item_md).empty());

    const fs::path features = folder.path() / "features", parked = folder.path() / "parked";
    // The outside copy has the same layout as the item, so a path followed through the swapped
    // link resolves fully. A store that went by path alone would then succeed in the wrong place
    // instead of failing on a missing folder.
    fs::create_directories(outside.path() / "FEAT-0001-login/images");
    fs::copy_file(folder.path() / item_md, outside.path() / "FEAT-0001-login/README.md");
    fs::create_directory_symlink(outside.path(), parked);
    // Taken after the decoy is in place and before the swapping starts, so any later difference
    // comes from a store.
    const auto outside_before = test::snapshot(outside.path());
    // Atomic because the swapper thread reads it while this thread sets it.
    std::atomic<bool> done = false;
    // RENAME_EXCHANGE swaps the two names in one step, so `features` is at each moment either the
    // real folder or the link and is never missing. Two plain renames would leave a gap in which a
    // store fails for a dull reason.
    std::thread swapper([&] {
        while (!done) ::renameat2(AT_FDCWD, features.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE);
    });
    int stored = 0;
    // Many rounds, since where a swap falls within a store is up to the scheduler.
    for (int i = 0; i < 300; ++i) {
        try {
            repo->store_image(item_md, "raced.png", "raced");
            ++stored;
        } catch (const AgendoError&) {
            // Refused while the path led out.
        }
    }
    // The swapping has to end before the outside folder is compared and before the temp folders
    // are removed.
    done = true;
    swapper.join();
    // Guards against an empty pass: if every store had been refused, the comparison below would
    // hold without proving anything.
    EXPECT_GT(stored, 0);
    EXPECT_EQ(test::snapshot(outside.path()), outside_before);
}

TEST_F(RepoAttachments, StoringAndImageTargetsLeaveTheListAlone)
{
    const fs::path png = outside.put("x.png", "xy");
    // The name passed in wins over the source's own x.png, and its space is kept. The size 2 is
    // the length of "xy".
    EXPECT_EQ(repo->store_attachment(item_md, png.string(), "My Shot.png"),
              (AttachmentInfo{"images/My Shot.png", AttachmentKind::Image, 2, "2025-03-07", "", true}));
    // Only works out a free name and creates nothing: My Shot.png was stored just above, so the
    // answer is My Shot-2.png, and asking again without writing would give the same.
    const ImageTarget target = repo->image_target(item_md, "My Shot.png");
    EXPECT_EQ(target.link_path, "images/My Shot-2.png");
    EXPECT_EQ(target.absolute_path, (item() / "images/My Shot-2.png").string());
    EXPECT_FALSE(fs::exists(target.absolute_path));
    fs::create_symlink(outside.path() / "planted.png", target.absolute_path);  // dangling: never handed out
    EXPECT_EQ(repo->image_target(item_md, "My Shot.png").link_path, "images/My Shot-3.png");
    // Removes the link itself, not what it points to, so that the syncs below find just the one
    // real image.
    fs::remove(target.absolute_path);
    EXPECT_TRUE(repo->list_attachments(item_md).empty());

    // Takes the text from the caller and the files from the item's folder, and returns the text
    // with its list brought up to date. The stored image was unlisted, so the text changes and the
    // list has one entry.
    const AttachmentSync synced = repo->sync_attachments_in_text(item_md, readme());
    EXPECT_TRUE(synced.changed);
    EXPECT_EQ(synced.attachments.size(), 1u);
    EXPECT_TRUE(repo->list_attachments(item_md).empty());  // in memory only
    // The writing form must come to the same list, and the file on disk must then match the
    // in-memory text to the byte.
    EXPECT_EQ(repo->sync_attachments(item_md), synced.attachments);
    EXPECT_EQ(readme(), synced.text);
    // Syncing text that already matches the folder reports no change, so a caller can tell there
    // is nothing to save.
    EXPECT_FALSE(repo->sync_attachments_in_text(item_md, readme()).changed);

    // Deletes the file but not its entry, so the list below still counts one until reconciling
    // drops the entry whose file is gone.
    repo->delete_attachment_file(item_md, "images/My Shot.png");
    EXPECT_FALSE(fs::exists(item() / "images/My Shot.png"));
    EXPECT_EQ(repo->list_attachments(item_md).size(), 1u);  // the caller syncs
    EXPECT_TRUE(repo->reconcile_attachments(item_md).empty());
}

TEST_F(RepoAttachments, RenamingRewritesLinksAndKeepsTheDescription)
{
    // The files are put on disk behind the repo's back; reconciling is what lists them, with the
    // pinned date as the day added.
    folder.put("features/FEAT-0001-login/images/a.png", "a");
    folder.put("features/FEAT-0001-login/attachments/r.pdf", "r");
    repo->reconcile_attachments(item_md);
    // The spaces around the description are trimmed: the list further down holds "Login screen".
    repo->set_attachment_description(item_md, "images/a.png", "  Login screen ");
    // Read after the two list changes above, so that writing it back keeps the entries and the
    // description instead of restoring an empty list.
    std::string text = readme();
    // Three ways to refer to the same image: an embed, a link with a title, and raw HTML.
    text += "![](images/a.png) [shot](images/a.png \"Title\") <img src=\"images/a.png\">\n";
    repo->write_text(item_md, text);

    // Overrides the fixture's date until the end of the test, which makes a renamed entry tell
    // itself apart from an untouched one.
    test::ScopedEnv later("AGENDO_TODAY", "2025-04-01");
    // The new name is trimmed, and is a bare file name: the file stays in images/.
    EXPECT_EQ(repo->rename_attachment(item_md, "images/a.png", " b.png "), "images/b.png");
    // Both Markdown forms follow the rename and the title survives, but the src in the HTML tag
    // keeps the old path.
    EXPECT_TRUE(readme().ends_with("![](images/b.png) [shot](images/b.png \"Title\") <img src=\"images/a.png\">\n"));
    // The renamed entry carries its description along but takes the new day as its date, while the
    // PDF keeps the old one.
    EXPECT_EQ(repo->list_attachments(item_md),
              (std::vector<AttachmentInfo>{
                  {"attachments/r.pdf", AttachmentKind::Pdf, 1, "2025-03-07", "", true},
                  {"images/b.png", AttachmentKind::Image, 1, "2025-04-01", "Login screen", true},
              }));
    EXPECT_TRUE(repo->attachment_is_linked(item_md, "images/b.png"));
    // Being listed isn't being linked: r.pdf has an entry, but the body never points to it.
    EXPECT_FALSE(repo->attachment_is_linked(item_md, "attachments/r.pdf"));

    // Renaming a file to the name it already has is no no-op: its own file makes b.png count as
    // taken, so it ends up as b-2.png.
    EXPECT_EQ(repo->rename_attachment(item_md, "images/b.png", "b.png"), "images/b-2.png");
    EXPECT_TRUE(fs::exists(item() / "images/b-2.png"));
}

TEST_F(RepoAttachments, RemovingDeletesAndReconciles)
{
    folder.put("features/FEAT-0001-login/images/a.png", "a");
    folder.put("features/FEAT-0001-login/images/gone.png", "g");
    repo->reconcile_attachments(item_md);
    // Leaves an entry whose file is missing, so the next call has to work with nothing on disk to
    // delete.
    fs::remove(item() / "images/gone.png");

    // Removing succeeds although the file is already gone, and returns the entries that remain.
    EXPECT_EQ(repo->remove_attachment(item_md, "images/gone.png"),
              (std::vector<AttachmentInfo>{{"images/a.png", AttachmentKind::Image, 1, "2025-03-07", "", true}}));
    EXPECT_TRUE(repo->remove_attachment(item_md, "images/a.png").empty());
    EXPECT_FALSE(fs::exists(item() / "images/a.png"));
    // The emptied list is written as `[]` again, the same form the item started with.
    EXPECT_TRUE(readme().find("attachments: []\n") != std::string::npos);
}

// For a spec, `file` is relative to spec-assets/ while a link is relative to spec.md, so the two
// differ by that prefix throughout. Its list is kept in spec-assets/attachments.yaml.
TEST_F(RepoAttachments, SpecAttachmentsLiveInSpecAssets)
{
    const fs::path pdf = outside.put("r.pdf", "pdf");
    const AddedAttachment added = repo->add_attachment("spec.md", pdf.string());
    EXPECT_EQ(added.info.file, "attachments/r.pdf");
    EXPECT_EQ(added.link, "spec-assets/attachments/r.pdf");
    EXPECT_EQ(added.markdown, "[r.pdf](spec-assets/attachments/r.pdf)");
    EXPECT_EQ(added.absolute_path, (folder.path() / "spec-assets/attachments/r.pdf").string());
    // The spec itself has no front matter to update, so adding leaves its text as it was.
    EXPECT_EQ(test::slurp(folder.path() / "spec.md"), "# Repo\n");
    EXPECT_EQ(repo->attachment_link("spec.md", "attachments/r.pdf"), "spec-assets/attachments/r.pdf");
    EXPECT_EQ(repo->attachment_path("spec.md", "attachments/r.pdf"),
              (folder.path() / "spec-assets/attachments/r.pdf").string());

    // Gives the rename a link to rewrite; its target carries the spec-assets/ prefix that the
    // names passed to the repo leave out.
    repo->write_text("spec.md", "# Repo\n[r](spec-assets/attachments/r.pdf)\n");
    repo->set_attachment_description("spec.md", "attachments/r.pdf", "Report");
    EXPECT_EQ(repo->rename_attachment("spec.md", "attachments/r.pdf", "q.pdf"), "attachments/q.pdf");
    EXPECT_EQ(test::slurp(folder.path() / "spec.md"), "# Repo\n[r](spec-assets/attachments/q.pdf)\n");
    EXPECT_EQ(repo->list_attachments("spec.md"),
              (std::vector<AttachmentInfo>{{"attachments/q.pdf", AttachmentKind::Pdf, 3, "2025-03-07", "Report", true}}));
    EXPECT_TRUE(repo->attachment_is_linked("spec.md", "attachments/q.pdf"));

    EXPECT_TRUE(repo->remove_attachment("spec.md", "attachments/q.pdf").empty());
    EXPECT_TRUE(test::slurp(folder.path() / "spec-assets/attachments.yaml").ends_with("attachments: []\n"));
}

// A front-matter entry is someone else's text: it can't make the repo read,
// rename or delete anything outside the item.
TEST_F(RepoAttachments, EntriesLeadingOutOfTheItemAreNoAttachments)
{
    // The target really exists, so an entry reported as missing below was turned down for where it
    // leads and not for lack of a file.
    const fs::path secret = outside.put("secret.txt", "s");
    folder.put("features/FEAT-0001-login/attachments/keep.txt", "k");
    fs::create_symlink(secret, item() / "attachments" / "out.txt");
    // One entry climbs out of the item with `..` to the repo's real notes.md, one goes out through
    // the symlink, and one is genuine.
    repo->write_text(item_md, "---\nid: FEAT-0001\nattachments:\n  - file: ../../notes.md\n"
                              "  - file: attachments/out.txt\n  - file: attachments/keep.txt\n---\n");

    // Listing still shows all three entries in their order but gives the two that lead out as not
    // existing.
    const std::vector<AttachmentInfo> listed = repo->list_attachments(item_md);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_FALSE(listed[0].exists);
    EXPECT_FALSE(listed[1].exists);
    EXPECT_TRUE(listed[2].exists);
    // Reconciling drops both and fills in the kind and size of the one that stays. Its date is
    // empty because the hand-written entry had none.
    EXPECT_EQ(repo->reconcile_attachments(item_md),
              (std::vector<AttachmentInfo>{{"attachments/keep.txt", AttachmentKind::Text, 1, "", "", true}}));
    EXPECT_EQ(test::slurp(secret), "s");
}

// Every refusal, each before anything is written.
TEST_F(RepoAttachments, RefusalsChangeNothing)
{
    const fs::path png = outside.put("x.png", "x");
    const fs::path secret = outside.put("secret.txt", "s");
    folder.put("features/FEAT-0001-login/images/a.png", "a");
    // A link inside images/ passes the check on the folder name, so it has to be caught by where
    // it leads.
    fs::create_symlink(secret, item() / "images" / "out.png");
    folder.put("features/FEAT-0003-linked/README.md", "---\nid: FEAT-0003\n---\n");
    // Here the images folder itself is the link, so even a plain new file name would be written
    // outside.
    fs::create_directory_symlink(outside.path(), folder.path() / "features/FEAT-0003-linked/images");
    // The image is on disk and linked but not listed, as nothing has synced the item. That is why
    // describing it is refused below as not an attachment.
    repo->write_text(item_md, readme() + "![](images/a.png)\n");

    const std::string flat = "features/FEAT-0002-flat.md";
    const std::string single = "This item is a single Markdown file. Convert it to an item folder before adding attachments.";
    using Kind = AgendoError::Kind;
    // Each case is a call with the kind and the exact message expected. A path that climbs out is
    // refused as such even when it starts with images/, as in `images/../../FEAT-0002-flat.md`,
    // whereas README.md stays in the item and is refused for its folder.
    const std::vector<test::Refusal> cases = {
        {[&] { repo->add_attachment(flat, png.string()); }, Kind::Invalid, single},
        {[&] { repo->add_attachment_bytes(flat, "a.txt", "x"); }, Kind::Invalid, single},
        {[&] { repo->paste_image(flat, "x"); }, Kind::Invalid, single},
        {[&] { repo->store_attachment(flat, png.string(), std::nullopt); }, Kind::Invalid, single},
        {[&] { repo->attachment_link(flat, "images/a.png"); }, Kind::Invalid, single},
        {[&] { repo->attachment_is_linked(flat, "images/a.png"); }, Kind::Invalid, single},
        {[&] { repo->attachment_link("notes.md", "images/a.png"); }, Kind::NotFound,
         "notes.md isn't inside an agendo folder."},
        {[&] { repo->image_target(flat, "a.png"); }, Kind::Invalid, single},
        {[&] { repo->store_image(flat, "a.png", "x"); }, Kind::Invalid, single},
        {[&] { repo->delete_attachment_file(flat, "images/a.png"); }, Kind::Invalid, single},
        {[&] { repo->remove_attachment(flat, "images/a.png"); }, Kind::Invalid, single},
        {[&] { repo->rename_attachment(flat, "images/a.png", "b.png"); }, Kind::Invalid, single},
        {[&] { repo->add_attachment("notes.md", png.string()); }, Kind::NotFound,
         "notes.md isn't inside an agendo folder."},
        {[&] { repo->add_attachment("../x/README.md", png.string()); }, Kind::Invalid,
         "“../x/README.md” isn't a path inside the repo"},
        {[&] { repo->attachments("/etc/hosts"); }, Kind::Invalid, "“/etc/hosts” isn't a path inside the repo"},
        {[&] { repo->add_attachment(item_md, (outside.path() / "none.png").string()); }, Kind::NotFound,
         (outside.path() / "none.png").string() + " isn't a file"},
        {[&] { repo->add_attachment("features/FEAT-0003-linked/README.md", png.string()); }, Kind::Invalid,
         "“images” leads outside the repo (through a symlink)."},
        {[&] { repo->remove_attachment(item_md, "README.md"); }, Kind::Invalid,
         "“README.md” isn't in images/ or attachments/"},
        {[&] { repo->remove_attachment(item_md, "images/../../FEAT-0002-flat.md"); }, Kind::Invalid,
         "“images/../../FEAT-0002-flat.md” isn't a path inside the repo"},
        {[&] { repo->rename_attachment(item_md, "README.md", "x.md"); }, Kind::Invalid,
         "“README.md” isn't in images/ or attachments/"},
        {[&] { repo->rename_attachment(item_md, "images/missing.png", "b.png"); }, Kind::NotFound,
         "“images/missing.png” doesn't exist."},
        {[&] { repo->rename_attachment(item_md, "images/out.png", "b.png"); }, Kind::Invalid,
         "“images/out.png” leads outside the repo (through a symlink)."},
        {[&] { repo->rename_attachment(item_md, "../FEAT-0002-flat.md", "b.png"); }, Kind::Invalid,
         "“../FEAT-0002-flat.md” isn't a path inside the repo"},
        {[&] { repo->attachment_path(item_md, "images/out.png"); }, Kind::Invalid,
         "“images/out.png” leads outside the repo (through a symlink)."},
        {[&] { repo->attachment_link(item_md, "/etc/hosts"); }, Kind::Invalid,
         "“/etc/hosts” isn't a path inside the repo"},
        {[&] { repo->set_attachment_description(item_md, "images/a.png", "x"); }, Kind::NotFound,
         "“images/a.png” isn't an attachment of this item"},
        {[&] { repo->set_attachment_description_in_text(item_md, readme(), "images/a.png", "x"); }, Kind::NotFound,
         "“images/a.png” isn't an attachment of this item"},
        {[&] { repo->set_attachment_description("spec.md", "x.pdf", "x"); }, Kind::NotFound,
         "“x.pdf” isn't an attachment of this spec"},
    };
    // One snapshot on each side of the whole run is enough: a write by any of the calls would show
    // in the comparison at the end.
    const auto before = test::snapshot(folder.path());
    const auto outside_before = test::snapshot(outside.path());
    test::expect_refusals(cases);
    EXPECT_EQ(test::snapshot(folder.path()), before);
    EXPECT_EQ(test::snapshot(outside.path()), outside_before);
}
