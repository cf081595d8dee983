/*
 * Turns assistant events into transcript entries for one conversation. Event kinds without a
 * branch here leave the transcript unchanged.
 */
#include "ai/session/state.h"

#include <type_traits>

namespace agendo::ai {

void record_in_transcript(std::vector<TranscriptEntry>& transcript, const AssistantEvent& event)
{
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AssistantEvent::Notice>) {
                transcript.push_back({"notice", e.text});
            } else if constexpr (std::is_same_v<E, AssistantEvent::TextDelta>) {
                // Only the last entry is extended. Deltas "Hel" and "lo" give one entry "Hello",
                // but a tool line between them makes the second delta start a new "assistant"
                // entry.
                if (!transcript.empty() && transcript.back().role == "assistant") {
                    transcript.back().text += e.text;
                } else {
                    transcript.push_back({"assistant", e.text});
                }
            } else if constexpr (std::is_same_v<E, AssistantEvent::ToolActivity>) {
                transcript.push_back({"tool", e.summary});
            } else if constexpr (std::is_same_v<E, AssistantEvent::Error>) {
                transcript.push_back({"error", e.error.message});
            }
        },
        event.value);
}

}  // namespace agendo::ai
