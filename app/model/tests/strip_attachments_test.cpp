// Attaching from the editor's action strip: where the links go, how they
// are appended, and which picked files are refused.
#include "model/item_attachments.h"
#include "model/strip_attachments.h"
#include "operation_fixtures.h"

namespace agendo::ui::test {
namespace {

// A link marked as a picture, which appendLinks sets as a paragraph of its own.
AttachLink image(const char* md)
{
    return {true, QString::fromUtf8(md)};
}

// A link to another kind of file, which appendLinks sets as a bullet under the Attachments
// heading.
AttachLink file(const char* md)
{
    return {false, QString::fromUtf8(md)};
}

TEST(AppendLinks, PlacesPicturesAndBullets)
{
    struct Case {
        const char* name;
        const char* text;
        QList<AttachLink> links;
        const char* expected;
    };
    // Trailing blanks of the text are trimmed and the result ends in one newline. Pictures are
    // placed before bullets whatever the order of the links. The section runs to the next heading
    // of level 1 or 2, so in the case with "### Old" the new bullet goes after "text", at the
    // section's end. Where another heading follows, two blank lines separate it from the new
    // bullet.
    const Case cases[] = {
        {"a new section at the end", "# T\n\nBody  \n\n", {file("[a.pdf](attachments/a.pdf)")},
         "# T\n\nBody\n\n## Attachments\n\n- [a.pdf](attachments/a.pdf)\n"},
        {"pictures become paragraphs", "Body\n", {image("![x](x)"), image("![y](y)")}, "Body\n\n![x](x)\n\n![y](y)\n"},
        {"pictures first, then a new section", "Body", {file("[a](a)"), image("![x](x)")},
         "Body\n\n![x](x)\n\n## Attachments\n\n- [a](a)\n"},
        {"after the last bullet, before the next heading", "## Attachments\n- [a](a)\n\n## Next\n", {file("[b](b)")},
         "## Attachments\n- [a](a)\n- [b](b)\n\n\n## Next\n"},
        {"a heading in capitals, indented", "  ## ATTACHMENTS \t\n- [a](a)\n", {file("[b](b)")},
         "  ## ATTACHMENTS \t\n- [a](a)\n- [b](b)\n"},
        {"a level-3 heading is not the section", "### Attachments\n- [a](a)\n", {file("[b](b)")},
         "### Attachments\n- [a](a)\n\n## Attachments\n\n- [b](b)\n"},
        {"an empty section at the end", "# T\n\n## Attachments\n", {file("[b](b)")}, "# T\n\n## Attachments\n\n- [b](b)\n"},
        {"an empty section before a heading", "## Attachments\n\n# Next", {file("[b](b)")},
         "## Attachments\n\n- [b](b)\n\n\n# Next\n"},
        {"deeper headings belong to the section", "## Attachments\n- [a](a)\n### Old\ntext\n", {file("[b](b)")},
         "## Attachments\n- [a](a)\n### Old\ntext\n- [b](b)\n"},
        {"the last section takes bullets after new pictures", "# T\n\n## Attachments\n\n- [a](a)\n",
         {image("![i](i)"), file("[b](b)")}, "# T\n\n## Attachments\n\n- [a](a)\n\n![i](i)\n- [b](b)\n"},
        {"an empty text", "", {file("[b](b)")}, "\n\n## Attachments\n\n- [b](b)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appendLinks(c.links, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(FrontMatterEnd, FindsTheClosingLine)
{
    // The result is the offset just past the closing line, including its line break. In the first
    // case the lines take 4, 6 and 4 characters, which makes 14; without the last break it is 13,
    // and with CRLF 5 + 7 + 5 = 17. A closing line is exactly three dashes, so "----" is passed
    // over and the search goes on to 24. The opening line must be the first of the text.
    const std::pair<const char*, std::optional<qsizetype>> cases[] = {
        {"---\nid: 1\n---\nBody", 14},
        {"---\nid: 1\n---", 13},
        {"---\r\nid: 1\r\n---\r\nBody", 17},
        {"---\r\nid: 1\r\n---\r", 16},
        {"---\nid: 1\n----\nmore\n---\nBody", 24},
        {"---\nid: 1\n---x\nBody\n", std::nullopt},
        {"---\nid: 1\nBody\n", std::nullopt},
        {"Body\n---\nmore\n---\n", std::nullopt},
        {"---x\n---\n", std::nullopt},
    };
    for (const auto& [text, end] : cases) EXPECT_EQ(frontMatterEnd(QString::fromUtf8(text)), end) << text;
}

TEST(AttachRefusal, FoldersAndFilesOver50MB)
{
    TempFolder folder;
    // Makes a file of the given size and returns its path, so that the limit can be tested to the
    // byte.
    auto sized = [&](const char* name, std::uintmax_t size) {
        const std::filesystem::path path = folder.put(name, "");
        // Sparse: no disk is used for the size.
        std::filesystem::resize_file(path, size);
        return qPath(path);
    };
    // The limit is 50 * 1024 * 1024 = 52,428,800 bytes and is itself allowed. One byte more is
    // refused, though the message still says 50 MB because sizes are shown in whole units of 1024
    // * 1024: 120,000,000 bytes read as 114 MB.
    EXPECT_EQ(attachRefusal(sized("limit.bin", 52'428'800)), std::nullopt);
    EXPECT_EQ(attachRefusal(sized("over.bin", 52'428'801)),
              "over.bin is 50 MB; files over 50 MB aren't attached. Keep large files outside the repo and link to them.");
    EXPECT_EQ(attachRefusal(sized("big.mov", 120'000'000)),
              "big.mov is 114 MB; files over 50 MB aren't attached. Keep large files outside the repo and link to them.");
    std::filesystem::create_directory(folder.path() / "shots");
    EXPECT_EQ(attachRefusal(qPath(folder.path() / "shots")),
              "\u201Cshots\u201D is a folder. Zip it first, then use Attach Zip.");
    EXPECT_EQ(attachRefusal(qPath(folder.path() / "gone.pdf")), std::nullopt) << "the copy reports what can't be read";
}

TEST(AttachKinds, TooltipsAndFilters)
{
    EXPECT_EQ(attachHelp(AttachKind::pdf, "attachments/ in FEAT-brave-otter-7K2M"),
              "Attach PDF: PDF files. Copied to attachments/ in FEAT-brave-otter-7K2M so the assistant and coding "
              "agents can read them.");
    // The pattern is given in both cases, since a file dialog may match names case-sensitively.
    EXPECT_EQ(attachNameFilter(AttachKind::pdf), "Attach PDF (*.pdf *.PDF)");
    EXPECT_TRUE(attachNameFilter(AttachKind::image).contains("*.JPG"));
}

class StripAttachTest : public OperationTest {
protected:
    void SetUp() override
    {
        // The order matters: the base opens the workspace, the item is then written to disk, and
        // the rescan makes it known before it is opened.
        OperationTest::SetUp();
        fixture.repoFolder().put(item.toStdString(), itemText("FEAT-0005", "feature", "Print") + "\nFirst line\n");
        rescan();
        document = workspace->open(item, true);
        ASSERT_NE(document, nullptr);
        // The editor's part: replace the selection, caret after the text.
        QObject::connect(document, &Document::insertAtCaretRequested, document, [this](const QString& text) {
            // The insertion works on a copy of the text, which setText then hands back as a whole.
            // The caret moves by the inserted length and so stands after the link.
            document->setText(QString(document->text()).insert(caret, text));
            caret += text.size();
        });
    }

    CaretProbe probe(bool focused = true)
    {
        // The caret is read when the probe is called, not when it is made, so a test may move it
        // in between.
        return [this, focused](const Document&) { return std::optional<EditorCaret>({focused, caret}); };
    }

    QString source(const std::string& name, std::string_view bytes = "data")
    {
        return qPath(sources.put(name, bytes));
    }

    TempFolder sources;
    const QString item = "plans/FEAT-0005-print/README.md";
    Document* document = nullptr;
    // Offset into the document's text, shared by the probes that report it and the handler that
    // inserts there.
    qsizetype caret = 0;
};

TEST_F(StripAttachTest, UiTestPickRefusesInOneMessageAndAttachesTheRest)
{
    std::filesystem::create_directory(sources.path() / "shots");
    const std::filesystem::path big = sources.put("huge log.bin", "");
    std::filesystem::resize_file(big, 60 * 1024 * 1024);
    const QStringList picked{qPath(sources.path() / "shots"), source("my notes.pdf"), qPath(big),
                             source("spec sheet.pdf")};
    // The variable takes the place of the file dialog, one path to a line. The blank lines at the
    // end must not count as picks, or they would add to the refusals.
    ScopedEnv pick("AGENDO_SCOUTRY_UITEST_PICK", (picked.join("\n") + "\n\n").toStdString());

    // Without focus the caret is not used, so the links go under a new Attachments heading at the
    // end of the text.
    attachFromStrip(*workspace, AttachKind::pdf, *document, probe(false));
    // Both refusals are joined in the order of the picks, and neither keeps the two remaining
    // files from being attached.
    EXPECT_EQ(workspace->lastError(),
              "\u201Cshots\u201D is a folder. Zip it first, then use Attach Zip. huge log.bin is 60 MB; files over 50 MB "
              "aren't attached. Keep large files outside the repo and link to them.");
    EXPECT_EQ(lastFlash(), "Attached 2 files to attachments/.");
    // The label keeps the file's name as it is, while the target has its spaces written as %20.
    // The copied file keeps its spaces too.
    EXPECT_TRUE(document->text().endsWith("First line\n\n## Attachments\n\n- [my notes.pdf](attachments/my%20notes.pdf)\n"
                                          "- [spec sheet.pdf](attachments/spec%20sheet.pdf)\n"))
        << document->text().toStdString();
    EXPECT_FALSE(document->isDirty()) << "saved";
    EXPECT_EQ(QString::fromStdString(read(item.toStdString())), document->text());
    EXPECT_TRUE(exists("plans/FEAT-0005-print/attachments/my notes.pdf"));
}

TEST_F(StripAttachTest, LinksGoToTheCaretOnlyAfterTheFrontMatter)
{
    // The caret where the editor has it once the attached files are listed in the front matter.
    using Place = std::function<qsizetype(const QString&)>;
    // Searches the text it is given instead of using a fixed offset, because the front matter
    // grows with each attached file and pushes the body down.
    const Place bodyLine = [](const QString& text) { return text.indexOf("First line"); };
    struct Case {
        const char* name;
        Place place;
        bool focused;
        // Where the link must stand: %1 is the link.
        const char* around;
    };
    // Offset 5 is just past the start of the second line, and two before the end falls between the
    // dashes of the closing line; both send the link to the end of the text. In mid-line a break
    // is added first, so that the link starts a line. That case splits "First line", so it has to
    // follow the one that looks for it at a line start. The last case then finds nothing, which
    // does not matter without focus.
    const Case cases[] = {
        {"inside the front matter", [](const QString&) { return qsizetype(5); }, true, nullptr},
        {"on the closing line", [](const QString& text) { return *frontMatterEnd(text) - 2; }, true, nullptr},
        {"right after it", [](const QString& text) { return *frontMatterEnd(text); }, true, "\n---\n%1\n# Print"},
        {"at a line start", bodyLine, true, "\n%1First line"},
        {"mid-line", [&](const QString& text) { return bodyLine(text) + 5; }, true, "First\n%1 line"},
        {"without focus", bodyLine, false, nullptr},
    };
    int number = 0;
    // The cases share one document and build on each other's text. The running number gives each
    // picture its own name, so a link found below belongs to the current case.
    for (const Case& c : cases) {
        const QString name = QStringLiteral("shot %1.png").arg(++number);
        // QString::arg replaces the lowest-numbered marker, so the two calls fill %1 and %2 and
        // leave %20 standing. For the first picture this gives "![shot
        // 1.png](images/shot%201.png)".
        const QString link = QStringLiteral("![%1](images/shot%20%2.png)\n").arg(name).arg(number);
        ScopedEnv pick("AGENDO_SCOUTRY_UITEST_PICK", source(name.toStdString(), "\x89PNG\r\n\x1a\n").toStdString());
        // Also stores the place in the fixture's caret, because the handler from SetUp inserts
        // there.
        const CaretProbe probe = [&](const Document& shown) {
            caret = c.place(shown.text());
            return std::optional<EditorCaret>({c.focused, caret});
        };
        attachFromStrip(*workspace, AttachKind::image, *document, probe);
        const QString text = document->text();
        if (c.around) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.around).arg(link))) << c.name << text.toStdString();
        } else {
            // A picture that may not go to the caret becomes the last paragraph, after a blank
            // line.
            EXPECT_TRUE(text.endsWith("\n\n" + link)) << c.name << text.toStdString();
        }
        EXPECT_FALSE(document->isDirty()) << c.name;
        EXPECT_EQ(lastFlash(), "Attached 1 image to images/.") << c.name;
    }
}

}  // namespace
}  // namespace agendo::ui::test
