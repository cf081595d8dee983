/*
 * Carries out the user's commands on a SharedSession, whose state is guarded by `state_mutex`.
 * `start` marks the session as running and hands a Run to a worker, which shares the session;
 * `stop` sets that run's flag and drops the questions still waiting. Proposals gather in the
 * staging, from which a review is built, applied or discarded. `new_conversation` puts a new state
 * in place and raises the generation, so that a run begun earlier carries an older number.
 */
#include "ai/session/assistant.h"

#include "ai/review/apply_review.h"
#include "ai/service/ai_error.h"
#include "ai/session/model_switch.h"
#include "ai/session/run.h"
#include "base/error.h"
#include "settings/settings.h"

#include <fmt/format.h>

#include <map>

namespace agendo::ai {

namespace {

constexpr std::string_view still_working = "The assistant is still working. Stop it first, or wait for it to finish.";

}  // namespace

Assistant::Assistant(std::shared_ptr<SharedSession> session, std::unique_ptr<Executor> runtime)
    : session_(std::move(session)), runtime_(std::move(runtime))
{
}

// The body runs before the members are destroyed, so the run is told to stop and its questions are
// dropped first.
Assistant::~Assistant() { stop(); }

std::shared_ptr<Assistant> Assistant::create(std::string_view repo_root, std::shared_ptr<AssistantListener> listener)
{
    std::optional<Provider> provider;
    // Creation reports its failures as AgendoError, so the provider's AiError is translated with
    // its message unchanged.
    try {
        provider = Provider::from_env();
    } catch (const AiError& error) {
        throw AgendoError::invalid(error.info().message);
    }
    return with_provider(repo_root, std::move(*provider), std::move(listener));
}

std::shared_ptr<Assistant> Assistant::with_provider(std::string_view repo_root, Provider provider,
                                                    std::shared_ptr<AssistantListener> listener)
{
    // Opened first: a bad repository path fails before a runtime is made.
    auto repo = AgendoRepo::open(repo_root);
    std::unique_ptr<Executor> runtime;
    try {
        runtime = std::make_unique<Executor>("agendo-assist");
    } catch (const std::exception& error) {
        throw AgendoError::invalid(fmt::format("Couldn't start the assistant: {}", error.what()));
    }
    auto session = std::make_shared<SharedSession>(std::move(repo), std::move(provider), std::move(listener),
                                                   settings::load_ai_settings());
    return std::shared_ptr<Assistant>(new Assistant(std::move(session), std::move(runtime)));
}

std::pair<std::shared_ptr<Assistant>, EventReceiver> Assistant::with_channel(std::string_view repo_root)
{
    // The listener and the receiver hold the same queue: what the session emits comes out at the
    // receiver.
    auto queue = std::make_shared<EventQueue>();
    EventReceiver receiver(queue);
    auto assistant = create(repo_root, std::make_shared<ChannelListener>(queue));
    return {std::move(assistant), std::move(receiver)};
}

void Assistant::start(RunAction action)
{
    std::uint64_t generation = 0;
    std::shared_ptr<StopFlag> stop;
    {
        std::lock_guard lock(session_->state_mutex);
        // Test and set happen under one lock, so of two simultaneous starts only one gets through.
        // The other leaves `stop` null, which is the sign for the notice below.
        if (!session_->state.running) {
            session_->state.running = true;
            generation = session_->state.generation;
            // Each run gets its own flag. A flag once set would end the next run at once, and an
            // earlier run that is still winding down keeps its own.
            session_->stop_flag = std::make_shared<StopFlag>();
            stop = session_->stop_flag;
        }
    }
    if (!stop) {
        session_->emit({AssistantEvent::Notice{std::string(still_working)}});
        return;
    }
    // The task holds the session by shared pointer, so the session outlives the Assistant if the
    // task does.
    runtime_->spawn([session = session_, generation, stop = std::move(stop), action = std::move(action)] {
        Run run(session, generation, stop);
        perform_run(run, action);
    });
}

void Assistant::stop()
{
    std::map<std::uint64_t, AnswerSender> dropped;  // closed after the lock: their waiters wake to no answer
    std::shared_ptr<StopFlag> flag;
    {
        std::lock_guard lock(session_->state_mutex);
        // There may have been no start yet, as when the destructor calls this, so the session must
        // hold a flag from the beginning.
        flag = session_->stop_flag;
        dropped.swap(session_->state.pending_questions);
    }
    // Set before `dropped` is destroyed at the end of the function, so a run woken from a question
    // finds the stop already requested.
    flag->request_stop();
}

void Assistant::answer(std::uint64_t request_id, std::vector<std::string> answers)
{
    std::optional<AnswerSender> sender;
    {
        std::lock_guard lock(session_->state_mutex);
        auto found = session_->state.pending_questions.find(request_id);
        // An id that is unknown, already answered or dropped by `stop` is ignored.
        if (found == session_->state.pending_questions.end()) return;
        // Taken out of the map under the lock, so a question gets at most one answer even when two
        // calls race; sending waits until the lock is released.
        sender.emplace(std::move(found->second));
        session_->state.pending_questions.erase(found);
    }
    sender->send(std::move(answers));
}

void Assistant::set_context(std::optional<std::string> md_path)
{
    // An empty path means no context, so readers have just one form of "none" to handle.
    if (md_path && md_path->empty()) md_path.reset();
    std::lock_guard lock(session_->state_mutex);
    session_->state.context = std::move(md_path);
}

std::optional<Review> Assistant::current_review()
{
    std::lock_guard lock(session_->state_mutex);
    // The review is built under the lock from the staging as it is now; a run still going may add
    // to it afterwards.
    Review review = session_->state.staging.review(session_->repo->root_path());
    if (review.files.empty()) return std::nullopt;
    return review;
}

void Assistant::discard_review()
{
    std::lock_guard lock(session_->state_mutex);
    // Only what has been staged so far goes; a run still going isn't stopped and can stage more.
    session_->state.staging = Staging{};
}

ApplyResult Assistant::apply_review(const std::vector<FileDecision>& decisions)
{
    // The lock only while the staging is taken out: a run still going stages
    // its later proposals into the fresh one, for the next review.
    Staging taken;
    {
        std::lock_guard lock(session_->state_mutex);
        std::swap(taken, session_->state.staging);
    }
    try {
        return ai::apply_review(*session_->repo, taken, decisions);
    } catch (...) {
        std::lock_guard lock(session_->state_mutex);
        // Restored rather than assigned, because a run may have staged new proposals since the
        // swap.
        session_->state.staging.restore(std::move(taken));
        throw;
    }
}

ApplyResult Assistant::accept_all()
{
    const std::optional<Review> review = current_review();
    // With nothing to review an empty list still goes through `apply_review`, so the caller gets
    // an ApplyResult either way.
    return apply_review(review ? all_decisions(*review) : std::vector<FileDecision>{});
}

std::optional<std::string> Assistant::context()
{
    std::lock_guard lock(session_->state_mutex);
    return session_->state.context;
}

bool Assistant::is_running()
{
    std::lock_guard lock(session_->state_mutex);
    return session_->state.running;
}

double Assistant::total_cost()
{
    std::lock_guard lock(session_->state_mutex);
    return session_->state.total_cost;
}

std::vector<TranscriptEntry> Assistant::transcript()
{
    std::lock_guard lock(session_->state_mutex);
    // A copy made under the lock, so the caller can read it while a run adds entries.
    return session_->state.transcript;
}

void Assistant::set_web_access(bool on)
{
    session_->set_web_access(on);
    try {
        // Loaded anew before saving, so that only the web access changes and other settings saved
        // meanwhile are kept.
        auto settings = settings::load_ai_settings();
        settings.web_access = on;
        settings::save_ai_settings(settings);
    } catch (const std::exception& error) {
        // The switch holds for this session; the user learns it won't be kept.
        session_->emit({AssistantEvent::Notice{fmt::format("Couldn't save the web access setting: {}", error.what())}});
    }
}

void Assistant::new_conversation()
{
    // Must come before the lock below, as `stop` takes the same mutex.
    stop();
    State fresh;
    {
        std::lock_guard lock(session_->state_mutex);
        fresh.context = session_->state.context;
        fresh.model_setting_key = setting_key(settings::load_ai_settings());
        // With generation 3 the new state gets 4, while a run started before still carries 3.
        fresh.generation = session_->state.generation + 1;
        // `fresh` now holds the old state, which is destroyed after the lock is released.
        std::swap(session_->state, fresh);
    }
    // The new state isn't running, so callers in `wait_idle` must be woken to see it.
    session_->running_cleared.notify_all();
}

std::optional<ModelHeader> Assistant::model_header()
{
    std::lock_guard lock(session_->state_mutex);
    if (!session_->state.chosen) return std::nullopt;
    return session_->state.chosen->second;
}

void Assistant::model_setting_changed()
{
    // Done on a worker, so the caller waits neither for `model_mutex` nor for the change itself.
    runtime_->spawn([session = session_] {
        std::lock_guard model_lock(session->model_mutex);
        apply_model_setting(*session);
    });
}

bool Assistant::wait_idle(std::chrono::milliseconds timeout)
{
    // Zero or less gives false without looking at the state, even when nothing is running.
    if (timeout <= std::chrono::milliseconds::zero()) return false;
    std::unique_lock lock(session_->state_mutex);
    // The condition is tested before the first wait and after each wake-up: an idle session
    // returns true at once, and a stray wake-up doesn't end the wait.
    return session_->running_cleared.wait_for(lock, timeout, [&] { return !session_->state.running; });
}

}  // namespace agendo::ai
