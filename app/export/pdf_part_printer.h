// Prints one part of an export's document: renders it on a view-less export
// page of its own once told where the part lies, puts its diagrams in once
// they are drawn (elsewhere, once for all parts), waits for its images and
// fonts, and prints it to a file. Parts print side by side, each in a renderer of its own.
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>

#include <optional>

class QJsonObject;
class QWebEngineProfile;

namespace agendo::ui {

class ExportPage;

class PdfPartPrinter : public QObject {
    Q_OBJECT

public:
    // `payloadJson` is the preview's payload as JSON text; the page must go
    // before `profile`, so the printer does too. It prints on `page` when
    // given, a loaded page an earlier export is done with, else on a new one.
    PdfPartPrinter(QWebEngineProfile& profile, QString payloadJson, int part, QString file, QPageLayout layout,
                   ExportPage* page, QObject* parent);

    // Starts loading the page, unless it is loaded.
    void start();
    // The document's print plan, as the page's `exportPlan` gives it (JSON
    // text): shows the part once the page is loaded.
    void show(const QString& planJson);
    // The part's drawn diagrams as [source, picture] pairs (JSON text), the
    // pictures as the drawing page posts them; the part prints once it has them.
    void placeDiagrams(const QString& drawnJson);
    const QString& file() const { return file_; }
    // The page it prints on, free for other scripts before `show`.
    ExportPage& page() { return *page_; }
    // False for a later part that held nothing and so was not printed.
    bool printed() const { return printed_; }
    // The page's own error, when rendering failed in it.
    const QString& pageError() const { return pageError_; }
    // Once it printed or found its part empty: its page, emptied, for another
    // export; the caller owns it. Null before, and after a failure, when the
    // page may be in any state.
    ExportPage* takePage();

signals:
    // Exactly once.
    void finished(bool ok, const QString& problem);

private:
    void pageMessage(const QJsonObject& body);
    void placeWhenReady();
    void printingFinished(const QString& filePath, bool ok);
    void finish(bool ok, const QString& problem);

    QString payloadJson_;
    int part_;
    QString file_;
    QPageLayout layout_;
    ExportPage* page_;
    bool shown_ = false;
    std::optional<QString> drawnJson_;
    bool printed_ = false;
    QString pageError_;
    bool succeeded_ = false;
    bool done_ = false;
};

}  // namespace agendo::ui
