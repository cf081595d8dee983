// Attachment kinds, the front-matter list and syncing it with the files on disk.
#include "repo/attachments/attachments.h"

#include "fixtures.h"
#include "markdown/frontmatter.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Checks how a file name becomes a kind, how the front matter's attachment list is read and
// rendered, and how sync brings that list in line with the disk. Most checks start from a literal
// text and a temporary item folder, and compare whole lists or whole texts, so a stray change to a
// neighbouring line fails too. The helper below builds one expected entry, by default with no
// description and a file that exists. Reading takes fields from the text and only looks at the
// disk for existence, while sync also takes sizes from the disk and adds or drops entries.
AttachmentInfo entry(std::string file, AttachmentKind kind, std::uint64_t size, std::string added,
                     std::string description = "", bool exists = true)
{
    return {std::move(file), kind, size, std::move(added), std::move(description), exists};
}

}  // namespace

TEST(AttachmentKinds, ByExtensionInAnyCase)
{
    using enum AttachmentKind;
    // Case is ignored and only the last path part is searched for an extension, so the dot in
    // "sub.dir/notes" doesn't count. A leading dot starts a hidden name, not an extension:
    // "attachments/.log" is Other, while "events.jsonl" is Log.
    const std::vector<std::pair<std::string, AttachmentKind>> cases = {
        {"Photo.JPG", Image},         {"a/b/shot.heif", Image},      {"report.docx", Word},
        {"notes.Pages", Word},        {"data.csv", Excel},           {"sheet.numbers", Excel},
        {"deck.key", PowerPoint},     {"deck.ODP", PowerPoint},      {"paper.pdf", Pdf},
        {"spec.mdown", Markdown},     {"backup.TAR.GZ", Archive},    {"x.tar.xz", Archive},
        {"x.tgz", Archive},           {"image.dmg", Archive},        {"page.htm", Text},
        {"config.toml", Text},        {"events.jsonl", Log},         {"app.ips", Log},
        {"run.trace", Log},           {"Makefile", Other},           {".env", Other},
        {"x.docm", Other},            {"a.", Other},                 {"sub.dir/notes", Other},
        {"attachments/.log", Other},  {"", Other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(attachments::kind_for(name), kind) << name;
    EXPECT_EQ(attachment_kind("deck.key"), PowerPoint);
    // Images have a folder of their own; the document kind and the unknown kind tried here share
    // the other one.
    EXPECT_EQ(attachments::subdir_for(Image), "images");
    EXPECT_EQ(attachments::subdir_for(Pdf), "attachments");
    EXPECT_EQ(attachments::subdir_for(Other), "attachments");
}

TEST(AttachmentList, ReadsEachEntryByItsRules)
{
    test::TempFolder repo;
    const fs::path item = repo.path() / "item";
    repo.put("item/images/a.png", "png");
    repo.put("item/attachments/r.pdf", "pdf");
    repo.put("item/42", "x");
    repo.put("item/shared/s.png", "s");
    repo.put("outside-secret.txt", "s");
    // Three links with different fates: this one leaves the item for a file, the next stays inside
    // the item, and the third climbs to the repo that holds the item. Only the second may make a
    // listed file count as existing.
    fs::create_symlink(repo.path() / "outside-secret.txt", item / "attachments" / "out.txt");
    fs::create_directory_symlink(item / "shared", item / "images" / "shared");
    fs::create_directory_symlink(repo.path(), item / "attachments" / "up");

    // Fourteen entries, of which three are skipped because they have no usable file: the plain
    // text, the one with only a kind, and the one whose file is a list. The number 42 is accepted
    // as a file name.
    const std::string text =
        "---\ntitle: x\nattachments:\n"
        "  - file: images/a.png\n"
        "  - file: 42\n    kind: \" PDF \"\n"
        "  - just text\n"
        "  - kind: image\n"
        "  - file: [x]\n"
        "  - file: attachments/r.pdf\n    kind: spreadsheet\n    size: -3\n    added: 2024-05-01\n    description: 7\n"
        "  - file: attachments/r.pdf\n    size: 1.5\n    added: [x]\n"
        "  - file: attachments/big.bin\n    size: 18446744073709551615\n"
        "  - file: attachments/huge.bin\n    size: 18446744073709551616\n"
        "  - file: ../outside-secret.txt\n"
        "  - file: attachments/out.txt\n"
        "  - file: images\n"
        "  - file: images/shared/s.png\n"
        "  - file: attachments/up/outside-secret.txt\n"
        "---\nbody\n";
    using enum AttachmentKind;
    // Order and repeats are kept. A missing kind comes from the extension, but an unknown word
    // such as "spreadsheet" gives Other, even for a .pdf. Sizes that are negative, fractional or
    // above 18446744073709551615 read as 0. The first entry also has size 0 although its file
    // holds three bytes, since reading doesn't measure files. A folder such as "images" doesn't
    // count as an existing file.
    EXPECT_EQ(attachments::listed(item, text),
              (std::vector<AttachmentInfo>{
                  entry("images/a.png", Image, 0, ""),
                  entry("42", Pdf, 0, ""),
                  entry("attachments/r.pdf", Other, 0, "2024-05-01", "7"),
                  entry("attachments/r.pdf", Pdf, 0, ""),
                  entry("attachments/big.bin", Other, 18446744073709551615u, "", "", false),
                  entry("attachments/huge.bin", Other, 0, "", "", false),
                  entry("../outside-secret.txt", Text, 0, "", "", false),
                  entry("attachments/out.txt", Text, 0, "", "", false),  // a link out of the item
                  entry("images", Other, 0, "", "", false),
                  entry("images/shared/s.png", Image, 0, ""),  // a link to a folder of the item
                  entry("attachments/up/outside-secret.txt", Text, 0, "", "", false),
              }));
}

TEST(AttachmentList, AnythingButASequenceReadsAsEmpty)
{
    test::TempFolder item;
    // In turn: no such key, a single string, a mapping, YAML that doesn't parse, the right list
    // without the --- fences, and an empty text. None of them raises an error.
    for (const char* text : {"---\ntitle: x\n---\n", "---\nattachments: images/a.png\n---\n",
                             "---\nattachments:\n  file: images/a.png\n---\n", "---\nattachments: [\n---\n",
                             "attachments:\n  - file: images/a.png\n", ""}) {
        EXPECT_TRUE(attachments::listed(item.path(), text).empty()) << text;
    }
}

TEST(AttachmentList, RendersFiveLinesPerEntryAndReadsThemBack)
{
    test::TempFolder item;
    item.put("attachments/a b.pdf", "x");
    // The last two are marked as not existing because only the first file was created above; the
    // list read back at the end has to agree on that.
    const std::vector<AttachmentInfo> list = {
        entry("attachments/a b.pdf", AttachmentKind::Pdf, 12, "2024-05-01", "Q3: numbers"),
        entry("images/a: b.png", AttachmentKind::Image, 0, "", "", false),
        entry("attachments/x", AttachmentKind::Other, 1, "a: b", "", false),
    };
    const std::vector<std::string> lines = attachments::render(list);
    // Quotes appear only where plain YAML would misread the value: around ": " and around an empty
    // string. The space in "a b.pdf" needs none, and the date stays plain.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "  - file: attachments/a b.pdf", "    kind: pdf", "    size: 12", "    added: 2024-05-01",
                         "    description: \"Q3: numbers\"",  //
                         "  - file: \"images/a: b.png\"", "    kind: image", "    size: 0",
                         "    added: \"\"", "    description: \"\"",  //
                         "  - file: attachments/x", "    kind: other", "    size: 1", "    added: \"a: b\"",
                         "    description: \"\"",
                     }));
    const std::string text = frontmatter::set_block("---\ntitle: x\n---\n", "attachments", lines);
    EXPECT_EQ(attachments::listed(item.path(), text), list);
    // An empty list renders as no lines at all, so the caller has to write the empty form itself.
    EXPECT_TRUE(attachments::render({}).empty());
}

TEST(AttachmentSync, DropsMissingFilesAndAddsNewOnesDatedToday)
{
    test::TempFolder item;
    item.put("attachments/logs/app.log", "12345");
    const std::string text = "---\nid: BUG-0001\nattachments:\n  - file: images/deleted.png\n    kind: image\n"
                             "    size: 3\n    added: 2024-01-01\n    description: gone\n---\n# Bug\n";
    // The day is passed in, so the result doesn't depend on the clock.
    const attachments::Synced synced = attachments::sync(item.path(), text, "2025-03-07");
    // The size is the length of "12345", and the kind comes from the .log extension, as nothing in
    // the text describes this file yet.
    const std::vector<AttachmentInfo> expected = {entry("attachments/logs/app.log", AttachmentKind::Log, 5, "2025-03-07")};
    EXPECT_EQ(synced.list, expected);
    // Only the attachments block is replaced; the id line before it and the body after it come
    // through unchanged.
    EXPECT_EQ(synced.text, "---\nid: BUG-0001\nattachments:\n  - file: attachments/logs/app.log\n    kind: log\n"
                           "    size: 5\n    added: 2025-03-07\n    description: \"\"\n---\n# Bug\n");
}

TEST(AttachmentSync, KeepsListedFieldsAndFollowsSizes)
{
    test::TempFolder item;
    item.put("images/a.png", "1234");
    item.put("attachments/n.txt", "1");
    // Listed without size, kind and added; the second entry repeats the first.
    const std::string text = "---\nattachments:\n  - file: images/a.png\n  - file: images/a.png\n    description: dup\n"
                             "  - file: attachments/n.txt\n    kind: pdf\n    size: 9\n    added: 2020-01-01\n"
                             "    description: kept\n---\n";
    const attachments::Synced synced = attachments::sync(item.path(), text, "2025-03-07");
    // The first of two equal paths wins, so the description "dup" is lost with the second. The
    // listed kind pdf stays although the file ends in .txt, while the size is corrected from 9 to
    // 1. An absent date stays empty: today's date is only for files that weren't listed.
    EXPECT_EQ(synced.list, (std::vector<AttachmentInfo>{entry("images/a.png", AttachmentKind::Image, 4, ""),
                                                        entry("attachments/n.txt", AttachmentKind::Pdf, 1,
                                                              "2020-01-01", "kept")}));
    EXPECT_EQ(synced.text, "---\nattachments:\n  - file: images/a.png\n    kind: image\n    size: 4\n    added: \"\"\n"
                           "    description: \"\"\n  - file: attachments/n.txt\n    kind: pdf\n    size: 1\n"
                           "    added: 2020-01-01\n    description: kept\n---\n");
    // Once canonical, a second sync changes nothing.
    EXPECT_EQ(attachments::sync(item.path(), synced.text, "2030-01-01").text, synced.text);
}

TEST(AttachmentSync, WhenTheTextStaysAsItIs)
{
    test::TempFolder empty;
    test::TempFolder one;
    one.put("images/x.png", "ab");
    // This list already agrees with the disk, as "ab" is two bytes long, so its flow style and the
    // extra note key must survive. Rendering it again would lose both.
    const std::string listed_by_hand = "---\nattachments:\n- {file: images/x.png, size: 2, note: mine}\n---\n";
    const std::string entry_lines =
        "attachments:\n  - file: images/x.png\n    kind: image\n    size: 2\n    added: 2025-03-07\n"
        "    description: \"\"\n";
    struct Case {
        // A reference, so the rows share the two folders declared above, which outlive the table.
        const test::TempFolder& item;
        std::string text;
        std::string expected;
    };
    // With nothing to list, a text without the key gains none, but a list that loses its last
    // entry becomes [] and keeps its key. A text without front matter gets one only when there is
    // a file to list, with a blank line before the old body.
    const std::vector<Case> cases = {
        {empty, "---\ntitle: x\n---\nbody\n", "---\ntitle: x\n---\nbody\n"},
        {empty, "no front matter\n", "no front matter\n"},
        {empty, "---\nattachments: []\n---\n", "---\nattachments: []\n---\n"},
        {empty, "---\nattachments:\n  - file: images/x.png\n---\n", "---\nattachments: []\n---\n"},
        {one, listed_by_hand, listed_by_hand},
        {one, "---\ntitle: x\n---\nbody\n", "---\ntitle: x\n" + entry_lines + "---\nbody\n"},
        {one, "no front matter\n", "---\n" + entry_lines + "---\n\nno front matter\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attachments::sync(c.item.path(), c.text, "2025-03-07").text, c.expected) << c.text;
    }
}

TEST(AttachmentDescription, SetsTheFirstEntryTrimmedAndKeepsMissingFiles)
{
    test::TempFolder item;
    item.put("images/a.png", "ab");
    const std::string text = "---\nattachments:\n  - file: images/gone.png\n  - file: images/a.png\n"
                             "  - file: images/a.png\n---\n";
    // The path is listed twice and only the first entry may change. The missing gone.png stays,
    // because setting a description doesn't sync the list.
    const std::string edited = attachments::set_description(item.path(), text, "images/a.png", "  Login screen ");
    const std::vector<AttachmentInfo> list = attachments::listed(item.path(), edited);
    // Stops the test on a wrong length, since the checks below index into the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file, "images/gone.png");
    EXPECT_EQ(list[1].description, "Login screen");
    EXPECT_EQ(list[1].size, 0u);  // nothing else is synced
    EXPECT_EQ(list[2].description, "");

    // A path that no entry names is refused with NotFound instead of being added as a new entry.
    const AgendoError error = test::caught([&] { attachments::set_description(item.path(), text, "images/b.png", "x"); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::NotFound);
    EXPECT_EQ(error.msg(), "“images/b.png” isn't an attachment of this item");
}
