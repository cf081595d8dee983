/*
 * Turns a note into a PDF. exportPdf() takes the text and asks for a destination, and write()
 * builds the page's payload and hands it to a PdfExportJob on the preview's profile. The dialog
 * and the job both answer through signals, so control returns to the event loop in between. Pages
 * a job hands back are kept and lent to later jobs, which spares them a fresh load.
 */
#include "export/pdf_exporter.h"

#include "agendo_core_wrappers.h"
#include "export/file_safe.h"
#include "model/app_settings.h"
#include "export/export_page.h"
#include "export/pdf_export_job.h"
#include "model/defaults_store.h"
#include "model/dialogs.h"
#include "model/disk_file.h"
#include "model/document.h"
#include "model/workspace.h"
#include "preview/image_scheme_handler.h"
#include "preview/preview_controller.h"
#include "kit/desktop_hooks.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace agendo::ui {
namespace {

// The job's account of a failure ("can't write …: No space left on device") as the alert's sentence.
QString asSentence(const QString& problem)
{
    // front() needs a character, so an empty problem leaves here.
    if (problem.isEmpty()) return problem;
    return problem.front().toUpper() + problem.mid(1) + (problem.endsWith(u'.') ? QString() : QStringLiteral("."));
}

}  // namespace

PdfExporter::PdfExporter(Workspace& workspace, PreviewController& preview, DefaultsStore& defaults, QWidget& window,
                         Flash flash)
    : workspace_(workspace), preview_(preview), defaults_(defaults), window_(window), flash_(std::move(flash))
{
}

PdfExporter::~PdfExporter()
{
    // The jobs' pages must go while the preview's profile is still there.
    for (PdfExportJob* job : findChildren<PdfExportJob*>(Qt::FindDirectChildrenOnly)) delete job;
}

QString PdfExporter::proposedFileName(const QString& text, const QString& relPath)
{
    const FrontMatterInfo info = parseFrontMatter(text);
    const QString title = Document::title(text, relPath);
    // An id "12" and a title "a/b" give "12 a-b.pdf". The suffix is added after fileSafe(), so its
    // cut to 120 characters can't remove it.
    const QString name = info.id ? *info.id + u' ' + title : title;
    return fileSafe(name) + QStringLiteral(".pdf");
}

QString PdfExporter::startFolder() const
{
    // The remembered folder counts only while it still exists.
    if (const std::optional<QString> folder = defaults_.stringValue(lastFolderKey); folder && QFileInfo(*folder).isDir())
        return *folder;
    // A home without a desktop folder (common on Linux) would leave the dialog in the working folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

std::optional<QString> PdfExporter::documentText(const QString& relPath) const
{
    // An open document exports as it stands in the editor, unsaved changes included.
    if (const Document* open = workspace_.documentFor(relPath)) return open->text();
    std::optional<DiskText> disk = readDiskText(workspace_.absolutePath(relPath));
    if (!disk) return std::nullopt;
    // The text is a member of `disk`, so without the move it would be copied on return.
    return std::move(disk->text);
}

void PdfExporter::exportPdf(const std::optional<QString>& relPath)
{
    const Document* selected = workspace_.selected();
    // A given path wins over the selected document. With neither, or with a file that can't be
    // read, `text` stays empty and the call ends in a beep.
    const std::optional<QString> path = relPath ? relPath : selected ? std::optional(selected->path()) : std::nullopt;
    const std::optional<QString> text = path ? documentText(*path) : std::nullopt;
    if (!text) {
        desktopHooks().beep();
        return;
    }
    const FrontMatterInfo info = parseFrontMatter(*text);
    auto* dialog = new QFileDialog(&window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setWindowTitle(QStringLiteral("Export %1 as a PDF.").arg(info.id ? *info.id : Document::title(*text, *path)));
    dialog->setDirectory(startFolder());
    dialog->selectFile(proposedFileName(*text, *path));
    // The text is copied when the dialog opens, so edits made while it is up don't reach the PDF.
    connect(dialog, &QFileDialog::fileSelected, this, [this, text = *text, path = *path](const QString& file) {
        if (file.isEmpty()) return;
        // Remembered once a file is chosen, whether or not the export then succeeds.
        defaults_.setString(lastFolderKey, QFileInfo(file).absolutePath());
        write(text, path, std::filesystem::path(file.toStdString()));
    });
    dialog->open();
}

void PdfExporter::write(const QString& text, const QString& relPath, const std::filesystem::path& destination,
                        std::optional<int> parts)
{
    const std::filesystem::path root(workspace_.rootPath().toStdString());
    const QString folder = QFileInfo(QString::fromStdString((root / relPath.toStdString()).string())).absolutePath();
    const QString noteFolder = QFileInfo(relPath).path();
    QJsonObject payload = preview_.payload(PreviewController::pageText(text), std::nullopt);
    payload.insert(QStringLiteral("docDir"), QUrl::fromLocalFile(folder + u'/').toString());
    // QFileInfo gives "." as the folder of a note at the root; the page gets an empty string
    // instead.
    payload.insert(QStringLiteral("noteFolder"), noteFolder == u"." ? QString() : noteFolder);
    // Replaces any theme in the preview's payload. The job draws its diagrams by this value too,
    // and the export page's background is light to match.
    payload.insert(QStringLiteral("theme"), QStringLiteral("light"));
    payload.insert(QStringLiteral("showFrontMatter"), true);
    payload.insert(QStringLiteral("copyButtons"), false);
    payload.insert(QStringLiteral("openFrontMatter"), true);
    // The preview and the export share the profile's image handler, and one window one repo.
    preview_.images().setNotesFolder(root);
    preview_.images().setRemoteImagesAllowed(workspace_.settings().loadRemoteImages());

    // Without an explicit count the text's length decides: 600,000 units make 3 parts of up to
    // 262,144 each, if there are at least 3 processors.
    auto* job = new PdfExportJob(preview_.profile(), payload, destination, PdfExportJob::defaultLayout(),
                                 parts.value_or(PdfExportJob::partsFor(text.size())), this);
    // Without a possible diagram the spare page stays here for another export. When there is no
    // spare, the job makes its own.
    if (PdfExportJob::mayHoldDiagrams(text))
        if (ExportPage* drawer = spareDrawer_.take()) job->lendDrawer(drawer);
    // At most one page per part is lent, since the job would have no use for more. The first one
    // lent also plans.
    for (int part = 0; part < job->parts(); ++part)
        if (ExportPage* page = spareParts_.take()) job->lendPartPage(page);
    // Connected before start(), because the job discards a page whose return signal has no
    // receiver. Pages not yet handed back when a job fails go with it.
    connect(job, &PdfExportJob::drawerReturned, this, [this](ExportPage* drawer) { spareDrawer_.keep(drawer); });
    connect(job, &PdfExportJob::partPageReturned, this, [this](ExportPage* page) { spareParts_.keep(page); });
    ++running_;
    connect(job, &PdfExportJob::finished, this, [this, job](bool ok, const QString& problem) {
        // The job emits finished exactly once, which keeps this count balanced. It drops before
        // the alert, so the job no longer counts as running while that is up.
        --running_;
        const QString file = QString::fromStdString(job->destination().string());
        if (ok)
            flash_(QStringLiteral("Exported %1.").arg(QFileInfo(file).fileName()), false);
        else if (!job->pageError().isEmpty())
            // The page's own words say what in the document it could not render.
            workspace_.dialogs().runAlert({job->pageError(), {}, {QStringLiteral("OK")}, std::nullopt});
        else
            workspace_.dialogs().runAlert(
                {QStringLiteral("Couldn't export the PDF."), asSentence(problem), {QStringLiteral("OK")}, std::nullopt});
        // The job is still inside its own signal here, so deleting it at once would pull it from
        // under its caller.
        job->deleteLater();
        emit finished(file, ok);
    });
    // Last, because pages must be lent before the start and the signals need their receivers by
    // then.
    job->start();
}

}  // namespace agendo::ui
