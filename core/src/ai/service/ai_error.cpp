/*
 * Turns failed statuses and transport texts into errors for the user. `error_for_status` and
 * `network_error` choose a kind and a message, and both finish in `ai_error`, which derives the
 * retry flag and the link from the kind. Response bodies are parsed without exceptions, so a body
 * that isn't JSON still yields a message.
 */
#include "ai/service/ai_error.h"

#include "base/utf8.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace agendo::ai {

namespace {

// The body's `error.message`, else its first 300 characters.
std::string detail_of(std::string_view body)
{
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_discarded()) {
        const auto pointer = nlohmann::json::json_pointer("/error/message");
        if (json.contains(pointer) && json.at(pointer).is_string()) return json.at(pointer).get<std::string>();
    }
    // Counts characters rather than bytes, so the cut doesn't split a multi-byte character.
    std::size_t at = 0;
    for (int chars = 0; chars < 300 && at < body.size(); ++chars) utf8::next_char(body, at);
    return utf8::lossy(body.substr(0, at));
}

}  // namespace

AiErrorInfo ai_error(AiErrorKind kind, std::string message)
{
    AiErrorInfo info{kind, std::move(message), false, {}};
    // Info starts as not retryable and without a link; each case sets only what differs.
    switch (kind) {
    case AiErrorKind::KeyRejected:
    case AiErrorKind::NoKey: info.link = keys_page; break;
    case AiErrorKind::OutOfCredit: info.link = credits_page; break;
    case AiErrorKind::RateLimited:
    case AiErrorKind::Network:
    case AiErrorKind::Other: info.retryable = true; break;
    case AiErrorKind::NotApproved: break;
    }
    return info;
}

AiErrorInfo error_for_status(std::uint16_t status, std::string_view body)
{
    // The texts for 401 and 402 ignore the body. A 503 whose `error.message` is "busy" becomes
    // "OpenRouter returned HTTP 503. busy".
    switch (status) {
    case 401: return ai_error(AiErrorKind::KeyRejected, "Key rejected. Check the OpenRouter API key in Settings.");
    case 402: return ai_error(AiErrorKind::OutOfCredit, "Out of credit. Add credits on OpenRouter to continue.");
    case 429: return ai_error(AiErrorKind::RateLimited, "OpenRouter is rate limiting requests. " + detail_of(body));
    default:
        return ai_error(AiErrorKind::Other, fmt::format("OpenRouter returned HTTP {}. {}", status, detail_of(body)));
    }
}

AiErrorInfo network_error(std::string_view transport_text)
{
    return ai_error(AiErrorKind::Network, fmt::format("Couldn't reach OpenRouter: {}", transport_text));
}

}  // namespace agendo::ai
