// One PDF export: renders a payload with the preview's own page on the
// preview's profile (no view), waits for its diagrams and images, prints it to
// a temporary file beside the destination and, once that is flushed, renames
// it over the destination. The destination is never left half written, and an
// old file there never passes for a new one.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPageLayout>

#include <filesystem>

class QWebChannel;
class QWebEngineProfile;

namespace agendo::ui {

class PreviewBridge;
class PreviewPage;

class PdfExportJob : public QObject {
    Q_OBJECT

public:
    // `payload` is the preview's payload as the page gets it; the page must
    // go before `profile`, so the job does too.
    PdfExportJob(QWebEngineProfile& profile, QJsonObject payload, std::filesystem::path destination,
                 QPageLayout layout, QObject* parent = nullptr);
    ~PdfExportJob() override;

    const std::filesystem::path& destination() const { return destination_; }
    // Reserves the temporary file and loads the page; `finished` follows,
    // also for a folder that can't be written (then on the next turn of the event loop).
    void start();

    // Locale paper (Letter where the locale measures in inches, else A4), 40 pt margins.
    static QPageLayout defaultLayout();

signals:
    // Exactly once. On failure `problem` says what went wrong and no temporary remains.
    void finished(bool ok, const QString& problem);

private:
    void pageLoaded(bool ok);
    void pageMessage(const QJsonObject& body);
    void printed(const QString& filePath, bool ok);
    void finish(bool ok, const QString& problem);

    QJsonObject payload_;
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    QPageLayout layout_;
    PreviewPage* page_;
    PreviewBridge* bridge_;
    QWebChannel* channel_;
    bool done_ = false;
};

}  // namespace agendo::ui
