// The HTTPS client of the AI service, on libcurl's multi interface: HTTP/2
// where the server offers it, TLS verified against the system's
// certificates, a 20 s connect time-out and no read time-out (an answer may
// take as long as the model needs). A stop wakes the transfer at once
// (curl_multi_wakeup) instead of waiting for the next byte. Safe to use
// from several threads at once; connections are reused between requests.
#pragma once

#include "ai/runtime/stop_flag.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

struct HttpRequest {
    std::string url;
    std::optional<std::string> bearer_key;   // sent as "Authorization: Bearer …"; never in any error text
    std::optional<std::string> json_body;    // a POST with this body as application/json; absent: a GET
    std::vector<std::string> extra_headers;  // "Name: value"
};

// Receives the status and each piece of the body as it arrives; returns
// false to end the transfer there.
using BodySink = std::function<bool(long status, std::string_view bytes)>;

struct HttpOutcome {
    long status = 0;           // 0 when stopped before the status line
    bool stopped = false;      // the stop flag ended the transfer
    bool ended_early = false;  // the sink ended it
    bool body_broken = false;  // a non-200 body broke off; what the sink got is partial
};

class HttpClient {
public:
    static constexpr std::string_view user_agent = "AgendoScoutry/1.0.2";

    // Throws AiError (Other, "Couldn't set up HTTPS: …").
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends `request` and streams the response into `sink` until the body
    // ends, the sink ends it, or `stop` is set. Throws AiError (Network,
    // "Couldn't reach OpenRouter: …") when no status arrives or a 200 body
    // breaks off; exceptions from the sink pass through.
    HttpOutcome send(const HttpRequest& request, const BodySink& sink, const StopFlag& stop) const;

    // The whole body of a request that no stop interrupts.
    struct Response {
        long status = 0;
        std::string body;  // empty when a non-200 body broke off
    };
    Response fetch(const HttpRequest& request) const;

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace agendo::ai
