// Exports from a real window, read back with poppler's pdftotext and pdfimages.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/editor_status.h"
#include "export/export_page.h"
#include "export/pdf_export_job.h"
#include "export/pdf_exporter.h"
#include "image_fixtures.h"
#include "model/document.h"
#include "preview/preview_page.h"
#include "kit/desktop_hooks.h"
#include "window_fixtures.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <signal.h>
#include <unistd.h>

namespace agendo::ui::test {
namespace {

namespace fs = std::filesystem;

// An upper limit for each wait, not a delay: a wait ends as soon as its signal comes or its
// condition holds.
constexpr int exportTimeoutMs = 60000;

// Each piece has its check: the front matter and the body are looked for as text, the picture by
// its size in pixels, and the diagram by its labels without its source. "pic.png" is relative to
// the item, so the test folder keeps it in `items` as well.
const char* const itemText = "---\nid: BUG-brave-otter-7K2M\ntitle: Login page\nstatus: draft\n---\n"
                             "# Login page\n\nSaved body text.\n\n![picture](pic.png)\n\n"
                             "```mermaid\nflowchart TD\n  Alpha --> Beta\n```\n";

// A program that can't be started, takes over 30 seconds or exits with an error is a test failure
// and gives an empty string. The failure has to be recorded here, since a check that some text is
// absent would pass on empty output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const fs::path& pdf)
{
    // The "-" makes pdftotext write to standard output instead of to a file beside the PDF.
    return run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
}

// The rows of `pdfimages -list` after its two header lines.
QStringList pdfImages(const fs::path& pdf)
{
    return run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf.string())})
        .split(u'\n', Qt::SkipEmptyParts)
        .mid(2);
}

// The pages the exporter keeps warm for the next export's diagrams
// (`PreviewPage::drawingPageUrl`) or for its parts (`PreviewPage::pageUrl`).
QList<ExportPage*> sparePages(PdfExporter& exporter, const QUrl& url)
{
    // Only direct children count, because an idle page belongs to the exporter itself while a page
    // at work is found under its job.
    QList<ExportPage*> pages = exporter.findChildren<ExportPage*>(QString(), Qt::FindDirectChildrenOnly);
    pages.removeIf([&](ExportPage* page) { return page->page().requestedUrl() != url; });
    // Sorted by address, so two lists with the same pages compare equal even if the pages were
    // handed back in another order.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The order of the members matters. The folders exist before the environment variables that point
// into them, and the windows come last, so they start with HOME and XDG_CONFIG_HOME already
// redirected and are gone before these are restored and the folders deleted.
class PdfExportTest : public ::testing::Test {
protected:
    PdfExportTest()
    {
        repo_.folder.put("items/BUG-brave-otter-7K2M.md", itemText);
        repo_.folder.put("items/pic.png", scrivlet::fixtures::encoded(scrivlet::fixtures::halves(64, 32), "png").toStdString());
        // Created because the export dialog prefers the Desktop folder only while it exists.
        fs::create_directories(home_.path() / "Desktop");
    }

    WorkspaceWindowController* openItem()
    {
        WorkspaceWindowController* window = windows_.open(repo_.root(), QStringLiteral("items/BUG-brave-otter-7K2M.md"));
        return window;
    }

    QString desktop() const { return qPath(home_.path() / "Desktop"); }

    TestRepo repo_;
    TempFolder home_{"home"};
    ScopedEnv homeEnv_{"HOME", home_.path().string()};
    ScopedEnv xdgConfig_{"XDG_CONFIG_HOME", (home_.path() / ".config").string()};
    TempFolder out_{"pdf"};
    WindowFixture windows_;
};

TEST_F(PdfExportTest, ExportsTheEditorsTextWithFrontMatterImageAndDrawnDiagram)
{
    WorkspaceWindowController* window = openItem();
    // The edit is made in the document and never saved, so finding it in the PDF proves that the
    // export reads the editor's text and not the file.
    window->selectedDocument()->setText(QString::fromUtf8(itemText) + QStringLiteral("\nAn unsaved edit.\n"));
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);

    exporter.exportPdf(std::nullopt);
    // exportPdf() returns with the dialog still open, so it can be found as a child of the window
    // and filled in by the test.
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->directory().absolutePath(), desktop());
    EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), (desktop() + QStringLiteral("/BUG-brave-otter-7K2M Login page.pdf")).toStdString());
    const fs::path pdf = out_.path() / "export.pdf";
    dialog->selectFile(qPath(pdf));
    // QFileDialog makes accept() protected, while in QDialog it is public, hence the cast. The
    // call still runs the file dialog's own version because accept() is virtual.
    static_cast<QDialog*>(dialog)->accept();

    ASSERT_TRUE(finished.wait(exportTimeoutMs));
    // The signal carries the destination first and then whether the export succeeded.
    EXPECT_EQ(finished.at(0).at(1).toBool(), true);
    EXPECT_EQ(window->selectedEditor()->status().message(), QStringLiteral("Exported export.pdf."));
    const QString text = pdfText(pdf);
    for (const char* shown : {"BUG-brave-otter-7K2M", "draft", "Saved body text.", "An unsaved edit.", "Alpha", "Beta"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " missing from:\n" << text.toStdString();
    // Drawn, not shown as its source.
    EXPECT_FALSE(text.contains(QStringLiteral("-->"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("flowchart")));
    const QStringList images = pdfImages(pdf);
    // The repo's 64 × 32 picture, at its own size.
    EXPECT_TRUE(images.join(u'\n').contains(QRegularExpression(QStringLiteral(R"(\bimage\s+64\s+32\s)"))))
        << images.join(u'\n').toStdString();
    // The PDF is the only file in the folder, so no temporary was left beside it.
    EXPECT_EQ(out_.names(), std::vector<std::string>{"export.pdf"});

    // The next export offers the folder used last.
    exporter.exportPdf(std::nullopt);
    auto* next = window->findChild<QFileDialog*>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->directory().absolutePath(), qPath(out_.path()));
    next->reject();
}

TEST_F(PdfExportTest, ConcurrentExportsBothFinishAndReplaceOldFiles)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    // This destination already holds something that isn't a PDF, and the export has to replace it.
    // The second one doesn't exist yet.
    const fs::path first = out_.put("first.pdf", "an old file");
    const fs::path second = out_.path() / "second.pdf";

    exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), first);
    exporter.write(QStringLiteral("# Second\n\nThe second export.\n"), QStringLiteral("items/BUG-brave-otter-7K2M.md"), second);
    // write() only starts an export, so both are still running here, before any event has been
    // processed.
    EXPECT_EQ(exporter.runningExports(), 2);

    while (finished.size() < 2) ASSERT_TRUE(finished.wait(exportTimeoutMs));
    // Either export may finish first, so each report is checked without regard to its place.
    for (const QList<QVariant>& report : finished) EXPECT_TRUE(report.at(1).toBool()) << report.at(0).toString().toStdString();
    EXPECT_EQ(exporter.runningExports(), 0);
    EXPECT_TRUE(pdfText(first).contains(QStringLiteral("Saved body text.")));
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("The second export.")));
    EXPECT_EQ(out_.names(), (std::vector<std::string>{"first.pdf", "second.pdf"}));
}

// Printed in parts side by side and joined, a document reads as printed
// whole: every word in order, the links of every part (one resolved from a
// definition in the last part), the diagrams of every part drawn (one is in
// a list, one appears in two parts, and a part between holds none), a text
// that looks like a placeholder kept as written.
TEST_F(PdfExportTest, DocumentPrintedInPartsReadsAsPrintedWhole)
{
    // "5%1" and "7%2" look like the markers QString::arg() fills in. This piece is appended
    // without arg(), so they have to reach the PDF unchanged. The link's definition follows at the
    // very end of the text, far from its use.
    QString text = QStringLiteral("---\nid: FEAT-parted-9Q3W\n---\n# Parted\n\nSee [the target][target]. Rates of 5%1 and 7%2.\n\n");
    const auto diagram = [](int n) { return QStringLiteral("```mermaid\nflowchart LR\n  Start%1 --> Stop%1\n```\n").arg(n); };
    for (int section = 1; section <= 12; ++section) {
        text += QStringLiteral("## Section %1\n\n").arg(section);
        for (int i = 0; i < 20; ++i) text += QStringLiteral("Paragraph %1.%2 of words that fill the page.\n\n").arg(section).arg(i);
        // Every line after the first is indented by two blanks, which keeps the whole fence inside
        // the list item.
        if (section == 3) text += QStringLiteral("- In a list:\n\n  ") + diagram(3).replace(u'\n', QStringLiteral("\n  ")) + u'\n';
        else if (section == 12) text += diagram(9) + u'\n';
        else if (section < 4 || section > 6) text += diagram(section) + u'\n';
        if (section == 9) text += QStringLiteral("[web](https://example.com/web)\n\n");
    }
    text += QStringLiteral("[target]: https://example.com/target\n");
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);

    // The same text is written with the given number of parts to a file named after that number.
    // The spy is cleared first, so entry 0 belongs to this export.
    const auto exported = [&](int parts) {
        const fs::path pdf = out_.path() / QStringLiteral("parts%1.pdf").arg(parts).toStdString();
        finished.clear();
        exporter.write(text, QStringLiteral("items/parted.md"), pdf, parts);
        // ASSERT can't be used in a lambda that returns a value. The test for an empty spy in the
        // next check keeps at(0) from being reached after a timeout.
        EXPECT_TRUE(finished.wait(exportTimeoutMs));
        EXPECT_TRUE(!finished.isEmpty() && finished.at(0).at(1).toBool());
        return pdf;
    };
    const fs::path whole = exported(1);
    const fs::path parted = exported(4);
    // Parts start on pages of their own: only the page breaks may differ, and
    // where among the lines around it pdftotext reads a diagram's labels.
    const auto words = [](const fs::path& pdf) {
        // simplified() turns each run of blanks, line ends and page breaks into one blank, so
        // where the pages break no longer shows.
        QString text = pdfText(pdf).simplified();
        for (int n = 1; n <= 11; ++n) {
            // The word boundaries keep "Start1" from being counted in "Start10" or "Start11".
            // Diagram 9 is expected twice, 4 to 6 not at all, and the others once.
            for (const QString& label : {QStringLiteral("Start%1").arg(n), QStringLiteral("Stop%1").arg(n)})
                EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b") + label + QStringLiteral("\\b"))),
                          n == 9 ? 2 : n >= 4 && n <= 6 ? 0 : 1)
                    << label.toStdString() << " in " << pdf;
        }
        // The labels have been counted by now and are taken out, because their place among the
        // words may differ between the two PDFs.
        return text.remove(QRegularExpression(QStringLiteral(" (Start|Stop)\\d+\\b")));
    };
    const QString wholeWords = words(whole);
    EXPECT_EQ(words(parted).toStdString(), wholeWords.toStdString());
    for (const char* shown : {"FEAT-parted-9Q3W", "Paragraph 1.0 ", "Paragraph 12.19 ", "Rates of 5%1 and 7%2."})
        EXPECT_TRUE(wholeWords.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(wholeWords.contains(QStringLiteral("-->")));
    // The front matter belongs to the document and must not be repeated at the head of each part.
    EXPECT_EQ(wholeWords.count(QStringLiteral("FEAT-parted-9Q3W")), 1);
    for (const fs::path& pdf : {whole, parted}) {
        // Link targets aren't part of the page text, so pdfinfo is asked for them.
        const QString links = run(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), QString::fromStdString(pdf.string())});
        EXPECT_TRUE(links.contains(QStringLiteral("https://example.com/target"))) << links.toStdString();
        EXPECT_TRUE(links.contains(QStringLiteral("https://example.com/web"))) << links.toStdString();
    }
    EXPECT_EQ(out_.names(), (std::vector<std::string>{"parts1.pdf", "parts4.pdf"}));
}

// The export expects diagrams, and the plan finds none: inside a code block,
// and inside raw HTML, where the quick read before the plan takes it for one
// and has it drawn. The text prints as written. The diagram page, done, is
// kept; one still drawing what no part needs when the export ends goes with it.
TEST_F(PdfExportTest, AFenceThatOnlyLooksLikeADiagramPrintsInParts)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    const auto spare = [&] { return sparePages(exporter, PreviewPage::drawingPageUrl).value(0); };
    const struct {
        const char* fence;
        bool drawnBeforeThePlan;
    } cases[] = {
        {"~~~\n```mermaid\nflowchart LR\n  A --> B\n```\n~~~\n", false},
        {"<div>\n```mermaid\nflowchart LR\n  A --> B\n```\n</div>\n", true},
    };
    for (const auto& [fence, drawnBeforeThePlan] : cases) {
        SCOPED_TRACE(fence);
        QString text = QStringLiteral("# Shown as written\n\n") + QString::fromUtf8(fence) + u'\n';
        // Enough text to fill several pages, so that there is something to divide into the 3 parts
        // asked for.
        for (int i = 0; i < 200; ++i) text += QStringLiteral("Paragraph %1 of words that fill the page.\n\n").arg(i);
        finished.clear();
        const fs::path pdf = out_.path() / "code.pdf";
        exporter.write(text, QStringLiteral("items/code.md"), pdf, 3);
        ASSERT_TRUE(finished.wait(exportTimeoutMs));
        EXPECT_TRUE(finished.at(0).at(1).toBool());
        const QString printed = pdfText(pdf);
        // The fence has to appear as its source. The first and last paragraphs show that neither
        // end of the text was lost.
        for (const char* shown : {"flowchart LR", "Paragraph 0 ", "Paragraph 199 "})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown;
        // Only the first case waits for a diagram page to be kept. It may be handed back a little
        // after the export has finished, hence the wait.
        if (!drawnBeforeThePlan) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return spare() != nullptr; }, exportTimeoutMs));
        }
    }
}

// A renderer that dies (here killed) never posts again: its export fails,
// saying so, and leaves no temporary; the export beside it goes on. Both the
// page of a part and the page drawing the diagrams.
TEST_F(PdfExportTest, AnExportWhoseRendererDiesFailsAlone)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    for (const bool drawingPage : {false, true}) {
        SCOPED_TRACE(drawingPage ? "drawing page" : "part page");
        finished.clear();
        const fs::path dies = out_.path() / "dies.pdf";
        const fs::path lives = out_.path() / "lives.pdf";
        // This export is started first and its job looked up before the other begins; after the
        // second write() the newest job would be the wrong one.
        exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), dies);
        // The newest job; the last round's may not be deleted yet.
        PdfExportJob* job = exporter.findChildren<PdfExportJob*>(Qt::FindDirectChildrenOnly).constLast();
        // The job's own signal carries success and then the error text, unlike the exporter's,
        // which carries the path and then success.
        QSignalSpy jobFinished(job, &PdfExportJob::finished);
        exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), lives);

        // Two comparisons in one: a page is chosen if being the drawing page agrees with what this
        // round wants. For false that is a page printing a part, for true the one drawing
        // diagrams.
        QWebEnginePage* victim = nullptr;
        for (QWebEnginePage* page : job->findChildren<QWebEnginePage*>())
            if ((page->requestedUrl() == PreviewPage::drawingPageUrl) == drawingPage) victim = page;
        ASSERT_NE(victim, nullptr);
        // The process id is 0 until the renderer has started, and kill() with 0 would signal the
        // test's whole process group.
        ASSERT_TRUE(QTest::qWaitFor([&] { return victim->renderProcessPid() > 0; }, exportTimeoutMs));
        ASSERT_EQ(::kill(pid_t(victim->renderProcessPid()), SIGKILL), 0);

        while (finished.size() < 2) ASSERT_TRUE(finished.wait(exportTimeoutMs));
        ASSERT_EQ(jobFinished.size(), 1);
        EXPECT_FALSE(jobFinished.at(0).at(0).toBool());
        EXPECT_TRUE(jobFinished.at(0).at(1).toString().contains(QStringLiteral("lost its renderer, which was killed")))
            << jobFinished.at(0).at(1).toString().toStdString();
        // The two sides are equal only if the export to lives.pdf succeeded and the other one
        // failed.
        for (const QList<QVariant>& report : finished)
            EXPECT_EQ(report.at(1).toBool(), report.at(0).toString() == qPath(lives)) << report.at(0).toString().toStdString();
        EXPECT_EQ(exporter.runningExports(), 0);
        EXPECT_TRUE(pdfText(lives).contains(QStringLiteral("Saved body text.")));
        EXPECT_EQ(out_.names(), std::vector<std::string>{"lives.pdf"});
        // The next round uses the same names, and its check of the folder must not be met by this
        // round's file.
        fs::remove(lives);
    }
}

// The page that drew an export's diagrams draws the next export's; one whose
// renderer died meanwhile is replaced by a new page.
TEST_F(PdfExportTest, TheNextExportDrawsOnTheWarmDiagramPage)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    const auto spare = [&] { return sparePages(exporter, PreviewPage::drawingPageUrl).value(0); };
    // Only starts the export. Waiting is left to expectDrawn(), so the test can look at the
    // exporter while the export is running.
    const auto exportItem = [&](const char* name) {
        finished.clear();
        const fs::path pdf = out_.path() / name;
        exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), pdf);
        return pdf;
    };
    // An ASSERT that fails in here leaves the lambda and not the test, which goes on to its next
    // line.
    const auto expectDrawn = [&](const fs::path& pdf) {
        ASSERT_TRUE(finished.wait(exportTimeoutMs));
        ASSERT_TRUE(finished.at(0).at(1).toBool());
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Alpha")) && !text.contains(QStringLiteral("flowchart"))) << text.toStdString();
    };

    expectDrawn(exportItem("first.pdf"));
    ExportPage* warm = spare();
    ASSERT_NE(warm, nullptr);
    ASSERT_GT(warm->page().renderProcessPid(), 0);
    ASSERT_EQ(::kill(pid_t(warm->page().renderProcessPid()), SIGKILL), 0);
    // The exporter learns of the dead renderer through the event loop, so the page disappears only
    // after a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spare() == nullptr; }, exportTimeoutMs));

    expectDrawn(exportItem("second.pdf"));
    warm = spare();
    ASSERT_NE(warm, nullptr);
    // The third export is left running for a moment: the idle page is gone because the job has
    // taken it. When the export is done, the same page, by address, is back.
    const fs::path third = exportItem("third.pdf");
    EXPECT_EQ(spare(), nullptr);
    expectDrawn(third);
    EXPECT_EQ(spare(), warm);
}

// The pages that printed an export's parts print the next one's, which
// shows only its own text, and are kept again after it.
TEST_F(PdfExportTest, TheNextExportPrintsOnTheWarmPages)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    const auto spares = [&] { return sparePages(exporter, PreviewPage::pageUrl); };
    const auto exported = [&](const QString& text, const char* name) {
        finished.clear();
        const fs::path pdf = out_.path() / name;
        exporter.write(text, QStringLiteral("items/BUG-brave-otter-7K2M.md"), pdf, 3);
        // Checked right after write(): the first export finds no kept pages, and the second has
        // taken all of them at once.
        EXPECT_TRUE(spares().isEmpty());
        EXPECT_TRUE(finished.wait(exportTimeoutMs));
        EXPECT_TRUE(!finished.isEmpty() && finished.at(0).at(1).toBool());
        return pdfText(pdf);
    };
    QString first = QString::fromUtf8(itemText);
    // 300 paragraphs make the text long enough for all 3 parts to be used, each with a page of its
    // own.
    for (int i = 0; i < 300; ++i) first += QStringLiteral("Paragraph %1 of the first export.\n\n").arg(i);
    exported(first, "first.pdf");
    const QList<ExportPage*> warm = spares();
    ASSERT_EQ(warm.size(), 3);

    QString second = QStringLiteral("# Second\n\n");
    for (int i = 0; i < 300; ++i) second += QStringLiteral("Paragraph %1 of words that fill the page.\n\n").arg(i);
    const QString printed = exported(second, "second.pdf");
    // Samples from the start, middle and end of the text, so a part that printed nothing would be
    // noticed.
    for (const char* shown : {"Second", "Paragraph 0 of words", "Paragraph 150 of words", "Paragraph 299 of words"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown;
    // One phrase comes from the item's body and the other from every added paragraph, so whatever
    // a kept page still showed of the first export would turn up.
    for (const char* gone : {"Saved body text.", "the first export"})
        EXPECT_FALSE(printed.contains(QString::fromUtf8(gone))) << gone;
    // The same three pages, not just three pages: the lists hold pointers in sorted order.
    EXPECT_EQ(spares(), warm);
}

// Paper can't scroll: a code line wider than the page wraps, and all of it is
// printed, whether it breaks at spaces or is one long word (a block's, a
// highlighted block's and the front matter's).
TEST_F(PdfExportTest, LongCodeLinesWrapWithNothingCutOff)
{
    const QString include = QStringLiteral("{{#include ../listings/ch04-understanding-ownership/listing-04-01/src/main.rs:all}}");
    // 130 characters without a blank: 20 for the start of the address, 90 letters and 20 for the
    // end. The runs of a, b and c differ, so a piece lost at a wrap breaks the match below.
    const QString word = QStringLiteral("https://example.org/") + QString(30, u'a') + QString(30, u'b') + QString(30, u'c') +
                         QStringLiteral("/the-end-of-the-word");
    const QString spaced = QStringLiteral("let sentence = \"a code line with spaces that goes on past the right margin of "
                                          "the page and ends with these words\";");
    // The long word is put in the front matter and in the plain block, the include line in the
    // plain block and the spaced line in the highlighted one.
    const QString text = QStringLiteral("---\nsource: ") + word + QStringLiteral("\n---\n# Code\n\n```\n") + include + u'\n' +
                         word + QStringLiteral("\n```\n\n```rust\n") + spaced + QStringLiteral("\n```\n");
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    const fs::path pdf = out_.path() / "code.pdf";
    exporter.write(text, QStringLiteral("items/code.md"), pdf);
    ASSERT_TRUE(finished.wait(exportTimeoutMs));
    ASSERT_TRUE(finished.at(0).at(1).toBool());
    // Wrapped lines read back with line breaks where they wrap, read raw: else
    // pdftotext joins a line that ends in "-" to the next without it.
    const QString printed = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QString::fromStdString(pdf.string()), QStringLiteral("-")})
                                .remove(QRegularExpression(QStringLiteral("\\s")));
    // The expected line loses its blanks just as the printed text did, so a wrap at a blank and
    // one inside a word compare alike.
    for (const QString& line : {include, word, spaced}) {
        const QString compact = QString(line).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(printed.contains(compact)) << line.toStdString() << " cut in:\n" << printed.toStdString();
    }
    // The check above is already met by one copy. The count makes sure that the front matter's and
    // the block's are both complete.
    EXPECT_EQ(printed.count(QStringLiteral("/the-end-of-the-word")), 2);
}

// A page that fails to render says its own error in an alert; no message follows. The alert
// sits over the exporting window, though another window is active when the job ends.
TEST_F(PdfExportTest, APageThatFailsToRenderShowsItsErrorInAnAlertOverItsWindow)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    // This short export succeeds and leaves one page behind, which the test can then break for the
    // export after it.
    exporter.write(QStringLiteral("# First\n"), QStringLiteral("items/first.md"), out_.path() / "first.pdf");
    ASSERT_TRUE(finished.wait(exportTimeoutMs));
    // The page kept warm for the next export can no longer show a part.
    const QList<ExportPage*> warm = sparePages(exporter, PreviewPage::pageUrl);
    ASSERT_EQ(warm.size(), 1);
    bool broken = false;
    // The script ends in `true` so that its result is a plain value. The callback sets `broken`
    // once the replacement is in place, and the next export must not start earlier.
    warm.front()->page().runJavaScript(QStringLiteral("MD.showPart = async () => { throw new TypeError('no part to show') }; true"),
                                       [&](const QVariant& done) { broken = done.toBool(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return broken; }, exportTimeoutMs));
    // Kept to show later that the failure put nothing in the status bar.
    const QString before = window->selectedEditor()->status().message();

    finished.clear();
    // The reply is set up beforehand, since the alert is shown while the test waits for the export
    // to end.
    windows_.dialogs().answerAlert(0);
    const fs::path pdf = out_.path() / "second.pdf";
    exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), pdf);
    TestRepo otherRepo;
    WorkspaceWindowController* other = windows_.open(otherRepo.root(), QStringLiteral("spec.md"));
    other->activateWindow();
    // The other window has to be active before the failure arrives, or an alert placed over the
    // active window would pass as well.
    ASSERT_TRUE(QTest::qWaitForWindowActive(other, windowLimitMs));
    ASSERT_TRUE(finished.wait(exportTimeoutMs));
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    ASSERT_EQ(windows_.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(windows_.dialogs().shownAlerts().front().message, QStringLiteral("TypeError: no part to show"));
    EXPECT_EQ(windows_.dialogs().windowsAskedOver().front(), static_cast<QObject*>(window));
    EXPECT_EQ(window->selectedEditor()->status().message(), before);
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PdfExportTest, UnwritableDestinationReportsFailure)
{
    WorkspaceWindowController* window = openItem();
    PdfExporter& exporter = window->exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    // The folder "gone" is never created, so this destination fails for any user, root included.
    std::vector<fs::path> destinations{out_.path() / "gone" / "a.pdf"};
    // Root writes anywhere: a read-only folder stops only others.
    if (::geteuid() != 0) {
        fs::create_directory(out_.path() / "locked");
        // The folder can be read and entered but not written to, so creating a file in it is what
        // fails.
        fs::permissions(out_.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        destinations.push_back(out_.path() / "locked" / "a.pdf");
    }
    for (const fs::path& destination : destinations) {
        finished.clear();
        exporter.write(QString::fromUtf8(itemText), QStringLiteral("items/BUG-brave-otter-7K2M.md"), destination);
        // wait() only counts a signal that comes during the wait. The failure therefore has to be
        // reported after write() has returned, like a success.
        ASSERT_TRUE(finished.wait(exportTimeoutMs));
        EXPECT_FALSE(finished.at(0).at(1).toBool());
        EXPECT_FALSE(fs::exists(destination));
        // The status bar gives the system's reason.
        const char* reason = destination.parent_path().filename() == "gone" ? "No such file or directory."
                                                                             : "Permission denied.";
        // Both markers are filled in by a single arg() call, so a "%2" in the path itself would
        // not be replaced.
        EXPECT_EQ(window->selectedEditor()->status().message(),
                  QStringLiteral("Couldn't export the PDF. Can't write \u201C%1\u201D: %2")
                      .arg(QString::fromStdString(destination.string()), reason));
    }
    // The write permission is given back before the temporary folder is cleared away.
    if (::geteuid() != 0) fs::permissions(out_.path() / "locked", fs::perms::owner_all);
}

TEST_F(PdfExportTest, FileMenuOffersExportWithItsShortcut)
{
    WorkspaceWindowController* window = openItem();
    QAction* action = WindowActions::of(window)->action(QStringLiteral("exportPDF"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Export as PDF\u2026"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    // Triggering the action shows that the menu entry is connected to the export, which the tests
    // that call the exporter directly can't show.
    action->trigger();
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(PdfExportTest, NothingToExportBeepsAndAsksNothing)
{
    // Opened without naming a document, so nothing is selected and the first export has no text to
    // take.
    WorkspaceWindowController* window = windows_.open(repo_.root());
    int beeps = 0;
    // The hook refers to a local variable, so the reset at the end must be reached. The checks in
    // between are EXPECTs, which don't leave the test early.
    desktopHooks().beep = [&beeps] { ++beeps; };
    window->exporter().exportPdf(std::nullopt);
    // Here a document is named, but the repo has no such file. This beeps too, and no dialog
    // opens.
    window->exporter().exportPdf(QStringLiteral("items/missing.md"));
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(window->findChild<QFileDialog*>(), nullptr);
    resetDesktopHooks();
}

TEST_F(PdfExportTest, TheDialogStartsOnTheDesktopElseAtHome)
{
    PdfExporter& exporter = openItem()->exporter();
    EXPECT_EQ(exporter.startFolder(), desktop());
    // The folder is looked for at each call and not remembered, so the same exporter falls back to
    // the home folder once Desktop is gone. fs::remove() can delete it because it is empty.
    fs::remove(home_.path() / "Desktop");
    EXPECT_EQ(exporter.startFolder(), qPath(home_.path()));
}

}  // namespace
}  // namespace agendo::ui::test
