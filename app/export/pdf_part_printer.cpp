#include "export/pdf_part_printer.h"

#include "preview/preview_bridge.h"
#include "preview/preview_controller.h"
#include "preview/preview_page.h"

#include <QJsonObject>
#include <QWebChannel>

#include <utility>

namespace agendo::ui {

namespace {

// Puts the part on the page with its diagrams drawn, then waits for every
// image to load or fail and for the fonts, and reports over the channel; a
// failure of the page's renderer is reported too.
const QString renderScript = QStringLiteral(R"((async (p, part, parts) => {
  const post = (body) => window.webkit.messageHandlers.md.postMessage(body);
  try {
    const shown = await MD.showPart(p, part, parts);
    await Promise.all([...document.images].map((img) => img.complete ? null
      : new Promise((done) => { img.addEventListener('load', done); img.addEventListener('error', done); })));
    await document.fonts.ready;
    post({ type: 'exportRendered', empty: !shown });
  } catch (e) {
    post({ type: 'exportFailed', message: String(e) });
  }
})(%1, %2, %3))");

}  // namespace

PdfPartPrinter::PdfPartPrinter(QWebEngineProfile& profile, QString payloadJson, int part, int parts, QString file,
                               QPageLayout layout, QObject* parent)
    : QObject(parent),
      payloadJson_(std::move(payloadJson)),
      part_(part),
      parts_(parts),
      file_(std::move(file)),
      layout_(std::move(layout)),
      page_(new PreviewPage(&profile, this)),
      bridge_(new PreviewBridge(this)),
      channel_(new QWebChannel(this))
{
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_);
    page_->runAsShown();
    page_->setBackgroundColor(PreviewController::pageBackground(QStringLiteral("light")));
    connect(page_, &QWebEnginePage::loadFinished, this, &PdfPartPrinter::pageLoaded);
    connect(bridge_, &PreviewBridge::message, this, &PdfPartPrinter::pageMessage);
    connect(page_, &QWebEnginePage::pdfPrintingFinished, this, &PdfPartPrinter::printingFinished);
}

PdfPartPrinter::~PdfPartPrinter()
{
    delete page_;
}

void PdfPartPrinter::start()
{
    page_->load(PreviewPage::pageUrl);
}

void PdfPartPrinter::pageLoaded(bool ok)
{
    if (done_) return;
    if (!ok) return finish(false, QStringLiteral("the export page didn't load"));
    page_->runJavaScript(renderScript.arg(payloadJson_).arg(part_).arg(parts_));
}

void PdfPartPrinter::pageMessage(const QJsonObject& body)
{
    if (done_) return;
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("exportRendered")) {
        // The first part prints even empty, so that the document has a page.
        if (body.value(QStringLiteral("empty")).toBool() && part_ > 0) return finish(true, {});
        page_->printToPdf(file_, layout_);
    } else if (type == QStringLiteral("exportFailed")) {
        finish(false, QStringLiteral("rendering failed: ") + body.value(QStringLiteral("message")).toString());
    }
}

void PdfPartPrinter::printingFinished(const QString& filePath, bool ok)
{
    if (done_ || filePath != file_) return;
    if (!ok) return finish(false, QStringLiteral("printing failed"));
    printed_ = true;
    finish(true, {});
}

void PdfPartPrinter::finish(bool ok, const QString& problem)
{
    if (done_) return;
    done_ = true;
    emit finished(ok, problem);
}

}  // namespace agendo::ui
