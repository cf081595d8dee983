// Steps 8 to 10: the assistant session against the scripted mock service.
#include "ai/runs/model_choice.h"
#include "ai/service/price_cache.h"
#include "ai/session/assistant.h"
#include "base/utf8.h"
#include "selftest/fixture_models.h"
#include "selftest/scenario.h"
#include "settings/settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace agendo::selftest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Both comments must match the new item's text to the letter, since `replace_first` finds them by
// exact search.
constexpr std::string_view summary_comment = "<!-- One or two sentences: what this feature does and who it is for. -->";
constexpr std::string_view log_comment = "<!-- Agents append one dated entry per work session, newest last. -->";

// An assistant on the repo whose events arrive in a queue this thread reads.
struct MockSession {
    // The receiver reads the same queue that the assistant's listener fills, which is how a run's
    // events reach `wait_finished`.
    MockSession(const Ctx& ctx, ai::MockScript script)
        : queue(std::make_shared<ai::EventQueue>()),
          receiver(queue),
          assistant(ai::Assistant::with_provider(utf8::lossy(ctx.root.native()), ai::Provider::mock(std::move(script)),
                                                 std::make_shared<ai::ChannelListener>(queue)))
    {
    }

    // The events of one run, Finished last.
    std::vector<AssistantEvent> wait_finished()
    {
        // One deadline covers the whole run rather than a single wait: when the first events took
        // 5 s, the next wait gets at most 15 s.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::vector<AssistantEvent> events;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Less than a millisecond left is cut to 0 by the cast and counts as a timeout, the
            // same as a wait that brought nothing.
            std::optional<AssistantEvent> event = left > 0ms ? receiver.next(left) : std::nullopt;
            check(event.has_value(), "the mock run didn't finish within 20 s");
            // Read before the move on the next line, after which the event's value can't be relied
            // on.
            const bool finished = std::holds_alternative<AssistantEvent::Finished>(event->value);
            events.push_back(std::move(*event));
            if (finished) return events;
        }
    }

    // Must stay the first member: members are initialised in the order they are declared, and the
    // receiver and the assistant are both built from the queue.
    std::shared_ptr<ai::EventQueue> queue;
    ai::EventReceiver receiver;
    std::shared_ptr<ai::Assistant> assistant;
};

// Gives the text back unchanged when `from` isn't in it, so a caller has to compare to learn
// whether anything was replaced.
std::string replace_first(std::string text, std::string_view from, std::string_view to)
{
    if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

ai::MockScript script_with(std::vector<ai::MockResponse> responses)
{
    ai::MockScript script;
    script.models = fixture_models();
    script.responses = std::move(responses);
    return script;
}

}  // namespace

// Plays one run of two scripted answers: the first asks for three tools, the second ends the run.
// The file must stay as it was until `apply_review`, so it is read again both before and after
// that call. Needs the feature an earlier step stored in `ctx`.
void mock_ai_run(Ctx& ctx)
{
    check(ctx.feature.has_value(), "no feature");
    const std::string path = ctx.feature->md_path;
    const std::string before = ctx.repo->read_text(path);
    std::string edited = replace_first(before, summary_comment, "Self-test summary written by the mock AI.");
    // The replacement starts with the comment itself, so that the diff only adds lines below it.
    edited = replace_first(edited, log_comment, fmt::format("{}\n\nSelf-test log line.", log_comment));
    // Fails only when neither comment was found; if just one is missing, the hunk count further
    // down tells.
    check(edited != before, "the template changed; the self-test can't build its edit");

    // The write carries the two harmless changes, and the edit after it tries to set the approval,
    // which has to be turned down without losing the write.
    MockSession mock(ctx, script_with({
                              {"Let me look at the item. ",
                               {{"read_file", {{"path", path}}},
                                {"write_file", {{"path", path}, {"content", edited}}},
                                {"edit_file", {{"path", path}, {"old", "approved: no"}, {"new", "approved: yes"}}}},
                               0.001,
                               std::nullopt},
                              {"I proposed a summary and a log line.", {}, 0.0005, std::nullopt},
                          }));
    ai::Assistant& assistant = *mock.assistant;
    assistant.set_web_access(true);
    assistant.set_context(path);
    assistant.send("Please improve this item.");
    const std::vector<AssistantEvent> events = mock.wait_finished();
    // Looked at before the review, so that a failed run is reported with its own message and not
    // as a missing review.
    for (const AssistantEvent& event : events)
        if (const auto* error = std::get_if<AssistantEvent::Error>(&event.value))
            throw StepFailure("the run failed: " + error->error.message);

    const std::optional<Review> review = assistant.current_review();
    check(review.has_value(), "no review after the run");
    check(review->files.size() == 1, fmt::format("{} files in the review, expected 1", review->files.size()));
    const FileReview& file = review->files[0];
    check(file.path == path, "the review is for " + file.path);
    // One hunk for the summary and one for the log line; the refused approval change must not add
    // another.
    check(file.hunks.size() == 2, fmt::format("{} hunks, expected 2", file.hunks.size()));
    const auto& first = file.hunks[0].lines;
    check(std::any_of(first.begin(), first.end(),
                      [](const DiffLine& line) { return line.tag == "+" && contains(line.text, "Self-test summary"); }),
          "hunk 1 doesn't add the summary");

    const std::vector<std::string> requests = assistant.recorded_requests();
    // One request for each scripted answer. The second carries the tool results back, so the
    // refusal is looked for in `requests[1]`.
    check(requests.size() == 2, fmt::format("{} requests, expected 2", requests.size()));
    check(contains(requests[1], "Rejected") && contains(requests[1], "approved"), "the approval change wasn't rejected");
    check(ctx.repo->read_text(path) == before, "the file changed before the review");

    // Accepts hunk 0 alone, the summary. Hunk 1, the log line, isn't named and so must not reach
    // the file.
    const ApplyResult applied = assistant.apply_review({{path, {0}}});
    check(applied.written == std::vector<std::string>{path}, "the file wasn't written");
    const std::string after = ctx.repo->read_text(path);
    check(contains(after, "Self-test summary"), "the accepted hunk isn't in the file");
    check(!contains(after, "Self-test log line"), "the rejected hunk was written");
    check(contains(after, "approved: no"), "approved changed");
    // Compares the exact JSON text, so it also requires that the web plugin is the only one and
    // that the request is written without spaces.
    check(contains(requests[0], R"("plugins":[{"id":"web"}])"), "web access on, but the request has no web plugin");
}

// The time is an argument of `select`, so a day can pass without waiting. The three calls share
// one provider, whose fetch counter runs on, and one cache folder, through which a later call
// finds the earlier prices.
void auto_model_choice(Ctx& ctx)
{
    const fs::path cache = ctx.scratch / "prices";
    std::error_code ignored;
    fs::create_directories(cache, ignored);
    ai::MockScript script;
    script.models = fixture_models();
    const ai::Provider mock = ai::Provider::mock(std::move(script));
    const AiSettings defaults;

    const ai::Selection first = ai::select(mock, cache, 1'800'000'000, defaults);
    check(first.model.id == "openai/gpt-6.1-sol", "auto picked " + first.model.id);
    check(first.header.label.starts_with("Auto · openai/gpt-6.1-sol · $4.50 / M tokens"),
          "header label: " + first.header.label);
    check(mock.models_fetches() == 1, "the model list wasn't fetched once");

    // 82,800 s after the first call, which is 23 hours: the cached prices still serve and the
    // counter stays at 1.
    const ai::Selection a_day_later = ai::select(mock, cache, 1'800'082'800, defaults);
    check(a_day_later.model.id == first.model.id, "the cached choice changed");
    check(mock.models_fetches() == 1, "prices were fetched again within 24 hours");

    // 90,000 s after the first call, which is 25 hours: past the limit, so a second fetch is due.
    ai::select(mock, cache, 1'800'090'000, defaults);
    check(mock.models_fetches() == 2, "prices weren't refreshed after 24 hours");
    check(ai::read_price_cache(ai::prices_path(cache)).has_value(), "prices.json wasn't written");
}

// Sends two messages in one session, with web access on and then off, and compares the two
// requests. No scripted answer asks for a tool, so a message makes a single request and the
// indexes 0 and 1 match the messages.
void web_toggle_off(Ctx& ctx)
{
    MockSession mock(ctx, script_with({{"ok", {}, 0, std::nullopt}, {"ok", {}, 0, std::nullopt}}));
    ai::Assistant& assistant = *mock.assistant;
    assistant.set_web_access(true);
    assistant.send("hello");
    // Also empties the queue up to this run's Finished; otherwise the next wait would stop at that
    // one and return too early.
    mock.wait_finished();

    assistant.set_web_access(false);
    // Loaded anew from the settings rather than asked of the assistant, which shows that the
    // switch was saved.
    check(!settings::load_ai_settings().web_access, "the web setting wasn't saved");
    assistant.send("hello again");
    mock.wait_finished();

    const std::vector<std::string> requests = assistant.recorded_requests();
    check(requests.size() == 2, fmt::format("{} requests", requests.size()));
    check(contains(requests[0], R"("id":"web")"), "the first request (web on) has no web plugin");
    // Looks for the key itself, so even an empty plugin list would fail.
    check(!contains(requests[1], R"("plugins")"), "the request with web off still has plugins");
    // The switch is saved beyond this session, so it is left on for whatever loads the settings
    // next.
    assistant.set_web_access(true);
}

}  // namespace agendo::selftest
