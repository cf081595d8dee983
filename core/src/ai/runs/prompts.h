// What the model is told: the conversation's system prompt, the block that
// shows it the current item or spec, and the fixed requests of the quick
// actions. The texts are the assistant's behaviour; change them deliberately.
// Every function reads files but never fails: an unreadable file reads as
// empty or is left out.
#pragma once

#include "ai/records.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace agendo::ai {

// The Expand Spec instruction used when Settings holds none.
std::string default_expand_instruction();

// Appends advice to start a New Chat when the service's message says the
// conversation no longer fits the model; kind, retry flag and link stay.
AiErrorInfo context_hint(AiErrorInfo error);

namespace prompt {

namespace fs = std::filesystem;

// Caps on the file text a prompt carries, so one large file can't crowd out the conversation.
inline constexpr std::size_t context_text_limit = 60'000;
inline constexpr std::size_t instructions_text_limit = 40'000;

// `text` cut to at most `max` bytes, never inside a UTF-8 character, with a
// notice that the rest is missing.
std::string clip(std::string_view text, std::size_t max);

// `context` is repo-relative; `today` is YYYY-MM-DD.
std::string system_prompt(const fs::path& root, const std::optional<std::string>& context, std::string_view today);
std::string context_block(const fs::path& root, std::string_view path);

std::string complete_prompt(std::string_view path, bool is_spec);
std::string expand_prompt(std::string_view path, std::string_view instruction);
std::string check_progress_prompt(std::string_view path);

}  // namespace prompt
}  // namespace agendo::ai
