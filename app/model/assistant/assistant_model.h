// One window's assistant session as the views see it. It drives the
// workspace's core Assistant, turns the core's events into the transcript and
// a few published values (running, model header, cost, the pending review),
// and offers the requests the panel, the composer, the quick actions, the
// review sheet and the window make. Made on first use, one per window; main
// thread only.
//
// Events come from the workspace's AssistantHandle, already on the main
// thread and in the order the core sent them; nothing here waits for the core
// except applying a review, which writes the accepted files before it returns.
// `isRunning` turns true when a request starts and false only with the run's
// Finished event: the core ends every run it started with one.
#pragma once

#include "agendo_core_types.h"
#include "model/assistant/assistant_entry.h"
#include "model/assistant/quick_action.h"
#include "model/assistant/transcript_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace agendo::ui {

class AgendoError;
class AssistantProtocol;
struct AssistantEvent;
class Workspace;

class AssistantModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString headerLabel READ headerLabel NOTIFY headerChanged)
    Q_PROPERTY(QString unchosenLabel READ unchosenLabel NOTIFY headerChanged)
    Q_PROPERTY(double cost READ cost NOTIFY costChanged)
    Q_PROPERTY(bool webAccess READ webAccess NOTIFY webAccessChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY keyStatusChanged)
    Q_PROPERTY(bool showReview READ showReview WRITE setShowReview NOTIFY showReviewChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)

public:
    // Makes the workspace's core assistant; when that fails the model works
    // without it and every request shows the failure as an error row. `beep`
    // is the desktop's alert sound, for a request refused; `showPane` opens
    // the window's assistant pane (nothing where there is none).
    AssistantModel(Workspace& workspace, std::function<void()> beep, std::function<void()> showPane = {});
    ~AssistantModel() override;

    // The header text before a model is chosen: the settings' model id, or
    // "Auto · chosen when you send" for an empty, blank or "auto" setting.
    static QString unchosenLabel(const AiSettings& settings);

    Workspace& workspace() const { return workspace_; }
    void beep() const { beep_(); }
    TranscriptModel& transcript() { return transcript_; }
    const QList<AssistantEntry>& entries() const { return transcript_.entries(); }
    bool isRunning() const { return isRunning_; }
    const std::optional<ModelHeader>& header() const { return header_; }
    QString unchosenLabel() const { return unchosenLabel_; }
    QString headerLabel() const { return header_ ? header_->label : unchosenLabel_; }
    double cost() const { return cost_; }
    bool webAccess() const { return webAccess_; }
    const KeyStatus& keyStatus() const { return keyStatus_; }
    void setKeyStatus(const KeyStatus& status);
    // A stored or environment key, or the scripted mock service, which needs none.
    bool hasKey() const;
    const std::optional<Review>& review() const { return review_; }
    bool showReview() const { return showReview_; }
    void setShowReview(bool show);
    const QString& draft() const { return draft_; }
    void setDraft(const QString& draft);
    // The message of a core assistant that could not be made, else nothing.
    const std::optional<QString>& setupError() const { return setupError_; }
    bool hasCore() const { return core_ != nullptr; }

    // Requests; their outcome arrives later as events.
    void send();
    // Opens the pane first, where the run's rows will show.
    void run(QuickAction action);
    // `entryID` names a questions row; the answers follow its questions' order.
    void answer(const QUuid& entryID, const QList<QString>& answers);
    void retry();
    void runAgain();
    void stop();

    // Writes the accepted hunks and reports the outcome.
    void apply(const QList<FileDecision>& decisions);
    void discardReview();
    void newConversation();
    void toggleWebAccess();

    // Applies one core event; the workspace's assistant handle calls it.
    void handle(const AssistantEvent& event);
    // The AI settings were saved (the process-wide notice).
    void settingsChanged();

signals:
    void isRunningChanged(bool running);
    void headerChanged();
    void costChanged(double cost);
    void webAccessChanged(bool on);
    void keyStatusChanged();
    void reviewChanged();
    void showReviewChanged(bool show);
    void draftChanged(const QString& draft);

private:
    void start(std::function<void()> call);
    void appendEntry(AssistantEntry::Kind kind, const QString& text);
    void setRunning(bool running);
    void setHeader(const std::optional<ModelHeader>& header, const QString& unchosen);
    void setCost(double cost);
    void setWebAccess(bool on);
    void setReview(const std::optional<Review>& review);
    void refreshKeyStatus();
    void applyFailed(const AgendoError& error, const std::optional<Review>& reviewed);

    Workspace& workspace_;
    std::function<void()> beep_;
    std::function<void()> showPane_;
    TranscriptModel transcript_;
    bool isRunning_ = false;
    std::optional<ModelHeader> header_;
    QString unchosenLabel_;
    double cost_ = 0;
    bool webAccess_ = false;
    KeyStatus keyStatus_;
    std::optional<Review> review_;
    bool showReview_ = false;
    QString draft_;
    // Repeats the last started core call with its arguments (Run Again).
    std::function<void()> lastAction_;
    AssistantProtocol* core_ = nullptr;
    std::optional<QString> setupError_;
};

}  // namespace agendo::ui
