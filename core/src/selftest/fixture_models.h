// The model list the mock service answers with in the assistant steps: six
// models whose prices make the automatic choice "openai/gpt-6.1-sol" at $4.50
// per million tokens with the default weights (3 input, 1 output), beating
// the newest Claude Sonnet at $6.00; the cheaper Opus, Astra and older Sonnet
// entries, and the ":online" variant, are no candidates.
#pragma once

#include <nlohmann/json.hpp>

namespace agendo::selftest {

// A `/models` answer: {"data": [...]}, a fresh value on every call.
nlohmann::json fixture_models();

}  // namespace agendo::selftest
