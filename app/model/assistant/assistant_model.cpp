/*
 * Keeps the state of one assistant session and passes requests on to the core. A typed message or
 * quick action adds its transcript row and then goes through start, which saves the documents,
 * tells the core the selected path and remembers the call for runAgain. Results come back through
 * handle, which turns each event into a row or a setter call, and the setters emit their signal
 * only when the value differs. Applying a review gets its result directly and leaves the reloading
 * of open documents to a queued call. core_ stays null when setup fails.
 */
#include "model/assistant/assistant_model.h"

#include "agendo_core_wrappers.h"
#include "bridge/agendo_error.h"
#include "bridge/main_thread.h"
#include "model/app_settings.h"
#include "model/assistant/apply_summary.h"
#include "model/blank_trim.h"
#include "model/disk_file.h"
#include "model/document.h"
#include "model/workspace.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>


namespace agendo::ui {
namespace {

// Inherits the call operator of each lambda given to it, so std::visit picks the handler by the
// type of the event. An event type that no handler accepts fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

AssistantModel::AssistantModel(Workspace& workspace, std::function<void()> beep, std::function<void()> showPane)
    : workspace_(workspace), beep_(std::move(beep)), showPane_(std::move(showPane))
{
    const AiSettings settings = loadAiSettings();
    unchosenLabel_ = unchosenLabel(settings);
    webAccess_ = settings.webAccess;
    refreshKeyStatus();
    // Either kind of exception leaves core_ null and its text in setupError_, which start later
    // shows as an error row.
    try {
        core_ = &workspace.assistantHandle().assistant();
    } catch (const AgendoError& error) {
        setupError_ = error.msg();
    } catch (const std::exception& error) {
        setupError_ = QString::fromUtf8(error.what());
    }
    connect(&workspace.assistantHandle(), &AssistantHandle::eventArrived, this, &AssistantModel::handle);
    connect(&workspace.settings(), &AppSettings::aiSettingsChanged, this, &AssistantModel::settingsChanged);
}

AssistantModel::~AssistantModel() = default;

QString AssistantModel::unchosenLabel(const AiSettings& settings)
{
    // Lower case is used for the comparison only: "AUTO" gives the Auto label, while "My-Model" is
    // returned with its capitals.
    const QString model = trimmedOfBlanks(settings.model);
    if (!model.isEmpty() && model.toLower() != u"auto") return model;
    return QStringLiteral("Auto \u00B7 chosen when you send");
}

bool AssistantModel::hasKey() const
{
    // The variable counts as soon as it is set, even to an empty value.
    return keyStatus_.present || qEnvironmentVariableIsSet("AGENDO_SCOUTRY_AI_MOCK");
}

void AssistantModel::setKeyStatus(const KeyStatus& status)
{
    if (status == keyStatus_) return;
    keyStatus_ = status;
    emit keyStatusChanged();
}

// The key may live in the desktop's key store, which answers over D-Bus: the
// window never waits for it.
void AssistantModel::refreshKeyStatus()
{
    // The worker holds a QPointer instead of this, because the model may be destroyed before the
    // key store answers. Until the answer is posted back, keyStatus_ keeps its earlier value and
    // hasKey goes by that.
    QThreadPool::globalInstance()->start([self = QPointer<AssistantModel>(this)] {
        KeyStatus status = apiKeyStatus();
        postToMainThread(self, [status = std::move(status)](AssistantModel& assistant) {
            assistant.setKeyStatus(status);
        });
    });
}

void AssistantModel::setShowReview(bool show)
{
    if (show == showReview_) return;
    showReview_ = show;
    emit showReviewChanged(show);
}

void AssistantModel::setDraft(const QString& draft)
{
    if (draft == draft_) return;
    draft_ = draft;
    emit draftChanged(draft);
}

void AssistantModel::setRunning(bool running)
{
    if (running == isRunning_) return;
    isRunning_ = running;
    emit isRunningChanged(running);
}

void AssistantModel::setHeader(const std::optional<ModelHeader>& header, const QString& unchosen)
{
    // Both values feed headerLabel, so one signal covers them. The unchosen label is stored even
    // while a header hides it, ready for when the header is cleared.
    if (header == header_ && unchosen == unchosenLabel_) return;
    header_ = header;
    unchosenLabel_ = unchosen;
    emit headerChanged();
}

void AssistantModel::setCost(double cost)
{
    if (cost == cost_) return;
    cost_ = cost;
    emit costChanged(cost);
}

void AssistantModel::setWebAccess(bool on)
{
    if (on == webAccess_) return;
    webAccess_ = on;
    emit webAccessChanged(on);
}

void AssistantModel::setReview(const std::optional<Review>& review)
{
    if (review == review_) return;
    review_ = review;
    emit reviewChanged();
}

void AssistantModel::appendEntry(AssistantEntry::Kind kind, const QString& text)
{
    AssistantEntry entry;
    entry.kind = kind;
    entry.text = text;
    transcript_.append(std::move(entry));
}

void AssistantModel::handle(const AssistantEvent& event)
{
    using Kind = AssistantEntry::Kind;
    std::visit(Overloaded{
                   [&](const AssistantEvent::Started&) { setRunning(true); },
                   [&](const AssistantEvent::ModelSelected& selected) { setHeader(selected.header, unchosenLabel_); },
                   [&](const AssistantEvent::ModelCleared& cleared) { setHeader(std::nullopt, cleared.label); },
                   [&](const AssistantEvent::Notice& notice) { appendEntry(Kind::notice, notice.text); },
                   [&](const AssistantEvent::TextDelta& delta) {
                       // A delta extends the last row only if that row is a reply. "Hel", "lo", a
                       // tool activity and "Done" therefore give three rows: "Hello", the tool's
                       // summary and "Done".
                       const AssistantEntry* last = transcript_.last();
                       if (last && last->kind == Kind::assistant) transcript_.appendToLast(delta.text);
                       else appendEntry(Kind::assistant, delta.text);
                   },
                   [&](const AssistantEvent::ToolActivity& tool) { appendEntry(Kind::tool, tool.summary); },
                   [&](const AssistantEvent::Questions& asked) {
                       AssistantEntry entry;
                       entry.kind = Kind::questions;
                       entry.questions = asked.questions;
                       entry.requestID = asked.requestId;
                       transcript_.append(std::move(entry));
                   },
                   [&](const AssistantEvent::Cost& cost) { setCost(cost.totalUsd); },
                   [&](const AssistantEvent::ReviewReady& ready) {
                       // The review is set before the sheet is shown, so whoever reacts to
                       // showReviewChanged already finds it.
                       setReview(ready.review);
                       setShowReview(true);
                   },
                   [&](const AssistantEvent::Error& failed) {
                       AssistantEntry entry;
                       entry.kind = Kind::error;
                       entry.text = failed.error.message;
                       entry.error = failed.error;
                       transcript_.append(std::move(entry));
                       // These two errors say that the key itself is the problem, so the stored
                       // status may be out of date and is read again.
                       if (failed.error.kind == AiErrorKind::keyRejected || failed.error.kind == AiErrorKind::noKey)
                           refreshKeyStatus();
                   },
                   [&](const AssistantEvent::Finished&) { setRunning(false); },
               },
               event.value);
}

void AssistantModel::start(std::function<void()> call)
{
    // Returning here also keeps lastAction_ empty and isRunning_ false, since no core is there to
    // send a Finished event.
    if (!core_) {
        appendEntry(AssistantEntry::Kind::error, setupError_.value_or(QStringLiteral("The assistant couldn't start.")));
        return;
    }
    // A document that fails to save does not hold the request back.
    workspace_.saveAll();
    const Document* selected = workspace_.selected();
    // The context is set before the call because the request itself carries no path of the open
    // document. With nothing selected it is cleared, so the path of an earlier request does not
    // linger.
    core_->setContext(selected ? std::optional(selected->path()) : std::nullopt);
    lastAction_ = call;
    // Set before the call, so that a Finished event handled during or after it has the last word.
    setRunning(true);
    call();
}

void AssistantModel::send()
{
    if (isRunning_) return;
    // A draft of nothing but white space is not sent and stays in the composer.
    const QString text = draft_.trimmed();
    if (text.isEmpty()) return;
    setDraft(QString());
    appendEntry(AssistantEntry::Kind::user, text);
    // core_ may be null when it is captured; start then returns without making the call. The text
    // is captured by value, so Run Again sends the same message whatever the draft holds by then.
    start([core = core_, text] { core->send(text); });
}

void AssistantModel::run(QuickAction action)
{
    if (showPane_) showPane_();
    AssistantProtocol* core = core_;
    if (action == QuickAction::expand) {
        QString instruction = loadAiSettings().expandInstruction.trimmed();
        // A blank setting falls back to the built-in instruction, so the user's row is not empty.
        if (instruction.isEmpty()) instruction = defaultExpandInstruction();
        appendEntry(AssistantEntry::Kind::user, instruction);
        start([core] { core->expandSpec(); });
        return;
    }
    // The entry names what the action works on: the folder Check Folder checks, else the open document.
    const std::optional<QString> folder = workspace_.selectedFolder();
    QString text = title(action);
    if (action == QuickAction::checkFolder) {
        if (folder) text += QStringLiteral(": ") + *folder;
    } else if (const Document* selected = workspace_.selected()) {
        text += QStringLiteral(": ") + selected->displayName();
    }
    appendEntry(AssistantEntry::Kind::user, text);
    switch (action) {
    case QuickAction::complete: start([core] { core->completeWithAi(); }); break;
    case QuickAction::checkProgress: start([core] { core->checkProgress(); }); break;
    case QuickAction::checkFolder:
        if (folder) start([core, folder = *folder] { core->checkFolder(folder); });
        break;
    // Handled by the early return above; listed so that the switch names every action.
    case QuickAction::expand: break;
    }
}

void AssistantModel::answer(const QUuid& entryID, const QList<QString>& answers)
{
    const int row = transcript_.rowOf(entryID);
    if (row < 0) return;
    // A copy, not a reference: the calls below change the transcript, and appending a row can move
    // the entries in memory.
    const AssistantEntry entry = transcript_.entries()[row];
    transcript_.setAnswered(row);
    QStringList lines;
    // Stops at the shorter list: three questions with two answers give two lines. The core still
    // receives the answers exactly as passed in.
    for (qsizetype i = 0; i < std::min(entry.questions.size(), answers.size()); ++i)
        lines.append(entry.questions[i].question + QStringLiteral(" \u2192 ") + answers[i]);
    appendEntry(AssistantEntry::Kind::user, lines.join(u'\n'));
    if (core_) core_->answer(entry.requestID, answers);
}

void AssistantModel::retry()
{
    if (!core_) return;
    setRunning(true);
    // The core decides what to repeat here; lastAction_ is neither used nor changed, and no user
    // row is added.
    core_->retry();
}

void AssistantModel::runAgain()
{
    if (core_) core_->discardReview();
    setReview(std::nullopt);
    setShowReview(false);
    // Empty until a request has got past the core check in start. The review is closed in any
    // case, but then nothing is run.
    if (!lastAction_) return;
    setRunning(true);
    lastAction_();
}

void AssistantModel::stop()
{
    if (core_) core_->stop();
}

void AssistantModel::apply(const QList<FileDecision>& decisions)
{
    if (!core_) return;
    // Copied because applyFailed replaces review_ before it reads the paths of the files that were
    // under review.
    const std::optional<Review> reviewed = review_;
    ApplyResult result;
    try {
        result = core_->applyReview(decisions);
    } catch (const AgendoError& error) {
        applyFailed(error, reviewed);
        return;
    }
    setReview(std::nullopt);
    setShowReview(false);
    workspace_.refresh();
    for (const QString& notice : applyNotices(result)) appendEntry(AssistantEntry::Kind::notice, notice);
    // After the sheet has closed: a dirty document asks whether to take the change.
    // The summary comes last, in the editor then selected: opening a created item
    // shows that item's editor, and a message left in the one before went unseen.
    QMetaObject::invokeMethod(
        this,
        [this, written = result.written, created = result.createdItems, summary = applySummary(result)] {
            for (const QString& path : written) workspace_.reloadOpenDocument(path, true);
            if (!created.isEmpty()) workspace_.open(created.front(), true);
            emit workspace_.flash(summary);
        },
        Qt::QueuedConnection);
}

// The core wrote the files before the failing one and staged the rest again,
// and its message names what it wrote: the sheet shows what is left, and the
// open documents of the written files take their new text.
void AssistantModel::applyFailed(const AgendoError& error, const std::optional<Review>& reviewed)
{
    workspace_.report(error);
    // The order matters: the next line shows or closes the sheet by what review_ holds after this
    // one.
    setReview(core_->currentReview());
    setShowReview(review_.has_value());
    workspace_.refresh();
    QStringList paths;
    if (reviewed) {
        // All files of the review are listed, since the error gives no list of the written ones;
        // the queued call sorts them out by comparing texts.
        for (const FileReview& file : reviewed->files) paths.append(file.path);
    }
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            for (const QString& path : paths) {
                const Document* document = workspace_.documentFor(path);
                if (!document) continue;
                // A file that can't be read gives no text and its document is left alone. So is a
                // document whose saved text equals the disk, which covers the files that were not
                // written.
                const std::optional<DiskText> disk = readDiskText(workspace_.absolutePath(path));
                if (disk && !document->holdsSavedText(disk->text)) workspace_.reloadOpenDocument(path, true);
            }
        },
        Qt::QueuedConnection);
}

void AssistantModel::discardReview()
{
    if (core_) core_->discardReview();
    setReview(std::nullopt);
    setShowReview(false);
}

void AssistantModel::newConversation()
{
    if (core_) core_->newConversation();
    transcript_.clear();
    // The label is read from the settings again, because settings saved while a header was shown
    // did not update it.
    setHeader(std::nullopt, unchosenLabel(loadAiSettings()));
    setCost(0);
    setReview(std::nullopt);
}

void AssistantModel::toggleWebAccess()
{
    setWebAccess(!webAccess_);
    // Passes the value setWebAccess has just stored, so this line must come second.
    if (core_) core_->setWebAccess(webAccess_);
}

void AssistantModel::settingsChanged()
{
    const AiSettings settings = loadAiSettings();
    setWebAccess(settings.webAccess);
    // A chosen model's header stays in place when settings are saved; it changes when the core
    // sends a ModelSelected or ModelCleared event.
    if (!header_) setHeader(std::nullopt, unchosenLabel(settings));
    if (core_) core_->modelSettingChanged();
}

}  // namespace agendo::ui
