#include "export/pdf_export_job.h"

#include "export/diagram_fences.h"
#include "export/export_page.h"
#include "export/pdf_join.h"
#include "export/pdf_part_printer.h"

#include <atomic_write.h>

#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace agendo::ui {

namespace {

namespace fs = std::filesystem;

// A problem, or none.
using Outcome = std::optional<QString>;

// JSON text for a script's argument.
QString compactJson(const QJsonDocument& json)
{
    return QString::fromUtf8(json.toJson(QJsonDocument::Compact));
}

// Off the UI thread: reads printed part `file` into its place in `join`; returns what went wrong, or nothing.
std::string readPart(PdfJoin& join, int part, const fs::path& file)
{
    try {
        join.add(part, file);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Off the UI thread, once every part is read (`reads`): completes the joined
// file in `temporary` (or takes the one part printed there), flushes it and
// renames it over `destination`, unless the job went meanwhile. No temporary
// remains unless it became the destination.
Outcome complete(PdfJoin* join, const QList<QFuture<std::string>>& reads, const fs::path& temporary,
                 const fs::path& destination, const std::atomic<bool>& abandoned)
{
    const auto fail = [&](const QString& problem) -> Outcome {
        ::unlink(temporary.c_str());
        return problem;
    };
    std::string problem;
    for (const QFuture<std::string>& read : reads)
        if (problem.empty()) problem = read.result();
    try {
        if (join && problem.empty()) join->write(temporary);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!problem.empty()) return fail(QStringLiteral("can't join the printed parts: ") + QString::fromStdString(problem));
    // The engine wrote and closed the file; its bytes reach the disk before the name does.
    const scrivlet::files::FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen() || ::fsync(file.get()) != 0)
        return fail(QStringLiteral("can't flush ") + QString::fromStdString(temporary.string()));
    if (abandoned) return fail(QStringLiteral("abandoned"));
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        return fail(QStringLiteral("can't replace ") + QString::fromStdString(destination.string()));
    scrivlet::files::flushFolder(destination.parent_path());
    return std::nullopt;
}

}  // namespace

PdfExportJob::PdfExportJob(QWebEngineProfile& profile, QJsonObject payload, std::filesystem::path destination,
                           QPageLayout layout, int parts, QObject* parent)
    : QObject(parent),
      payload_(std::move(payload)),
      destination_(std::move(destination)),
      layout_(std::move(layout)),
      parts_(std::max(1, parts)),
      profile_(profile)
{
}

PdfExportJob::~PdfExportJob()
{
    // Gone before it ended (its window closed): nothing half printed stays behind.
    *abandoned_ = true;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    for (PdfPartPrinter* printer : printers_) delete printer;
    delete drawer_;
    qDeleteAll(lentPages_);
}

QPageLayout PdfExportJob::defaultLayout()
{
    const QPageSize::PageSizeId paper =
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40), QPageLayout::Point);
}

int PdfExportJob::partsFor(qsizetype length)
{
    constexpr qsizetype partLength = 256 * 1024;
    const int most = std::clamp(QThread::idealThreadCount(), 1, mostParts);
    return int(std::clamp<qsizetype>((length + partLength - 1) / partLength, 1, most));
}

bool PdfExportJob::mayHoldDiagrams(const QString& text)
{
    // Fences of any indent, in lists and quotes too; the plan finds the diagrams themselves.
    static const QRegularExpression fence(QStringLiteral("(```|~~~)[ \\t]*mermaid[ \\t]*$"),
                                          QRegularExpression::MultilineOption);
    return text.contains(fence);
}

void PdfExportJob::start()
{
    try {
        // Reserved now, so that an unwritable folder fails before any rendering.
        temporary_ = scrivlet::files::writeTemporary(destination_, {});
    } catch (const std::filesystem::filesystem_error& error) {
        const QString problem = QStringLiteral("can't write \u201C%1\u201D: %2")
                                    .arg(QString::fromStdString(destination_.string()),
                                         QString::fromLocal8Bit(error.code().message()));
        QTimer::singleShot(0, this, [this, problem] { finish(false, problem); });
        return;
    }
    if (parts_ > 1) {
        join_ = std::make_shared<PdfJoin>(parts_);
        partFolder_ = std::make_shared<QTemporaryDir>();
        if (!partFolder_->isValid()) {
            QTimer::singleShot(0, this, [this] { finish(false, QStringLiteral("can't make a folder for the parts")); });
            return;
        }
    }
    payloadJson_ = compactJson(QJsonDocument(payload_));
    for (int part = 0; part < parts_; ++part) {
        const QString file = parts_ == 1 ? QString::fromStdString(temporary_.string())
                                         : partFolder_->filePath(QStringLiteral("%1.pdf").arg(part));
        auto* printer = new PdfPartPrinter(profile_, payloadJson_, part, file, layout_,
                                           lentPages_.isEmpty() ? nullptr : lentPages_.takeFirst(), this);
        connect(printer, &PdfPartPrinter::finished, this,
                [this, part](bool ok, const QString& problem) { partFinished(part, ok, problem); });
        printers_.push_back(printer);
    }
    partsDone_.assign(parts_, false);
    // The diagrams take longest: their page starts first, and their renderer loads while the plan is made.
    if (mayHoldDiagrams(payload_.value(QStringLiteral("text")).toString())) {
        if (!drawer_) drawer_ = new ExportPage(profile_, this, PreviewPage::drawingPageUrl);
        connect(drawer_, &ExportPage::failed, this,
                [this](const QString& problem) {
                    // Once all are drawn, its renderer is no longer needed.
                    if (drawer_) finish(false, QStringLiteral("the diagram page ") + problem);
                });
        connect(drawer_, &ExportPage::message, this, &PdfExportJob::drawerMessage);
        if (!drawerWarm_) drawer_->start();
        // The plan finds every diagram only after its parse (~0.6 s for 1 MB): those at the top level draw meanwhile.
        if (const QStringList early = topLevelDiagramSources(payload_.value(QStringLiteral("text")).toString()); !early.isEmpty())
            draw(early);
    }
    // The planning page and the diagram page load first, on their own: with
    // all pages loading at once, the diagram renderer's bundle loaded a second
    // later, and the diagrams waited for it. The other parts load during the
    // drawing, and need their diagrams only once they are shown.
    // A warm diagram page is loaded: the planning page loads first on its own,
    // unless it is warm too.
    ExportPage& planner = printers_.front()->page();
    const bool plannerWarm = planner.loaded();
    printers_.front()->start();
    if (drawer_ && !(drawerWarm_ && plannerWarm))
        connect(drawerWarm_ ? &planner.page() : &drawer_->page(), &QWebEnginePage::loadFinished, this,
                &PdfExportJob::startOtherParts);
    else
        startOtherParts();
    connect(&planner, &ExportPage::message, this, &PdfExportJob::planned);
    const QString warm = drawerWarm_ ? QStringLiteral("true") : QStringLiteral("false");
    const QString startedAt = QString::number(QDateTime::currentMSecsSinceEpoch());
    planner.run(ExportPage::callScript(QStringLiteral("exportPlan"), {payloadJson_, QString::number(parts_), warm, startedAt},
                                       QStringLiteral("exportPlanned")));
}

void PdfExportJob::planned(const QJsonObject& body)
{
    if (done_ || body.value(QStringLiteral("type")) != QStringLiteral("exportPlanned")) return;
    const QJsonObject plan = body.value(QStringLiteral("result")).toObject();
    const QString planJson = compactJson(QJsonDocument(plan));
    for (PdfPartPrinter* printer : printers_) printer->show(planJson);
    // Each source once, in document order, so that the first parts get theirs first.
    QStringList sources;
    for (const QJsonValue& part : plan.value(QStringLiteral("diagrams")).toArray()) {
        QStringList mine;
        for (const QJsonValue& source : part.toArray()) mine.append(source.toString());
        for (const QString& source : mine)
            if (!sources.contains(source)) sources.append(source);
        waitingDiagrams_.push_back(std::move(mine));
    }
    // Found only by the plan (no page started for them): shown as written.
    if (!drawer_)
        for (const QString& source : sources) drawn_.insert(source, QJsonValue::Null);
    planned_ = true;
    placeDrawnDiagrams();
    if (!drawer_) return;
    QStringList missed;
    for (const QString& source : sources)
        if (!drawing_.contains(source)) missed.append(source);
    if (!missed.isEmpty()) draw(missed);
    if (sources.isEmpty()) startOtherParts();
    if (drawingBatches_ == 0) returnDrawer();
}

void PdfExportJob::draw(const QStringList& sources)
{
    drawing_ += sources;
    ++drawingBatches_;
    const QString dark = payload_.value(QStringLiteral("theme")) == QStringLiteral("dark") ? QStringLiteral("true")
                                                                                           : QStringLiteral("false");
    drawer_->run(ExportPage::callScript(QStringLiteral("drawEach"), {dark, compactJson(QJsonDocument(QJsonArray::fromStringList(sources)))},
                                        QStringLiteral("diagramsDrawn")));
}

void PdfExportJob::startOtherParts()
{
    if (std::exchange(otherPartsStarted_, true)) return;
    for (size_t part = 1; part < printers_.size(); ++part) printers_[part]->start();
}

void PdfExportJob::drawerMessage(const QJsonObject& body)
{
    if (done_) return;
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("exportFailed")) {
        const QString error = body.value(QStringLiteral("message")).toString();
        return finish(false, QStringLiteral("drawing the diagrams failed: ") + error, error);
    }
    if (type == QStringLiteral("diagramDrawn")) {
        drawn_.insert(body.value(QStringLiteral("source")).toString(), body.value(QStringLiteral("picture")));
        placeDrawnDiagrams();
    } else if (type == QStringLiteral("diagramsDrawn")) {
        if (--drawingBatches_ == 0 && planned_) returnDrawer();
    }
}

void PdfExportJob::lendDrawer(ExportPage* drawer)
{
    drawer->setParent(this);
    drawer_ = drawer;
    drawerWarm_ = true;
}

void PdfExportJob::lendPartPage(ExportPage* page)
{
    page->setParent(this);
    lentPages_.append(page);
}

void PdfExportJob::returnDrawer()
{
    ExportPage* drawer = std::exchange(drawer_, nullptr);
    disconnect(drawer, nullptr, this, nullptr);
    disconnect(&drawer->page(), nullptr, this, nullptr);
    drawer->setParent(nullptr);
    if (isSignalConnected(QMetaMethod::fromSignal(&PdfExportJob::drawerReturned)))
        emit drawerReturned(drawer);
    else
        drawer->deleteLater();
}

void PdfExportJob::placeDrawnDiagrams()
{
    for (size_t part = 0; part < waitingDiagrams_.size(); ++part) {
        const std::optional<QStringList>& sources = waitingDiagrams_[part];
        if (!sources || !std::all_of(sources->begin(), sources->end(), [this](const QString& s) { return drawn_.contains(s); }))
            continue;
        QJsonArray pictures;
        for (const QString& source : *sources) {
            const QJsonValue picture = drawn_.value(source);
            if (!picture.isNull()) pictures.append(QJsonArray{source, picture});
        }
        waitingDiagrams_[part].reset();
        printers_[part]->placeDiagrams(compactJson(QJsonDocument(pictures)));
    }
}

void PdfExportJob::partFinished(int part, bool ok, const QString& problem)
{
    if (done_) return;
    if (!ok) return finish(false, problem, printers_[part]->pageError());
    partsDone_[part] = true;
    const PdfPartPrinter* printer = printers_[part];
    if (join_ && printer->printed()) {
        reads_.append(QtFuture::makeReadyFuture().then(
            QtFuture::Launch::Async, [join = join_, part, file = fs::path(printer->file().toStdString()), keptUntilRead = partFolder_] {
                return readPart(*join, part, file);
            }));
    }
    if (std::find(partsDone_.begin(), partsDone_.end(), false) != partsDone_.end()) return;
    for (PdfPartPrinter* printer : std::exchange(printers_, {})) {
        if (ExportPage* page = printer->takePage()) {
            if (isSignalConnected(QMetaMethod::fromSignal(&PdfExportJob::partPageReturned)))
                emit partPageReturned(page);
            else
                page->deleteLater();
        }
        printer->deleteLater();
    }
    // From here the temporary is the worker's to rename or remove.
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        const Outcome problem = watcher->result();
        finish(!problem, problem.value_or(QString()));
    });
    watcher->setFuture(QtFuture::whenAll(reads_.begin(), reads_.end())
                           .then(QtFuture::Launch::Async, [join = join_, temporary = std::exchange(temporary_, {}),
                                                           destination = destination_, abandoned = abandoned_](
                                                              const QList<QFuture<std::string>>& reads) {
                               return complete(join.get(), reads, temporary, destination, *abandoned);
                           }));
}

void PdfExportJob::finish(bool ok, const QString& problem, const QString& pageError)
{
    if (done_) return;
    done_ = true;
    pageError_ = pageError;
    if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
    if (!ok) qWarning("PDF export to %s failed: %s", destination_.c_str(), qUtf8Printable(problem));
    emit finished(ok, problem);
}

}  // namespace agendo::ui
