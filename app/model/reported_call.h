// A repository call the user asked for, whose failure reaches the user through
// Workspace::report: the call's result, or nothing when it failed.
#pragma once

#include "bridge/agendo_error.h"
#include "model/workspace.h"

#include <optional>
#include <type_traits>

namespace agendo::ui {

// For a call without a result, true when it succeeded.
template <class Call>
auto reportedCall(Workspace& workspace, Call call)
{
    using Result = std::invoke_result_t<Call>;
    try {
        if constexpr (std::is_void_v<Result>) {
            call();
            return true;
        } else {
            return std::optional<Result>(call());
        }
    } catch (const AgendoError& error) {
        workspace.report(error);
        if constexpr (std::is_void_v<Result>) return false;
        else return std::optional<Result>();
    }
}

}  // namespace agendo::ui
