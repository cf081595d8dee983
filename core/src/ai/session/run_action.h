// What a run does, as the caller asked for it.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace agendo::ai {

struct RunAction {
    struct Chat {
        std::string text;
    };
    struct Complete {};
    struct Expand {};
    struct CheckProgress {};
    struct CheckFolder {
        std::string folder;  // repo-relative agendo folder
    };
    struct Retry {};

    std::variant<Chat, Complete, Expand, CheckProgress, CheckFolder, Retry> value;
};

// The `action` of the run's Started event.
std::string_view action_name(const RunAction& action);

}  // namespace agendo::ai
