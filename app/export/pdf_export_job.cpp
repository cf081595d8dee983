#include "export/pdf_export_job.h"

#include "preview/preview_bridge.h"
#include "preview/preview_controller.h"
#include "preview/preview_page.h"

#include <atomic_write.h>

#include <QJsonDocument>
#include <QLocale>
#include <QTimer>
#include <QWebChannel>

#include <fcntl.h>

#include <utility>

namespace agendo::ui {

namespace {

// Renders, puts the whole document on the page with its diagrams drawn, then waits for every image to load or fail and for the fonts, and
// reports over the channel; a failure of the page's renderer is reported too.
const QString renderScript = QStringLiteral(R"((async (p) => {
  const post = (body) => window.webkit.messageHandlers.md.postMessage(body);
  try {
    await MD.renderAsync(p);
    await MD.showAll();
    await Promise.all([...document.images].map((img) => img.complete ? null
      : new Promise((done) => { img.addEventListener('load', done); img.addEventListener('error', done); })));
    await document.fonts.ready;
    post({ type: 'exportRendered' });
  } catch (e) {
    post({ type: 'exportFailed', message: String(e) });
  }
})(%1))");

}  // namespace

PdfExportJob::PdfExportJob(QWebEngineProfile& profile, QJsonObject payload, std::filesystem::path destination,
                           QPageLayout layout, QObject* parent)
    : QObject(parent),
      payload_(std::move(payload)),
      destination_(std::move(destination)),
      layout_(std::move(layout)),
      page_(new PreviewPage(&profile, this)),
      bridge_(new PreviewBridge(this)),
      channel_(new QWebChannel(this))
{
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_);
    page_->setBackgroundColor(PreviewController::pageBackground(QStringLiteral("light")));
    connect(page_, &QWebEnginePage::loadFinished, this, &PdfExportJob::pageLoaded);
    connect(bridge_, &PreviewBridge::message, this, &PdfExportJob::pageMessage);
    connect(page_, &QWebEnginePage::pdfPrintingFinished, this, &PdfExportJob::printed);
}

PdfExportJob::~PdfExportJob()
{
    // Gone before it ended (its window closed): nothing half printed stays behind.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    delete page_;
}

QPageLayout PdfExportJob::defaultLayout()
{
    const QPageSize::PageSizeId paper =
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40), QPageLayout::Point);
}

void PdfExportJob::start()
{
    try {
        // Reserved now, so that an unwritable folder fails before any rendering.
        temporary_ = scrivlet::files::writeTemporary(destination_, {});
    } catch (const std::filesystem::filesystem_error& error) {
        QTimer::singleShot(0, this, [this, problem = QString::fromLocal8Bit(error.what())] { finish(false, problem); });
        return;
    }
    page_->load(PreviewPage::pageUrl);
}

void PdfExportJob::pageLoaded(bool ok)
{
    if (done_) return;
    if (!ok) return finish(false, QStringLiteral("the export page didn't load"));
    // A page without a view counts as hidden, and the engine then runs its
    // timers about once a second: the diagram renderer waits on them.
    page_->setVisible(true);
    const QString json = QString::fromUtf8(QJsonDocument(payload_).toJson(QJsonDocument::Compact));
    page_->runJavaScript(renderScript.arg(json));
}

void PdfExportJob::pageMessage(const QJsonObject& body)
{
    if (done_) return;
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("exportRendered"))
        page_->printToPdf(QString::fromStdString(temporary_.string()), layout_);
    else if (type == QStringLiteral("exportFailed"))
        finish(false, QStringLiteral("rendering failed: ") + body.value(QStringLiteral("message")).toString());
}

void PdfExportJob::printed(const QString& filePath, bool ok)
{
    if (done_ || filePath != QString::fromStdString(temporary_.string())) return;
    if (!ok) return finish(false, QStringLiteral("printing failed"));
    // The engine wrote and closed the file; its bytes reach the disk before the name does.
    const scrivlet::files::FileDescriptor file(::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen() || ::fsync(file.get()) != 0)
        return finish(false, QStringLiteral("can't flush ") + filePath);
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0)
        return finish(false, QStringLiteral("can't replace ") + QString::fromStdString(destination_.string()));
    temporary_.clear();
    scrivlet::files::flushFolder(destination_.parent_path());
    finish(true, {});
}

void PdfExportJob::finish(bool ok, const QString& problem)
{
    if (done_) return;
    done_ = true;
    if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
    if (!ok) qWarning("PDF export to %s failed: %s", destination_.c_str(), qUtf8Printable(problem));
    emit finished(ok, problem);
}

}  // namespace agendo::ui
