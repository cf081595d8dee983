// One PDF export: prints a payload with the preview's own page on the
// preview's profile (no view), a long document in parts side by side that
// are then joined, into a temporary file beside the destination and, once
// that is flushed, renames it over the destination. The destination is never
// left half written, and an old file there never passes for a new one. One
// page works out where the parts lie and which diagrams the document holds,
// for all. The diagrams are drawn on a page of their own while the parts
// render, in document order (those a quick read finds first, from the
// start), and each part gets its own as soon as they are drawn: a part
// without a diagram waits for none. The diagram renderer, most
// of the page's script, loads once: on more pages, its start and first
// drawing (~2 s of CPU each) cost more than they gained side by side. A
// diagram page that drew for an earlier export can be lent to a job, and is
// handed back warm once its drawing is over; so can the pages that printed
// the parts of one, the first of which plans, handed back once all are printed.
#pragma once

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPageLayout>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTemporaryDir;
class QWebEngineProfile;

namespace agendo::ui {

class ExportPage;
class PdfPartPrinter;
class PdfJoin;

class PdfExportJob : public QObject {
    Q_OBJECT

public:
    // `payload` is the preview's payload as the page gets it, printed in
    // `parts` parts; the pages must go before `profile`, so the job does too.
    PdfExportJob(QWebEngineProfile& profile, QJsonObject payload, std::filesystem::path destination,
                 QPageLayout layout, int parts = 1, QObject* parent = nullptr);
    ~PdfExportJob() override;

    const std::filesystem::path& destination() const { return destination_; }
    int parts() const { return parts_; }
    // After a failure in a page's own rendering or drawing: that page's error as it said it.
    const QString& pageError() const { return pageError_; }
    // Reserves the temporary file and starts printing; `finished` follows,
    // also for a folder that can't be written (then on the next turn of the event loop).
    void start();

    // Locale paper (Letter where the locale measures in inches, else A4), 40 pt margins.
    static QPageLayout defaultLayout();
    static constexpr int mostParts = 8;
    // Parts for a text of `length` UTF-16 units: one per 256 Ki units, at
    // most one per processor and `mostParts`. Each part costs a renderer and
    // its start, so short texts print whole.
    static int partsFor(qsizetype length);
    // Whether `text` may hold a diagram: then a page that draws them starts with the export.
    static bool mayHoldDiagrams(const QString& text);
    // Before `start`: a loaded diagram page that drew for an earlier export,
    // used instead of a new one; the job owns it until `drawerReturned`.
    void lendDrawer(ExportPage* drawer);
    // Before `start`: a loaded page that printed a part of an earlier export,
    // to print a part on, the first lent the first part, which plans; the job
    // owns it until `partPageReturned`.
    void lendPartPage(ExportPage* page);

signals:
    // Exactly once. On failure `problem` says what went wrong and no temporary remains.
    void finished(bool ok, const QString& problem);
    // The diagram page, done drawing and whole, warm for another export: the
    // receiver owns it. Without a receiver the page goes.
    void drawerReturned(ExportPage* drawer);
    // Each part's page, emptied, once every part is printed; like `drawerReturned`.
    void partPageReturned(ExportPage* page);

private:
    // The parts' pages but the first, which plans.
    void startOtherParts();
    void planned(const QJsonObject& body);
    // Asks the diagram page to draw `sources` once those asked before are drawn.
    void draw(const QStringList& sources);
    void drawerMessage(const QJsonObject& body);
    // Hands each part still waiting its diagrams once they are all drawn.
    void placeDrawnDiagrams();
    void returnDrawer();
    void partFinished(int part, bool ok, const QString& problem);
    void finish(bool ok, const QString& problem, const QString& pageError = {});

    QJsonObject payload_;
    QString payloadJson_;
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    QPageLayout layout_;
    int parts_;
    QWebEngineProfile& profile_;
    // The printed parts when there are several; the joined file goes to the temporary.
    std::shared_ptr<QTemporaryDir> partFolder_;
    std::vector<PdfPartPrinter*> printers_;
    bool otherPartsStarted_ = false;
    // Per part: printed, or found empty.
    std::vector<bool> partsDone_;
    // Off the UI thread, side by side: each part is read into its place in
    // the joined file as soon as it is printed; each read says what went wrong, if anything.
    std::shared_ptr<PdfJoin> join_;
    QList<QFuture<std::string>> reads_;
    ExportPage* drawer_ = nullptr;
    bool drawerWarm_ = false;
    QList<ExportPage*> lentPages_;
    // What the diagram page was asked to draw, in order, and in how many batches not yet drawn.
    QStringList drawing_;
    int drawingBatches_ = 0;
    bool planned_ = false;
    // Per part still waiting for its diagrams: their sources.
    std::vector<std::optional<QStringList>> waitingDiagrams_;
    // Per source drawn: its picture, null when it drew nothing.
    QHash<QString, QJsonValue> drawn_;
    // Set when the job goes while the joined file is being completed off the UI thread.
    std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
    QString pageError_;
    bool done_ = false;
};

}  // namespace agendo::ui
