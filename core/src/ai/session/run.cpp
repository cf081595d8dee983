#include "ai/session/run.h"

#include "ai/runs/prompts.h"
#include "ai/service/ai_error.h"
#include "ai/service/catalogue.h"
#include "ai/session/model_switch.h"
#include "ai/session/run_body.h"
#include "base/clock_random.h"
#include "settings/settings.h"

#include <fmt/format.h>

#include <utility>

namespace agendo::ai {

Run::Run(std::shared_ptr<SharedSession> session, std::uint64_t generation, std::shared_ptr<StopFlag> stop)
    : session_(std::move(session)), generation_(generation), stop_(std::move(stop))
{
}

void Run::finish(bool stopped)
{
    // A switch asked for during the run waits for its end, while the
    // running flag still keeps a new run from starting on the old model.
    while (true) {
        bool switch_pending = false;
        const bool current = with_state([&](State& state) {
            switch_pending = std::exchange(state.switch_pending, false);
            if (!switch_pending) state.running = false;
        });
        if (!current || !switch_pending) break;
        std::lock_guard model_lock(session_->model_mutex);
        switch_now(*session_);
    }
    session_->running_cleared.notify_all();
    // A run of a renewed conversation leaves `running` to the newer runs but
    // still sends this Finished, stopped since the renewal stopped it, so
    // that every Started the listener saw is closed.
    emit(AssistantEvent{AssistantEvent::Finished{stopped}});
}

namespace {

std::string run_key(const Provider& provider)
{
    if (provider.is_mock()) return "mock";
    if (auto key = settings::api_key()) return key->first;
    throw AiError(ai_error(AiErrorKind::NoKey,
                           fmt::format("The assistant needs an OpenRouter API key. Create one at {} and paste it in "
                                       "Settings › AI. Everything except the AI works without a key.",
                                       keys_page)));
}

// The conversation's model and system prompt, chosen on its first run only.
void choose_model_once(Run& run, const std::optional<std::string>& context)
{
    SharedSession& session = run.session();
    bool chosen = false;
    {
        // Waits for a switch in progress to end.
        std::lock_guard model_lock(session.model_mutex);
        run.with_state([&](State& state) { chosen = state.chosen.has_value(); });
    }
    if (chosen) return;
    const AiSettings settings = settings::load_ai_settings();
    Selection selection = select(session.provider, settings::config_dir(), now(), settings);
    if (selection.header.cached_notice) run.emit({AssistantEvent::Notice{*selection.header.cached_notice}});
    run.emit({AssistantEvent::ModelSelected{selection.header}});
    run.with_state([&](State& state) {
        state.chosen.emplace(std::move(selection.model), std::move(selection.header));
        state.model_setting_key = setting_key(settings);
        state.system = prompt::system_prompt(session.root, context, util::today());
    });
}

// Whatever is staged, by this run or an earlier one, also after an error or a stop.
void offer_review(Run& run)
{
    std::optional<Review> review;
    run.with_state([&](State& state) {
        Review staged = state.staging.review(run.session().root);
        if (!staged.files.empty()) review = std::move(staged);
    });
    if (review) run.emit({AssistantEvent::ReviewReady{std::move(*review)}});
}

std::optional<AiErrorInfo> run_steps(Run& run, const RunAction& action)
{
    try {
        std::optional<std::string> context;
        run.with_state([&](const State& state) { context = state.context; });
        const RunContext run_context = run_context_of(run, context);
        check_preconditions(run, action, run_context);
        const std::string key = run_key(run.session().provider);
        choose_model_once(run, context);
        return run_body(run, action, run_context, key);
    } catch (const AiError& error) {
        return error.info();
    } catch (const std::exception& error) {
        // A repo error (an item or folder that can't be read) ends the run with its own message.
        return ai_error(AiErrorKind::Other, error.what());
    }
}

}  // namespace

void perform_run(Run& run, const RunAction& action)
{
    run.emit({AssistantEvent::Started{std::string(action_name(action))}});
    const std::optional<AiErrorInfo> error = run_steps(run, action);
    const bool stopped = run.cancelled();
    if (error) run.emit({AssistantEvent::Error{*error}});
    offer_review(run);
    run.finish(stopped);
}

}  // namespace agendo::ai
