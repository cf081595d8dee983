/*
 * Turns an action into messages for the model and runs the tool loop on them. run_context_of fixes
 * what the run is about, check_preconditions refuses what can't run on it, and run_body relies on
 * that check when it dereferences the path. A chat, a completion, an expansion and a progress
 * check each add a transcript line and a prompt, then run one loop; a folder check runs a loop per
 * item, and a retry adds no message. The conversation is changed only through Run::with_state, so
 * a run whose conversation was renewed adds nothing to the new one.
 */
#include "ai/session/run_body.h"

#include "ai/runs/prompts.h"
#include "ai/service/ai_error.h"
#include "ai/session/session_loop.h"
#include "repo/spec_paths.h"
#include "settings/settings.h"

#include <fmt/format.h>

namespace agendo::ai {

namespace {

[[noreturn]] void fail(AiErrorKind kind, std::string message)
{
    throw AiError(ai_error(kind, std::move(message)));
}

std::string id_or_title(const ItemSummary& item) { return item.id.value_or(item.title); }

// The user's request as the transcript shows it; nothing is sent.
void user_text(Run& run, std::string text)
{
    run.with_state([&](State& state) { state.transcript.push_back({"user", std::move(text)}); });
}

// The request as the model reads it: with the current item's text whenever
// the conversation turns to another item, so an item's text goes out once.
void push_user(Run& run, const std::optional<std::string>& context, const std::string& request)
{
    const std::filesystem::path& root = run.session().root;
    run.with_state([&](State& state) {
        std::string text = request;
        // A request without a context leaves last_context_sent as it is: the order a.md, none,
        // a.md sends the text of a.md once, while a.md, b.md, a.md sends it twice.
        if (context && state.last_context_sent != context) {
            text = prompt::context_block(root, *context) + "\n\n" + request;
            // Set only after context_block has returned, so that if it throws, the next request
            // tries to include the text again.
            state.last_context_sent = context;
        }
        state.messages.push_back({{"role", "user"}, {"content", std::move(text)}});
    });
}

std::optional<AiErrorInfo> request(Run& run, const RunContext& context, const std::string& key,
                                   std::string user_line, const std::string& prompt)
{
    // The transcript line goes in first, so the user's request stays visible even if building the
    // message fails.
    user_text(run, std::move(user_line));
    push_user(run, context.path, prompt);
    return session_tool_loop(run, key, context.path);
}

std::optional<AiErrorInfo> retry(Run& run, const RunContext& context, const std::string& key)
{
    bool answerable = false;
    run.with_state([&](const State& state) {
        if (state.messages.empty()) return;
        const std::string role = state.messages.back().value("role", "");
        // The model owes a reply only when the last message is a request or a tool's result, for
        // example after a failed call. The loop then resumes on the messages as they stand, so the
        // request isn't added twice. An empty conversation, or one that ends with the model's own
        // turn, gets the notice.
        answerable = role == "user" || role == "tool";
    });
    if (answerable) return session_tool_loop(run, key, context.path);
    run.emit({AssistantEvent::Notice{"There is nothing to retry."}});
    return std::nullopt;
}

// One tool loop per open, approved item of the folder, each with its own
// call limit; the proposals of all of them form one review at the end.
std::optional<AiErrorInfo> check_folder(Run& run, const std::string& folder, const std::string& key)
{
    user_text(run, "Check Folder " + folder);
    std::vector<ItemSummary> items;
    for (ItemSummary& item : run.session().repo->items(folder, ItemFilter::Open))
        if (item.approved == true) items.push_back(std::move(item));
    if (items.empty()) {
        run.emit({AssistantEvent::Notice{fmt::format("{} has no open, approved items to check.", folder)}});
        return std::nullopt;
    }
    for (std::size_t n = 1; n <= items.size(); ++n) {
        // Checked before each item, so that a stop also skips the items not yet begun; perform_run
        // reads the same flag for the Finished event.
        if (run.cancelled()) return std::nullopt;
        const ItemSummary& item = items[n - 1];
        run.emit({AssistantEvent::Notice{fmt::format("Checking {} ({} of {})", id_or_title(item), n, items.size())}});
        // push_user sees each item's path as the context and so puts the item's text before the
        // prompt. The messages of earlier items stay in the conversation and go out with the later
        // ones.
        push_user(run, item.md_path, prompt::check_progress_prompt(item.md_path));
        // The first error ends the whole check; what was staged for earlier items remains for the
        // review that perform_run offers afterwards.
        if (auto error = session_tool_loop(run, key, item.md_path)) return error;
    }
    return std::nullopt;
}

}  // namespace

RunContext run_context_of(Run& run, std::optional<std::string> path)
{
    RunContext context{std::move(path), false};
    // The path is repo-relative, so it is joined to the root for the spec test; without a path
    // is_spec stays false.
    if (context.path) context.is_spec = planning::is_spec_path(run.session().root, run.session().root / *context.path);
    return context;
}

// A chat, a folder check and a retry pass without a test: they can run with no context, and
// check_folder picks the approved items itself. run_steps calls this before it looks for a key or
// chooses a model, so a refused action leaves the messages and the transcript unchanged.
void check_preconditions(Run& run, const RunAction& action, const RunContext& context)
{
    if (std::holds_alternative<RunAction::CheckProgress>(action.value)) {
        if (!context.path || context.is_spec) fail(AiErrorKind::Other, "Select an item to check its progress.");
        const ItemSummary item = run.session().repo->item(*context.path);
        if (item.approved != true)
            fail(AiErrorKind::NotApproved,
                 fmt::format("{} isn't approved for implementation, so its progress can't be checked. Approve it "
                             "first (Item › Approve for Implementation).",
                             id_or_title(item)));
    } else if (std::holds_alternative<RunAction::Complete>(action.value)) {
        if (!context.path) fail(AiErrorKind::Other, "Select an item or a spec to complete with AI.");
    } else if (std::holds_alternative<RunAction::Expand>(action.value)) {
        if (!context.path) fail(AiErrorKind::Other, "Select an item or a spec to expand.");
    }
}

std::optional<AiErrorInfo> run_body(Run& run, const RunAction& action, const RunContext& context,
                                    const std::string& key)
{
    return std::visit(
        [&](const auto& body) -> std::optional<AiErrorInfo> {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, RunAction::Chat>) {
                return request(run, context, key, body.text, body.text);
            } else if constexpr (std::is_same_v<Body, RunAction::Complete>) {
                return request(run, context, key, "Complete with AI",
                               prompt::complete_prompt(*context.path, context.is_spec));
            } else if constexpr (std::is_same_v<Body, RunAction::Expand>) {
                // One read serves both the transcript line and the prompt, so the two agree even
                // if the settings are saved in between.
                const std::string instruction = settings::load_ai_settings().expand_instruction_or_default();
                return request(run, context, key, instruction, prompt::expand_prompt(*context.path, instruction));
            } else if constexpr (std::is_same_v<Body, RunAction::CheckProgress>) {
                return request(run, context, key, "Check Progress", prompt::check_progress_prompt(*context.path));
            } else if constexpr (std::is_same_v<Body, RunAction::CheckFolder>) {
                return check_folder(run, body.folder, key);
            } else {
                // This branch takes whatever isn't named above, which is only Retry; a new action
                // needs a branch of its own or it would run as a retry.
                return retry(run, context, key);
            }
        },
        action.value);
}

}  // namespace agendo::ai
