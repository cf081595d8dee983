// Which model a conversation talks to, what the panel header says about it,
// and switching an open conversation when the model setting changes. The
// session calls these under its model lock and emits what they return; the
// functions themselves keep no state and never touch the repo.
#pragma once

#include "ai/records.h"
#include "ai/service/provider.h"
#include "settings/settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace agendo::ai {

struct Selection {
    ModelInfo model;
    ModelHeader header;
    // Set when a fixed model id is in no catalogue: a run uses it anyway, a switch refuses it.
    std::optional<std::string> unavailable_reason;
};

// The conversation's model. Automatic mode takes the cached choice while
// `prices.json` is fresh, else fetches the catalogue (rewriting both caches),
// falling back to a stale cached choice when the fetch fails. Fixed mode
// never fails: an id missing from every list becomes a placeholder model.
// Throws AiError.
Selection select(const Provider& provider, const std::filesystem::path& config_dir, std::int64_t now,
                 const AiSettings& settings);

ModelHeader header_for(const ModelInfo& model, const AiSettings& settings, std::optional<std::string> notice);
// "auto", or the trimmed model id: equal keys name the same model setting.
std::string setting_key(const AiSettings& settings);
// The header before the first choice.
std::string unchosen_label(const AiSettings& settings);
// The automatic rule explained with the weights of the saved settings.
std::string auto_model_explanation();

// What saving the settings does to a conversation.
enum class SettingChange {
    Unchanged,       // same model setting: nothing but web access to re-read
    Cleared,         // no model chosen yet: take the new key and emit `cleared_event`
    SwitchAfterRun,  // a run is going: set the switch-pending flag and emit `switch_pending_notice`
    SwitchNow,
};
SettingChange setting_change(std::string_view conversation_key, const AiSettings& settings, bool model_chosen,
                             bool running);
AssistantEvent::ModelCleared cleared_event(const AiSettings& settings);
std::string switch_pending_notice(const AiSettings& settings);

// The new model of a switch away from `old_id`, or the error to emit, in
// which case the conversation keeps its model and its setting key.
std::variant<Selection, AiErrorInfo> select_for_switch(const Provider& provider,
                                                       const std::filesystem::path& config_dir, std::int64_t now,
                                                       const AiSettings& settings, std::string_view old_id);
// The events after the switched model was stored, in order; `estimated_tokens`
// is the conversation's size when it was stored.
std::vector<AssistantEvent> switched_events(const Selection& selection, std::string_view old_id,
                                            std::uint64_t estimated_tokens);

}  // namespace agendo::ai
