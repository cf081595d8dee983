// The conversation of one assistant session, read and changed only under the
// session's state lock.
#pragma once

#include "ai/records.h"
#include "ai/runs/model_choice.h"
#include "ai/runtime/one_shot.h"
#include "ai/review/staging.h"
#include "settings/settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace agendo::ai {

using AnswerSender = OneShotSender<std::vector<std::string>>;

struct State {
    std::optional<std::pair<ModelInfo, ModelHeader>> chosen;
    nlohmann::json messages = nlohmann::json::array();  // the chat history without the system prompt
    std::vector<TranscriptEntry> transcript;
    std::optional<std::string> system;
    std::optional<std::string> context;  // repo-relative Markdown path of the item or spec
    std::optional<std::string> last_context_sent;
    std::optional<std::string> model_setting_key;  // "auto" or the trimmed model id
    std::map<std::uint64_t, AnswerSender> pending_questions;
    Staging staging;
    double total_cost = 0.0;
    bool running = false;
    bool switch_pending = false;
    // Renewed by every new conversation, so that a run of an earlier one can
    // tell that the history it would write to is gone.
    std::uint64_t generation = 0;
};

// Adds what `event` shows to the transcript: notices, tool lines, errors and
// the streamed answer text, which joins the reply's "assistant" entry.
void record_in_transcript(std::vector<TranscriptEntry>& transcript, const AssistantEvent& event);

}  // namespace agendo::ai
