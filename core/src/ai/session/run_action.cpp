/*
 * Finds an action's name by the variant's index, so the names must keep the order of the variant's
 * alternatives.
 */
#include "ai/session/run_action.h"

namespace agendo::ai {

std::string_view action_name(const RunAction& action)
{
    static constexpr std::string_view names[] = {"chat", "complete", "expand", "check-progress", "check-folder",
                                                 "retry"};
    return names[action.value.index()];
}

}  // namespace agendo::ai
