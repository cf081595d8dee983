// The AI service a session talks to: the real chat-completions service over
// HTTPS, or the scripted mock. This is the session's one way to the
// service: `chat` for each model turn, `models` and `key_info` for the
// catalogue and the key test. Every failure is an AiError whose message is
// shown to the user unchanged.
//
// A Provider is a cheap handle: copies share one HTTPS client (and its
// connection pool) or one mock state. Safe to use from several threads.
//
// A run calls `chat` on one of its runtime's workers (ai/runtime/executor.h)
// with the session's StopFlag; the callback sees each text piece on that
// worker as it arrives, and the returned ChatResponse holds the whole turn:
// text, tool calls in slot order, cost. `chat` blocks until the turn ends,
// fails, or the flag is set, so Stop needs nothing more than `request_stop`.
#pragma once

#include "ai/records.h"
#include "ai/runtime/clock.h"
#include "ai/runtime/stop_flag.h"
#include "ai/service/chat.h"
#include "ai/service/mock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace agendo::ai {

class HttpClient;

// AGENDO_SCOUTRY_OPENROUTER_URL when set and not empty, else the service's
// public API base; without trailing slashes.
std::string base_url();

class Provider {
public:
    // The mock of the script that AGENDO_SCOUTRY_AI_MOCK names when it is set
    // and not empty, else the real service at `base_url()`. Reads the
    // environment (and the script) anew on every call. Throws AiError.
    static Provider from_env();
    static Provider real(std::string base_url);
    static Provider mock(MockScript script);
    // Throws AiError (Other): "Couldn't read the mock script <path>: …" or
    // "The mock script <path> isn't valid: …".
    static Provider mock_from_file(const std::string& path);

    bool is_mock() const { return std::holds_alternative<std::shared_ptr<MockState>>(service_); }

    // One model turn: POSTs `body` (compact JSON, keys in byte order) to
    // "/chat/completions" with the bearer `key` and streams the answer,
    // passing each text piece to `on_text`. A rate-limited answer is sent
    // again after 1, 4 and 16 s; the fourth refusal is the error.
    //
    // Setting `stop` ends the turn at once with what arrived so far, as a
    // success: during the stream, during a rate-limit wait (no further
    // request goes out), or while connecting. The mock ignores `key` and
    // never retries.
    ChatResponse chat(std::string_view key, const nlohmann::json& body, const TextCallback& on_text,
                      const StopFlag& stop) const;

    // The parsed answer of GET "/models", sent without authorisation; throws
    // AiError (Other, "The model list isn't valid JSON: …" for a bad body).
    nlohmann::json models() const;
    // GET "/key" with the bearer `key`; the mock answers from its script.
    KeyInfo key_info(std::string_view key) const;

    // The chat bodies the mock received, in order; empty for the real service.
    std::vector<std::string> recorded_requests() const;
    // The model-list requests the mock answered; 0 for the real service.
    std::uint64_t models_fetches() const;

    // Replaces the clock of the rate-limit waits (tests).
    void set_clock(std::shared_ptr<const Clock> clock) { clock_ = std::move(clock); }

private:
    struct Real {
        std::shared_ptr<const HttpClient> client;
        std::string base_url;
    };

    explicit Provider(std::variant<Real, std::shared_ptr<MockState>> service);
    ChatResponse real_chat_once(const Real& real, std::string_view key, const std::string& body,
                                const TextCallback& on_text, const StopFlag& stop) const;

    std::variant<Real, std::shared_ptr<MockState>> service_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace agendo::ai
