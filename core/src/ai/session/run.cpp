#include "ai/session/run.h"

#include "ai/service/ai_error.h"
#include "settings/settings.h"

#include <fmt/format.h>

namespace agendo::ai {

Run::Run(std::shared_ptr<Inner> inner, std::uint64_t generation, std::shared_ptr<StopFlag> stop)
    : inner_(std::move(inner)), generation_(generation), stop_(std::move(stop))
{
}

void Run::finish()
{
    with_state([](State& state) { state.running = false; });
    inner_->running_cleared.notify_all();
    // A run of a renewed conversation leaves `running` to the newer runs but
    // still sends this Finished, stopped since the renewal stopped it, so
    // that every Started the listener saw is closed.
    emit(AssistantEvent{AssistantEvent::Finished{cancelled()}});
}

namespace {

std::optional<std::string> run_key(const Provider& provider)
{
    if (provider.is_mock()) return "mock";
    if (auto key = settings::api_key()) return key->first;
    return std::nullopt;
}

nlohmann::json chat_body(const State& state)
{
    auto messages = nlohmann::json::array();
    messages.push_back({{"role", "system"}, {"content", state.system.value_or("")}});
    for (const auto& message : state.messages) messages.push_back(message);
    return {{"model", state.chosen ? state.chosen->first.id : ""},
            {"messages", std::move(messages)},
            {"stream", true},
            {"usage", {{"include", true}}}};
}

// One model turn on the user's text; the tool loop takes over here.
void chat(Run& run, const std::string& text)
{
    const auto key = run_key(run.session().provider);
    if (!key) {
        run.emit({AssistantEvent::Error{ai_error(
            AiErrorKind::NoKey, fmt::format("The assistant needs an OpenRouter API key. Create one at {} and paste it "
                                            "in Settings › AI. Everything except the AI works without a key.",
                                            keys_page))}});
        return;
    }
    nlohmann::json body;
    const bool current = run.with_state([&](State& state) {
        state.messages.push_back({{"role", "user"}, {"content", text}});
        state.transcript.push_back({"user", text});
        body = chat_body(state);
    });
    if (!current) return;
    const auto answer = run.session().provider.chat(
        *key, body, [&](std::string_view piece) { run.emit({AssistantEvent::TextDelta{std::string(piece)}}); },
        run.stop_flag());
    double total = 0.0;
    const bool recorded = run.with_state([&](State& state) {
        state.total_cost += answer.cost;
        state.messages.push_back({{"role", "assistant"},
                                  {"content", answer.text.empty() ? nlohmann::json() : nlohmann::json(answer.text)}});
        state.transcript.push_back({"break", ""});
        total = state.total_cost;
    });
    if (recorded) run.emit({AssistantEvent::Cost{total}});
}

// Whatever is staged, by this run or an earlier one, also after an error or a stop.
void offer_review(Run& run)
{
    std::optional<Review> review;
    run.with_state([&](State& state) {
        if (!state.staging.is_empty()) review = state.staging.review(run.session().root);
    });
    if (review) run.emit({AssistantEvent::ReviewReady{std::move(*review)}});
}

}  // namespace

void perform_run(Run& run, const RunAction& action)
{
    run.emit({AssistantEvent::Started{std::string(action_name(action))}});
    try {
        if (const auto* request = std::get_if<RunAction::Chat>(&action.value)) {
            chat(run, request->text);
        } else {
            run.emit({AssistantEvent::Error{ai_error(AiErrorKind::Other, "This action isn't available yet.")}});
        }
    } catch (const AiError& error) {
        run.emit({AssistantEvent::Error{error.info()}});
    } catch (const std::exception& error) {
        run.emit({AssistantEvent::Error{ai_error(AiErrorKind::Other, error.what())}});
    }
    offer_review(run);
    run.finish();
}

}  // namespace agendo::ai
