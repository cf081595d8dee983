/*
 * Connects the general tool loop to a run's session through callbacks that send a turn, record it,
 * run tools and emit events. The messages are what the model is sent on each turn, and the
 * transcript is the user's view, kept separately. The state lock is taken step by step and is free
 * while the service replies or a question waits, so other threads can reach the state meanwhile.
 * Once the conversation is renewed, with_state changes nothing, and the loop gets an empty turn or
 * a stopped result instead.
 */
#include "ai/session/session_loop.h"

#include "ai/runs/request_body.h"
#include "ai/session/tools.h"

#include <fmt/format.h>

namespace agendo::ai {

namespace {

constexpr std::string_view stopped_unanswered = "The user stopped the run without answering.";

// The answers as the model reads them: every question with the answer at
// its position, empty where none came.
std::string answers_text(const std::vector<AskQuestion>& questions, const std::vector<std::string>& answers)
{
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < questions.size(); ++i)
        list.push_back({{"question", questions[i].question}, {"answer", i < answers.size() ? answers[i] : ""}});
    // With the default handler dump throws on invalid UTF-8; here the bad bytes in a question or
    // an answer are replaced and the run goes on.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The user's side of the exchange, one "question → answer" line per answer.
std::string answers_transcript(const std::vector<AskQuestion>& questions, const std::vector<std::string>& answers)
{
    std::string lines;
    // Ends at the shorter list: with two questions and one answer the transcript gets one line,
    // while answers_text still lists both questions, the second with an empty answer.
    for (std::size_t i = 0; i < questions.size() && i < answers.size(); ++i) {
        if (!lines.empty()) lines += '\n';
        lines += questions[i].question + " → " + answers[i];
    }
    return lines;
}

// Waits for `Assistant::answer`, a stop, or a renewed conversation (which
// drops the pending question), whichever comes first.
ToolOutput ask(Run& run, std::vector<AskQuestion> questions)
{
    // One id stands for the whole batch of questions, as their answers come back in one list.
    const std::uint64_t id = run.session().next_question_id.fetch_add(1);
    auto channel = one_shot<std::vector<std::string>>();
    // The sending end is registered before the event goes out; otherwise a listener that answers
    // at once would name an id not yet known, and the answer would be lost.
    if (!run.with_state([&](State& state) { state.pending_questions.insert_or_assign(id, std::move(channel.first)); }))
        return {std::string(stopped_unanswered), {}};
    run.emit({AssistantEvent::Questions{id, questions}});
    const std::optional<std::vector<std::string>> answers = channel.second.wait(run.stop_flag());
    if (!answers) return {std::string(stopped_unanswered), {}};
    run.with_state([&](State& state) {
        state.transcript.push_back({"user", answers_transcript(questions, *answers)});
    });
    return {answers_text(questions, *answers), {}};
}

ToolOutput run_tool(Run& run, const std::optional<std::string>& context, const ToolCall& call,
                    const nlohmann::json& arguments)
{
    std::optional<tools::ToolResult> result;
    // The tools read and stage under the state lock: the staging is part of the conversation.
    run.with_state([&](State& state) {
        const bool image_input = state.chosen && state.chosen->first.image_input;
        const bool file_input = state.chosen && state.chosen->first.file_input;
        tools::ToolContext tool_context{context, *run.session().repo, run.session().root, state.staging, image_input,
                                        file_input};
        result = tools::execute(tool_context, call.name, arguments);
    });
    // Empty only when with_state didn't call the lambda, that is, when the conversation was
    // renewed.
    if (!result) return {"Stopped by the user.", {}};
    // Questions are put to the user only here, after the state lock is released: ask takes that
    // lock again itself and then waits for as long as the user needs.
    if (auto* questions = std::get_if<std::vector<AskQuestion>>(&*result)) return ask(run, std::move(*questions));
    return std::get<ToolOutput>(std::move(*result));
}

}  // namespace

std::optional<AiErrorInfo> session_tool_loop(Run& run, const std::string& key,
                                             const std::optional<std::string>& context)
{
    SharedSession& session = run.session();
    return tool_loop({
        .send_turn =
            [&](const TextCallback& on_text) {
                nlohmann::json body;
                // The body is built anew for each turn, so it carries the tool results appended
                // since the last one and the model and web access as they are now. It is complete
                // before the lock is released, so chat needs no access to the state.
                const bool current = run.with_state([&](State& state) {
                    std::optional<ModelInfo> model;
                    if (state.chosen) model = state.chosen->first;
                    body = request_body({model, state.system.value_or(""), state.messages, tools::definitions(),
                                         session.web_access()});
                });
                // A renewed conversation has stopped this run; its loop ends on an empty turn.
                if (!current) return ChatResponse{};
                return session.provider.chat(key, body, on_text, run.stop_flag());
            },
        .record_turn =
            [&](nlohmann::json message, double cost) {
                // Message, cost and transcript break go in under one lock, so no other holder of
                // it sees a half-recorded turn. For a renewed conversation nothing is recorded and
                // the total stays 0.
                double total = 0;
                run.with_state([&](State& state) {
                    state.total_cost += cost;
                    state.messages.push_back(std::move(message));
                    state.transcript.push_back({"break", ""});
                    total = state.total_cost;
                });
                return total;
            },
        .append = [&](nlohmann::json message) {
            run.with_state([&](State& state) { state.messages.push_back(std::move(message)); });
        },
        .summary = [](const std::string& name, const nlohmann::json& arguments) {
            return tools::summary(name, arguments);
        },
        .run_tool = [&](const ToolCall& call, const nlohmann::json& arguments) {
            return run_tool(run, context, call, arguments);
        },
        .emit = [&](AssistantEvent event) { run.emit(std::move(event)); },
        .stop = run.stop_flag(),
    });
}

}  // namespace agendo::ai
