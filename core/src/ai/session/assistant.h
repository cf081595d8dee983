// The assistant of one repo: one conversation with the AI service about the
// item or spec the user has open. Every method returns at once; runs execute
// on the assistant's own two worker threads and report only through the
// listener.
#pragma once

#include "ai/listener.h"
#include "ai/runtime/executor.h"
#include "ai/service/provider.h"
#include "ai/session/channel_listener.h"
#include "ai/session/shared_session.h"
#include "ai/session/run_action.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::ai {

class Assistant {
public:
    // The service from the environment (the mock when AGENDO_SCOUTRY_AI_MOCK
    // names a script). Throws AgendoError.
    static std::shared_ptr<Assistant> create(std::string_view repo_root, std::shared_ptr<AssistantListener> listener);
    static std::shared_ptr<Assistant> with_provider(std::string_view repo_root, Provider provider,
                                                    std::shared_ptr<AssistantListener> listener);
    static std::pair<std::shared_ptr<Assistant>, EventReceiver> with_channel(std::string_view repo_root);

    Assistant(const Assistant&) = delete;
    Assistant& operator=(const Assistant&) = delete;
    // Stops the run in progress and waits for it to wind down.
    ~Assistant();

    void send(std::string text) { start({RunAction::Chat{std::move(text)}}); }
    void complete_with_ai() { start({RunAction::Complete{}}); }
    void expand_spec() { start({RunAction::Expand{}}); }
    void check_progress() { start({RunAction::CheckProgress{}}); }
    void check_folder(std::string folder) { start({RunAction::CheckFolder{std::move(folder)}}); }
    void retry() { start({RunAction::Retry{}}); }
    // While a run is in progress, only a notice to the calling thread.
    void start(RunAction action);

    // Proposed changes stay, for review at the run's end.
    void stop();
    // Unknown ids (answered, stopped, never asked) are ignored.
    void answer(std::uint64_t request_id, std::vector<std::string> answers);
    // Empty counts as none.
    void set_context(std::optional<std::string> md_path);
    std::optional<std::string> context();
    bool is_running();
    double total_cost();
    std::vector<TranscriptEntry> transcript();
    bool web_access() { return session_->web_access(); }
    // Also saved in the AI settings; a failed save is a notice on the calling thread.
    void set_web_access(bool on);
    // Stops the run and starts afresh on the same context; staged changes are dropped.
    void new_conversation();

    // The changes proposed so far as a review; none when nothing is proposed.
    std::optional<Review> current_review();
    // Drops the proposed changes.
    void discard_review();
    // Writes the accepted hunks and empties the staging. Throws AgendoError
    // when set-up, a folder or a write fails: what was written stays (the
    // message names it), and the failing and unwritten proposals are staged
    // again for another try.
    ApplyResult apply_review(const std::vector<FileDecision>& decisions);
    // apply_review with every hunk of every file accepted.
    ApplyResult accept_all();
    // The chosen model's header; none before the conversation's first run chooses one.
    std::optional<ModelHeader> model_header();
    // After the AI settings were saved: re-reads web access and moves the
    // conversation to the model they name, at once or after the run in
    // progress. Returns at once; the outcome arrives as events.
    void model_setting_changed();

    std::vector<std::string> recorded_requests() { return session_->provider.recorded_requests(); }
    const Provider& provider() const { return session_->provider; }
    // True as soon as no run is in progress; false when `timeout` passes first.
    bool wait_idle(std::chrono::milliseconds timeout);

    // The shared part, for the core's own parts and their tests.
    SharedSession& session() { return *session_; }

private:
    Assistant(std::shared_ptr<SharedSession> session, std::unique_ptr<Executor> runtime);

    std::shared_ptr<SharedSession> session_;
    std::unique_ptr<Executor> runtime_;  // declared last: its workers end before the rest goes
};

}  // namespace agendo::ai
