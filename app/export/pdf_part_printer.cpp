/*
 * Runs one page through a chain of scripts and replies: `show` sends the part, `exportShown`
 * answers it, the diagrams go in, `exportRendered` starts the printing, and the printed file ends
 * the run. The shown part and the drawn diagrams may come in either order; the later one sets off
 * the placing. Both good and bad ends pass through `finish`, which lets only the first one out.
 */
#include "export/pdf_part_printer.h"

#include "export/export_page.h"
#include "preview/preview_page.h"

#include <QJsonObject>

#include <utility>

namespace agendo::ui {

PdfPartPrinter::PdfPartPrinter(QWebEngineProfile& profile, QString payloadJson, int part, QString file,
                               QPageLayout layout, ExportPage* page, QObject* parent)
    : QObject(parent),
      payloadJson_(std::move(payloadJson)),
      part_(part),
      file_(std::move(file)),
      layout_(std::move(layout)),
      page_(page ? page : new ExportPage(profile, this))
{
    // A page handed in may still have another parent; from here on it goes with the printer, until
    // `takePage` lets it go.
    page_->setParent(this);
    connect(page_, &ExportPage::failed, this, [this](const QString& problem) {
        finish(false, QStringLiteral("the page of part %1 ").arg(part_ + 1) + problem);
    });
    connect(page_, &ExportPage::message, this, &PdfPartPrinter::pageMessage);
    connect(&page_->page(), &QWebEnginePage::pdfPrintingFinished, this, &PdfPartPrinter::printingFinished);
}

void PdfPartPrinter::start()
{
    page_->start();
}

void PdfPartPrinter::show(const QString& planJson)
{
    page_->run(ExportPage::callScript(QStringLiteral("showPart"), {payloadJson_, planJson, QString::number(part_)},
                                      QStringLiteral("exportShown")));
}

ExportPage* PdfPartPrinter::takePage()
{
    if (!succeeded_ || !page_) return nullptr;
    // `page_` is null from here on, so `page()` must not be called again, and a second `takePage`
    // returns null.
    ExportPage* page = std::exchange(page_, nullptr);
    // The page may go on to another export, whose failures, messages and printed files must not
    // reach this printer.
    disconnect(page, nullptr, this, nullptr);
    disconnect(&page->page(), nullptr, this, nullptr);
    page->setParent(nullptr);
    // The part's text and elements would stay in its renderer's memory.
    page->run(QStringLiteral("MD.clearPart()"));
    return page;
}

void PdfPartPrinter::placeDiagrams(const QString& drawnJson)
{
    drawnJson_ = drawnJson;
    placeWhenReady();
}

void PdfPartPrinter::placeWhenReady()
{
    // Called from both sides, and goes on only when the second has come. After the end `page_` may
    // have been taken, so `done_` is tested first.
    if (done_ || !shown_ || !drawnJson_) return;
    page_->run(ExportPage::callScript(QStringLiteral("placeDiagrams"), {*drawnJson_}, QStringLiteral("exportRendered")));
}

void PdfPartPrinter::pageMessage(const QJsonObject& body)
{
    if (done_) return;
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("exportShown")) {
        // The first part prints even empty, so that the document has a page.
        if (!body.value(QStringLiteral("result")).toBool() && part_ > 0) return finish(true, {});
        shown_ = true;
        placeWhenReady();
    } else if (type == QStringLiteral("exportRendered")) {
        page_->page().printToPdf(file_, layout_);
    } else if (type == QStringLiteral("exportFailed")) {
        pageError_ = body.value(QStringLiteral("message")).toString();
        finish(false, QStringLiteral("rendering failed: ") + pageError_);
    }
}

void PdfPartPrinter::printingFinished(const QString& filePath, bool ok)
{
    if (done_ || filePath != file_) return;
    if (!ok) return finish(false, QStringLiteral("printing failed"));
    // Set before `finish`, so that a receiver of `finished` already reads the right `printed()`.
    printed_ = true;
    finish(true, {});
}

void PdfPartPrinter::finish(bool ok, const QString& problem)
{
    if (done_) return;
    // Both flags are set before the signal, so a receiver can call `takePage` at once, and a later
    // failure of the page is ignored.
    done_ = true;
    succeeded_ = ok;
    emit finished(ok, problem);
}

}  // namespace agendo::ui
