// The repo object through its wrappers, against small repos made on disk: how
// open fails, every declared refusal arriving with its case and the core's
// message, the references a call leaves behind, a wrapper without a handle,
// and the main paths of set-up, items, approval, text and attachments.
#include "agendo_core_entry_points.h"
#include "agendo_core_wrappers.h"
#include "bridge_testing_wrappers.h"

#include "bridge/agendo_error.h"
#include "bridge/core_call.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace agendo::ui;
using Kind = AgendoError::Kind;

namespace agendo::ui {

// For readable failures: the case and the message.
static void PrintTo(const AgendoError& error, std::ostream* out)
{
    *out << error.what();
}

}  // namespace agendo::ui

namespace {

// Runs `call` and returns what it threw, or nothing.
std::optional<AgendoError> caught(const std::function<void()>& call)
{
    // Only AgendoError is turned into a value; another exception type escapes to the test. A call
    // that returns normally gives nullopt, which never equals an expected error, so a missing
    // refusal fails the comparison.
    try {
        call();
    } catch (const AgendoError& error) {
        return error;
    }
    return std::nullopt;
}

// The assertion inside returns from this helper only: a failed open is recorded as a failure, but
// the calling test goes on. The file is closed, and so flushed, when the helper returns, before a
// caller reads it.
void put(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are made first, since opening a file for writing doesn't create them;
    // an existing folder is no error.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A set-up repo with a folder item, a single-file bug and an ordinary folder.
class SmallRepo : public ::testing::Test {
protected:
    // The bug is written straight to disk with the fixed id BUG-0001, which later tests look up,
    // while the feature is made by the core, which chooses its file name. The tests therefore
    // start with two items, one of each kind of storage.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Tests compare this string with the core's root and build expected messages from it, so
        // symbolic links in the temporary path are resolved first.
        root = QFileInfo(dir.path()).canonicalFilePath();
        put(root + "/notes/todo.txt", "later\n");
        repo = AgendoRepo::open(root);
        repo->setUp();
        put(root + "/.plans/bugs/crash.md", "---\nid: BUG-0001\ntype: bug\ntitle: Crash\nstatus: open\n---\n");
        feature = repo->createItem(".plans/features", ItemType::feature, "Login").mdPath;
    }

    // Declared before the instance and so destroyed after it: the folder is deleted only once the
    // fixture has let go of the repo.
    QTemporaryDir dir;
    QString root;
    std::shared_ptr<AgendoRepo> repo;
    // Relative to the root, as the core returned it; this is the item's Markdown file, not its
    // folder.
    QString feature;
    const QString crash = ".plans/bugs/crash.md";
};

}  // namespace

// Covers an existing plain file and a path with nothing there; both must give the same case and
// wording.
TEST(AgendoRepoOpen, APathThatIsNoFolderMakesNoInstance)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("plain.txt");
    put(file, "not a repo\n");
    for (const QString& root : {file, dir.filePath("missing")}) {
        // Declared outside the lambda so that it can be looked at after the throw: open fails
        // before the assignment, and the pointer keeps its initial null.
        std::shared_ptr<AgendoRepo> repo;
        EXPECT_EQ(caught([&] { repo = AgendoRepo::open(root); }),
                  AgendoError(Kind::NotFound, root + " isn't a folder."));
        EXPECT_EQ(repo, nullptr);
    }
}

// Runs a table of refused calls one after another on the same instance. A call that left damage
// behind would therefore also show in the checks after it, not just in its own row.
TEST_F(SmallRepo, EachRefusalArrivesWithItsCaseAndTheCoresMessage)
{
    struct Case {
        const char* what;
        std::function<void(AgendoRepo&)> call;
        AgendoError expected;
    };
    // Each row has a label for the failure output, the call, and the exact error expected. Rows
    // that need the fixture's feature or crash paths capture; the others take just the instance
    // they are given.
    const std::vector<Case> cases = {
        {"items of a missing folder", [](AgendoRepo& r) { r.listItems("gone"); },
         {Kind::NotFound, "The folder “gone” doesn't exist."}},
        {"filtered items of a missing folder", [](AgendoRepo& r) { r.items("gone", ItemFilter::open); },
         {Kind::NotFound, "The folder “gone” doesn't exist."}},
        {"summary outside agendo folders", [](AgendoRepo& r) { r.item("notes/todo.txt"); },
         {Kind::NotFound, "notes/todo.txt isn't inside an agendo folder."}},
        {"blank title", [](AgendoRepo& r) { r.createItem(".plans/features", ItemType::feature, "  "); },
         {Kind::Invalid, "Give the item a title."}},
        {"blank title by rule", [](AgendoRepo& r) { r.createItemFor(ItemType::bug, "", std::nullopt); },
         {Kind::Invalid, "Give the item a title."}},
        {"item in a folder of another type", [](AgendoRepo& r) { r.createItem(".plans/features", ItemType::bug, "x"); },
         {Kind::Invalid, "“.plans/features” is a features folder; it can't hold a bug."}},
        {"move into an ordinary folder", [&](AgendoRepo& r) { r.moveItem(feature, "notes"); },
         {Kind::Invalid, "“notes” isn't an agendo folder."}},
        {"move into a folder of another type", [&](AgendoRepo& r) { r.moveItem(feature, ".plans/bugs"); },
         {Kind::Invalid, "“.plans/bugs” holds bugs only; a feature can't go there."}},
        {"unknown status", [&](AgendoRepo& r) { r.setStatus(feature, "shipped"); },
         {Kind::Invalid, "“shipped” isn't a feature status. Use one of: proposed, planned, in-progress, partial, done, "
                         "dropped."}},
        {"unknown priority", [&](AgendoRepo& r) { r.setPriority(feature, "urgent"); },
         {Kind::Invalid, "Use one of: low, medium, high, critical."}},
        {"unknown progress value", [&](AgendoRepo& r) { r.setProgressField(feature, "implementation", "most"); },
         {Kind::Invalid, "“most” isn't a valid value for implementation."}},
        {"folder name with a slash", [](AgendoRepo& r) { r.createFolder(std::nullopt, "a/b", std::nullopt); },
         {Kind::InvalidName, "“a/b” can't be used as a folder name."}},
        {"folder that exists", [](AgendoRepo& r) { r.createFolder(".plans", "bugs", FolderKind::bugs); },
         {Kind::AlreadyExists, "“.plans/bugs” is already an agendo folder."}},
        {"folder into itself", [](AgendoRepo& r) { r.moveFolder(".plans", ".plans/bugs"); },
         {Kind::Invalid, "“.plans” can't be moved into itself."}},
        {"folder kind Other", [](AgendoRepo& r) { r.setFolderKind("notes", FolderKind::other); },
         {Kind::Invalid, "Choose features, bugs, tasks or mixed."}},
        {"instructions of an ordinary folder", [](AgendoRepo& r) { r.writeInstructions("notes"); },
         {Kind::Invalid, "“notes” isn't an agendo folder."}},
        {"second spec", [](AgendoRepo& r) { r.createSpec(std::nullopt); },
         {Kind::AlreadyExists, "“spec.md” already exists."}},
        {"no legacy plans folder", [](AgendoRepo& r) { r.migratePlansFolder(std::nullopt); },
         {Kind::NotFound, "There is no “plans” agendo folder to move."}},
        {"unknown id", [](AgendoRepo& r) { r.resolveItem("FEAT-none"); },
         {Kind::NotFound, "No item has the id “FEAT-none”."}},
        {"approval of an unknown id", [](AgendoRepo& r) { r.approve({"FEAT-none"}); },
         {Kind::NotFound, "No item has the id “FEAT-none”."}},
        {"path above the root", [](AgendoRepo& r) { r.absolute("../x"); },
         {Kind::Invalid, "“../x” isn't a path inside the repo"}},
        {"missing file", [](AgendoRepo& r) { r.readText("missing.md"); },
         {Kind::Io, root + "/missing.md: No such file or directory"}},
        {"attachment from a missing file", [&](AgendoRepo& r) { r.addAttachment(feature, root + "/gone.png"); },
         {Kind::NotFound, root + "/gone.png isn't a file"}},
        {"attachment of a single-file item", [&](AgendoRepo& r) { r.addAttachmentBytes(crash, "a.txt", "a"); },
         {Kind::Invalid, "This item is a single Markdown file. Convert it to an item folder before adding "
                         "attachments."}},
        {"rename of a missing attachment", [&](AgendoRepo& r) { r.renameAttachment(feature, "images/a.png", "b.png"); },
         {Kind::NotFound, "“images/a.png” doesn't exist."}},
        {"description of an unlisted file",
         [&](AgendoRepo& r) { r.setAttachmentDescription(feature, "images/a.png", "A"); },
         {Kind::NotFound, "“images/a.png” isn't an attachment of this item"}},
        {"removal outside the attachment folders", [&](AgendoRepo& r) { r.removeAttachment(feature, "README.md"); },
         {Kind::Invalid, "“README.md” isn't in images/ or attachments/"}},
        {"link test outside the repo", [&](AgendoRepo& r) { r.attachmentIsLinked("../out.md", "a.png"); },
         {Kind::Invalid, "“../out.md” isn't a path inside the repo"}},
    };
    // The trace names the row in each failure reported below it, since all rows share the same
    // source lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(caught([&] { c.call(*repo); }), c.expected);
        // A refused call leaves the instance as it was: usable, and holding its one reference.
        EXPECT_EQ(testingRepoReferenceCount(repo), 1u);
        // A harmless successful call right after the refusal shows that the instance still
        // answers.
        EXPECT_EQ(repo->root(), root);
    }
    // The feature from the set-up is still the only item here: the blank title and the wrong type
    // added none, and the two refused moves took none away.
    EXPECT_EQ(repo->listItems(".plans/features").size(), 1);
}

// A pipe, whose open would wait for a writer, a link to a device that never
// ends, and an item file swapped for a pipe after it was read: each call
// answers at once with the core's refusal (a hang is ended by the time-out).
TEST_F(SmallRepo, WhatIsNoRegularFileIsRefusedAtOnce)
{
    // Read once while it is still a regular file, which shows that the path is good and that the
    // later refusal comes from the swap, even for an item the core has already seen.
    EXPECT_EQ(repo->item(feature).title, "Login");
    // The POSIX calls need the file name's bytes; the named array keeps them alive for both calls.
    const QByteArray swapped = QFile::encodeName(root + "/" + feature);
    // The old file has to go first, because mkfifo fails when the path already exists.
    ASSERT_EQ(::unlink(swapped.constData()), 0);
    ASSERT_EQ(::mkfifo(swapped.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/.plans/features/pipe.md").constData(), 0600), 0);
    // The second argument is the link's own path. Reading the target would never reach an end of
    // file, so the core has to decide before it reads.
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/.plans/features/zero.md"));

    for (const QString& path : {feature, QStringLiteral(".plans/features/pipe.md"), QStringLiteral(".plans/features/zero.md")}) {
        SCOPED_TRACE(path.toStdString());
        // The message names the path as it was asked for; for the link that is zero.md and not the
        // device it leads to.
        const AgendoError refusal(Kind::Io, root + "/" + path + " is not a regular file");
        EXPECT_EQ(caught([&] { repo->item(path); }), refusal);
        EXPECT_EQ(caught([&] { repo->readText(path); }), refusal);
    }
    // Listing the folder doesn't throw: it leaves out all three entries. The count is 0 and not 1
    // because the feature's own file is one of the pipes now.
    EXPECT_EQ(repo->listItems(".plans/features").size(), 0);
}

// Mixes calls that succeed, calls that throw and a search without a result, then checks that the
// count is back at one. A reference kept on any of these paths would leave it higher.
TEST_F(SmallRepo, CallsLeaveOnlyTheInstancesReference)
{
    EXPECT_EQ(testingRepoReferenceCount(repo), 1u);
    {
        // Copying the shared_ptr adds an owner of the same wrapper; it goes away at the end of the
        // block.
        const std::shared_ptr<AgendoRepo> holder = repo;
        // Two items: the feature made by the core and the bug file written by hand.
        EXPECT_EQ(holder->allItems(ItemFilter::all).size(), 2);
        EXPECT_TRUE(caught([&] { holder->readText("missing.md"); }));
        EXPECT_EQ(holder->setStatus(feature, "planned").status, "planned");
        EXPECT_TRUE(caught([&] { holder->moveFolder("gone", std::nullopt); }));
        // An unknown id is an empty result here, whereas resolveItem refuses the same id with
        // NotFound.
        EXPECT_FALSE(holder->findItem("FEAT-none"));
    }
    EXPECT_EQ(testingRepoReferenceCount(repo), 1u);

    // A second instance on the same root is an object of its own.
    const auto other = AgendoRepo::open(root);
    EXPECT_EQ(testingRepoReferenceCount(other), 1u);
    EXPECT_EQ(testingRepoReferenceCount(repo), 1u);
}

// Calls the entry point directly, because a C++ bool passed through the wrapper could not carry
// the byte 2. The error then comes from reading the argument, before the method's own work.
TEST_F(SmallRepo, AnArgumentTheCoreCannotReadLeavesTheItemAndTheCount)
{
    const QString before = repo->readText(crash);
    CallStatus status{};
    // The call is given a cloned pointer of its own. The count of one at the end shows that this
    // reference is released even though the arguments could not be read.
    agendo_core_fn_method_agendorepo_set_approved(repo->clonePointer(), FfiConverterString::lower(crash), 2, &status);
    // Fatal on purpose: the error buffer below is read as a message, which makes sense only after
    // this status.
    ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
    // The text is copied with its explicit length before the buffer is freed; reading it
    // afterwards would touch released memory.
    const std::string message(reinterpret_cast<const char*>(status.errorBuf.data), status.errorBuf.len);
    deallocate(status.errorBuf);
    EXPECT_EQ(message, "Failed to convert arg 'approved': unexpected byte for Boolean");
    // The whole file is compared, so a partial rewrite would show as well as a changed approval.
    EXPECT_EQ(repo->readText(crash), before);
    EXPECT_EQ(testingRepoReferenceCount(repo), 1u);
}

// Follows one folder from empty to usable on a single instance, so each changed answer also shows
// that the instance sees the new state without being opened again.
TEST(AgendoRepoSetUp, AnEmptyFolderBecomesARepoThatTakesNewItems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto repo = AgendoRepo::open(dir.path());
    EXPECT_TRUE(repo->needsSetup());
    // No folder can be the default before set-up; the same query gives .plans afterwards.
    EXPECT_EQ(repo->defaultFolder(), std::nullopt);
    EXPECT_FALSE(repo->isGitRepo());

    const InitResult made = repo->setUp();
    // Fatal, since the next lines look inside the optional.
    ASSERT_TRUE(made.spec);
    EXPECT_EQ(made.spec->mdPath, "spec.md");
    EXPECT_TRUE(made.spec->hasAgendoFolder);
    QList<QString> folders;
    for (const FolderNode& node : made.folders) folders.append(node.relPath);
    // The comparison includes the order: the parent folder comes first, then its three children.
    EXPECT_EQ(folders, QList<QString>({".plans", ".plans/features", ".plans/bugs", ".plans/tasks"}));
    EXPECT_FALSE(repo->needsSetup());
    EXPECT_EQ(repo->defaultFolder(), ".plans");

    const NewItemTarget target = repo->targetFolderForNew(std::nullopt, ItemType::bug);
    // The whole record is compared, so all three flags must be false along with the two paths.
    EXPECT_EQ(target, (NewItemTarget{".plans/bugs", ".plans", false, false, false}));
    // Given the same absent folder as the target query above, so the item must land where that
    // query said, in .plans/bugs.
    const NewItemResult created = repo->createItemFor(ItemType::bug, "Crash on start", std::nullopt);
    EXPECT_EQ(created.notice, std::nullopt);
    EXPECT_EQ(created.item.folder, ".plans/bugs");
    EXPECT_EQ(created.item.title, "Crash on start");
    EXPECT_EQ(created.item.itemType, ItemType::bug);
    // A missing id becomes an empty text here and fails the prefix check, where reading the
    // optional directly would be undefined.
    EXPECT_TRUE(created.item.id.value_or("").startsWith("BUG-"));
    EXPECT_TRUE(repo->nextId(ItemType::task).startsWith("TASK-"));

    // An empty folder of this name is enough for the check to turn true, on the same instance that
    // answered false above.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".git"));
    EXPECT_TRUE(repo->isGitRepo());
}

TEST_F(SmallRepo, ItemsAreFilteredFoundAndApproved)
{
    EXPECT_EQ(repo->allItems(ItemFilter::all).size(), 2);
    EXPECT_EQ(repo->items(".plans/features", ItemFilter::open).size(), 1);
    // Finishing the feature takes it out of the open filter and makes it the only done item; the
    // bug keeps its status open and must not appear below.
    repo->setStatus(feature, "done");
    EXPECT_TRUE(repo->items(".plans/features", ItemFilter::open).isEmpty());
    const QList<ItemSummary> done = repo->allItems(ItemFilter::done);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.front().mdPath, feature);

    EXPECT_EQ(repo->findItem("FEAT-absent"), std::nullopt);
    // The id is stored as BUG-0001, so this search also shows that letter case doesn't matter.
    const std::optional<ItemSummary> found = repo->findItem("bug-0001");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mdPath, crash);
    EXPECT_EQ(repo->resolveItem("BUG-0001"), crash);

    // An empty list is accepted and gives an empty result; it must not be taken as meaning every
    // item.
    EXPECT_TRUE(repo->approve({}).isEmpty());
    EXPECT_TRUE(repo->revoke({}).isEmpty());
    // Approval in bulk takes ids, while setApproved below takes the item's path; both work on the
    // same bug.
    const QList<ItemSummary> approved = repo->approve({"BUG-0001"});
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approved.front().approved, true);
    // Withdrawn first and then given again, so that the second call has a real change to make.
    EXPECT_EQ(repo->setApproved(crash, false).approved, false);
    EXPECT_EQ(repo->setApproved(crash, true).approved, true);
}

// Completion only returns text and writeText alone saves it; the test reads the file again after
// each to tell the two apart.
TEST_F(SmallRepo, TextRoundTripsAndFrontMatterIsCompletedOnlyWhenNeeded)
{
    const QString text = repo->readText(feature);
    // Nullopt means that nothing needs adding, so a caller can tell this from a new text.
    EXPECT_EQ(repo->completeFrontMatterInText(feature, text), std::nullopt);
    // A text without front matter gets a block put before it, and the body stays at the end as it
    // was.
    const std::optional<QString> completed = repo->completeFrontMatterInText(feature, "Only a body.\n");
    ASSERT_TRUE(completed);
    EXPECT_TRUE(completed->startsWith("---\n"));
    EXPECT_TRUE(completed->endsWith("Only a body.\n"));
    EXPECT_EQ(repo->readText(feature), text);  // nothing written

    // The accented letters take two bytes each in UTF-8 and the tick three, so a length counted in
    // characters instead of bytes would cut the text short.
    const QString edited = text + QStringLiteral("\nCrème brûlée ✓\n");
    repo->writeText(feature, edited);
    EXPECT_EQ(repo->readText(feature), edited);
}

TEST_F(SmallRepo, AttachmentsFromBytes)
{
    // An empty array is a valid attachment: a file of size 0 is made rather than the call being
    // refused.
    const AddedAttachment empty = repo->addAttachmentBytes(feature, "empty.txt", QByteArray());
    EXPECT_EQ(empty.info.size, 0u);
    EXPECT_TRUE(empty.info.exists);
    EXPECT_EQ(QFileInfo(empty.absolutePath).size(), 0);
    // The path relative to the item leads back to the same absolute path that the addition
    // reported.
    EXPECT_EQ(repo->attachmentPath(feature, empty.info.file), empty.absolutePath);

    // The length is given because the data ends in two zero bytes; without it the constructor
    // would stop at the first and keep 8 of the 10.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0", 10);
    const AddedAttachment pasted = repo->pasteImage(feature, png);
    EXPECT_TRUE(pasted.info.file.startsWith("images/pasted-")) << pasted.info.file.toStdString();
    EXPECT_EQ(pasted.info.kind, AttachmentKind::image);
    QFile written(pasted.absolutePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compares all ten bytes, so the trailing zeros must have survived the trip through the core
    // too.
    EXPECT_EQ(written.readAll(), png);

    // Adding the image doesn't edit the item's text, so it counts as linked only after the
    // returned Markdown has been written into that text.
    EXPECT_FALSE(repo->attachmentIsLinked(feature, pasted.info.file));
    repo->writeText(feature, repo->readText(feature) + pasted.markdown + "\n");
    EXPECT_TRUE(repo->attachmentIsLinked(feature, pasted.info.file));

    repo->setAttachmentDescription(feature, empty.info.file, "Nothing yet");
    // Collected into a list because the position of the described file among the attachments isn't
    // part of what is tested.
    QList<QString> described;
    for (const AttachmentInfo& info : repo->listAttachments(feature)) described.append(info.description);
    EXPECT_TRUE(described.contains("Nothing yet"));
}

TEST(AgendoRepoDeathTest, AnInstanceWithoutAHandleStopsAtTheFirstCall)
{
    // This style starts the test binary anew for each death check instead of only forking, which
    // matters when the process may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Built without a core object behind it. Each check below runs its call in a child process, so
    // the first one stopping doesn't prevent the second.
    AgendoRepo empty{CoreObject::NoPointer()};
    EXPECT_DEATH(empty.root(), "made without a handle");
    EXPECT_DEATH(empty.readText("a.md"), "made without a handle");
}
