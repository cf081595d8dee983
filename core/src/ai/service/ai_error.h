// The assistant's errors as the user sees them, and how each failure of the
// AI service becomes one. Messages never carry the API key: they are built
// from statuses, response bodies and transport texts only.
#pragma once

#include "ai/records.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace agendo::ai {

// Where the user manages keys and credit, offered as the error's link.
inline constexpr std::string_view keys_page = "https://openrouter.ai/settings/keys";
inline constexpr std::string_view credits_page = "https://openrouter.ai/settings/credits";

// `retryable` and `link` follow from the kind alone.
AiErrorInfo ai_error(AiErrorKind kind, std::string message);

// The error for an HTTP status other than 200 with its response body: 401
// KeyRejected, 402 OutOfCredit, 429 RateLimited, the rest Other with
// the body's `error.message` (or its first 300 characters) as the detail.
AiErrorInfo error_for_status(std::uint16_t status, std::string_view body);

// The service could not be reached, or the connection broke: Network,
// "Couldn't reach OpenRouter: " and the transport's own text.
AiErrorInfo network_error(std::string_view transport_text);

// How the service's clients report an AiErrorInfo.
class AiError : public std::exception {
public:
    explicit AiError(AiErrorInfo info) : info_(std::move(info)) {}
    const AiErrorInfo& info() const { return info_; }
    const char* what() const noexcept override { return info_.message.c_str(); }

private:
    AiErrorInfo info_;
};

}  // namespace agendo::ai
