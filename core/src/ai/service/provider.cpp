/*
 * Answers each service call from the scripted mock when the variant holds one, else over HTTPS. A
 * real chat turns its body into text once, and `real_chat_once` sends that text for each attempt.
 * The answer's bytes pass through Utf8ChunkDecoder into SseAccumulator, which calls `on_text` and
 * at the end builds the ChatResponse. For the real service, an HTTP status other than 200 becomes
 * an AiError through `error_for_status`, unless a stop came first.
 */
#include "ai/service/provider.h"

#include "ai/service/ai_error.h"
#include "ai/service/http_client.h"
#include "ai/service/sse.h"
#include "ai/service/strict_json.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace agendo::ai {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr std::string_view public_base_url = "https://openrouter.ai/api/v1";
// Sent as HTTP-Referer so the service can attribute requests to the application.
constexpr std::string_view project_page = "https://github.com/agendo-scoutry";
// The wait before each repeat, indexed by the retries already made: 0 gives 1 s, 1 gives 4 s, 2
// gives 16 s. The length of the array is also the retry limit, so another entry here means another
// paid attempt.
constexpr std::array<Clock::duration, 3> rate_limit_waits{1s, 4s, 16s};

}  // namespace

std::string base_url()
{
    const char* value = std::getenv("AGENDO_SCOUTRY_OPENROUTER_URL");
    // An empty variable counts as unset. Trailing slashes go because the callers append paths that
    // begin with one: a value ending in "/v1//" becomes "/v1", and the model list is then fetched
    // from "/v1/models".
    std::string url = value != nullptr && *value != '\0' ? value : std::string(public_base_url);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

Provider::Provider(std::variant<Real, std::shared_ptr<MockState>> service)
    : service_(std::move(service)), clock_(std::make_shared<SteadyClock>())
{
}

Provider Provider::from_env()
{
    const char* script = std::getenv("AGENDO_SCOUTRY_AI_MOCK");
    if (script != nullptr && *script != '\0' && utf8::is_valid(script)) return mock_from_file(script);
    return real(base_url());
}

Provider Provider::real(std::string base_url) { return Provider(Real{std::make_shared<HttpClient>(), std::move(base_url)}); }

Provider Provider::mock(MockScript script) { return Provider(std::make_shared<MockState>(std::move(script))); }

Provider Provider::mock_from_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // An empty script sets the fail bit of `text`, not of `file`, so it passes this check and
    // reaches `parse_mock_script` as an empty string.
    if (!file || file.bad())
        throw AiError(ai_error(AiErrorKind::Other,
                               fmt::format("Couldn't read the mock script {}: {}", path, std::strerror(errno))));
    try {
        return mock(parse_mock_script(text.str()));
    } catch (const JsonError& error) {
        throw AiError(ai_error(AiErrorKind::Other, fmt::format("The mock script {} isn't valid: {}", path, error.what())));
    }
}

ChatResponse Provider::chat(std::string_view key, const json& body, const TextCallback& on_text,
                            const StopFlag& stop) const
{
    if (const auto* mock = std::get_if<std::shared_ptr<MockState>>(&service_)) return mock_chat(**mock, body, on_text, stop);
    const Real& real = std::get<Real>(service_);
    // Made once before the loop, so every attempt sends the same bytes.
    const std::string body_text = compact_json(body);
    for (std::size_t retries = 0;; ++retries) {
        try {
            return real_chat_once(real, key, body_text, on_text, stop);
        } catch (const AiError& error) {
            // Errors other than a rate limit leave at once. With three waits, the failures at
            // retries 0, 1 and 2 are followed by a wait, and the one at retries 3 is thrown on to
            // the caller.
            if (error.info().kind != AiErrorKind::RateLimited || retries == rate_limit_waits.size()) throw;
        }
        // A stop during the back-off ends the turn like a stopped stream: no further paid request.
        if (!clock_->wait_for(rate_limit_waits[retries], stop)) return {};
    }
}

// One attempt. The decoder and the accumulator are local, so a half-read line or a split character
// can't leak from a refused attempt into the next.
ChatResponse Provider::real_chat_once(const Real& real, std::string_view key, const std::string& body,
                                      const TextCallback& on_text, const StopFlag& stop) const
{
    HttpRequest request{real.base_url + "/chat/completions", std::string(key), body,
                        {fmt::format("HTTP-Referer: {}", project_page), "X-Title: Agendo Scoutry"}};
    SseAccumulator events;
    Utf8ChunkDecoder decoder;
    std::string error_body;
    const HttpOutcome outcome = real.client->send(
        request,
        [&](long status, std::string_view bytes) {
            // The body of a failed request isn't an event stream: it is collected whole for the
            // error message and never reaches `on_text`.
            if (status != 200) {
                error_body.append(bytes);
                return true;
            }
            events.push(decoder.decode(bytes), on_text);
            // False once "[DONE]" has come or a stop is requested, which ends the transfer without
            // waiting for the service to close it.
            return !events.done() && !stop.stop_requested();
        },
        stop);
    // The stop is tested before the status, so a request stopped before its 200 arrived returns an
    // empty turn instead of an error.
    if (!outcome.stopped && outcome.status != 200) {
        // A body that broke off could give a garbled detail, so the error then rests on the status
        // alone.
        if (outcome.body_broken) error_body.clear();
        throw AiError(error_for_status(static_cast<std::uint16_t>(outcome.status), utf8::lossy(error_body)));
    }
    // Bytes still held at the regular end of the body are a character that will never be
    // completed. After a stop or an early end they are merely cut off, so no U+FFFD is made of
    // them.
    if (!outcome.stopped && !outcome.ended_early) events.push(decoder.flush(), on_text);
    return events.finish();
}

json Provider::models() const
{
    if (const auto* mock = std::get_if<std::shared_ptr<MockState>>(&service_)) return mock_models(**mock);
    const Real& real = std::get<Real>(service_);
    const HttpClient::Response response = real.client->fetch({real.base_url + "/models", std::nullopt, std::nullopt, {}});
    if (response.status != 200)
        throw AiError(error_for_status(static_cast<std::uint16_t>(response.status), utf8::lossy(response.body)));
    try {
        return json::parse(response.body);
    } catch (const json::exception& error) {
        throw AiError(ai_error(AiErrorKind::Other, fmt::format("The model list isn't valid JSON: {}", error.what())));
    }
}

KeyInfo Provider::key_info(std::string_view key) const
{
    if (const auto* mock = std::get_if<std::shared_ptr<MockState>>(&service_)) return mock_key_info(**mock);
    const Real& real = std::get<Real>(service_);
    const HttpClient::Response response = real.client->fetch({real.base_url + "/key", std::string(key), std::nullopt, {}});
    if (response.status != 200)
        throw AiError(error_for_status(static_cast<std::uint16_t>(response.status), utf8::lossy(response.body)));
    // Parsing without exceptions yields a discarded value for bad JSON, which isn't an object. A
    // 200 with an unreadable body therefore still counts as success and returns a default KeyInfo,
    // unlike `models`, which throws.
    const json body = json::parse(response.body, nullptr, false);
    const json data = body.is_object() && body.contains("data") ? body["data"] : json();
    KeyInfo info;
    if (!data.is_object()) return info;
    if (data.contains("label") && data["label"].is_string()) info.label = data["label"].get<std::string>();
    // Each type is checked before `get`, which would throw on a mismatch; a null limit leaves the
    // field at its default.
    if (data.contains("limit_remaining") && data["limit_remaining"].is_number())
        info.limit_remaining = data["limit_remaining"].get<double>();
    if (data.contains("usage") && data["usage"].is_number()) info.usage = data["usage"].get<double>();
    // Only the JSON value true counts; 1 or "true" gives false.
    info.is_free_tier = data.contains("is_free_tier") && data["is_free_tier"] == true;
    return info;
}

std::vector<std::string> Provider::recorded_requests() const
{
    const auto* mock = std::get_if<std::shared_ptr<MockState>>(&service_);
    if (!mock) return {};
    // The copy is made while the lock is held, since a chat on another thread may be adding to the
    // list.
    std::lock_guard lock((*mock)->mutex);
    return (*mock)->recorded_requests;
}

std::uint64_t Provider::models_fetches() const
{
    const auto* mock = std::get_if<std::shared_ptr<MockState>>(&service_);
    if (!mock) return 0;
    std::lock_guard lock((*mock)->mutex);
    return (*mock)->models_fetches;
}

}  // namespace agendo::ai
