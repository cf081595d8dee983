// Exports a window's documents as PDF files: asks for the destination in a
// window-modal save dialog, then renders through the preview's page in a job
// of its own. Exports run side by side; each lives until it ends, and only
// then is removed. The page that drew an export's diagrams and those that
// printed its parts are kept warm for a few minutes: a new diagram page's
// start and first drawing cost the next export with diagrams more than a
// second, and each new part page's start about a second of CPU, the first
// one's holding up every part. Main thread only.
#pragma once

#include "export/pdf_export_job.h"
#include "export/spare_pages.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace agendo::ui {

class DefaultsStore;
class PreviewController;
class Workspace;

class PdfExporter : public QObject {
    Q_OBJECT

public:
    static inline const QString lastFolderKey = QStringLiteral("export.lastFolder");
    using Flash = std::function<void(const QString& message, bool isError)>;

    // Jobs are owned here and use the preview's profile: this goes before `preview`.
    PdfExporter(Workspace& workspace, PreviewController& preview, DefaultsStore& defaults, QWidget& window,
                Flash flash);
    ~PdfExporter() override;

    // The given repo-relative document, else the selected one: the save
    // dialog, then the export. Returns once the dialog is shown; a beep when
    // there is no document or its file can't be read.
    void exportPdf(const std::optional<QString>& relPath);
    // Renders `text` of the repo-relative `relPath` to `destination` and reports
    // the outcome through the flash, a failure with its reason (a page that
    // failed to render says its own error in an alert instead), and through
    // `finished`; printed in `parts` parts side by side, by default as many as
    // its length asks for.
    void write(const QString& text, const QString& relPath, const std::filesystem::path& destination,
               std::optional<int> parts = std::nullopt);

    // "<id> <title>.pdf" made file-safe; the title alone without an id.
    static QString proposedFileName(const QString& text, const QString& relPath);
    // The folder of the last export, else the desktop.
    QString startFolder() const;
    int runningExports() const { return running_; }

signals:
    void finished(const QString& destination, bool ok);

private:
    std::optional<QString> documentText(const QString& relPath) const;

    Workspace& workspace_;
    PreviewController& preview_;
    DefaultsStore& defaults_;
    QWidget& window_;
    Flash flash_;
    int running_ = 0;
    // Of exports side by side, one diagram page is kept.
    SparePages spareDrawer_{*this, 1};
    SparePages spareParts_{*this, PdfExportJob::mostParts};
};

}  // namespace agendo::ui
