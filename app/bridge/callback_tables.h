// What the generated callback table functions share: running a listener call
// for the core and reporting its failure in the core's status, and freeing a
// listener's handle.
#pragma once

#include "agendo_core.h"
#include "bridge/handle_map.h"

#include <cstdio>
#include <functional>
#include <string_view>

namespace agendo::ui {

// Runs `body` (get the listener, lift the argument, call it); a failure sets
// status code 2 with the error's plain text in a core buffer.
void runCallbackTableFunction(CallStatus* status, const std::function<void()>& body) noexcept;

// Drops the map's reference to the listener under `handle`, after the lock is
// released; a missing handle gets one diagnostic line and nothing else.
template <class Value>
void freeCallbackHandle(HandleMap<Value>& map, std::uint64_t handle, std::string_view interfaceName)
{
    if (!map.tryRemove(handle)) {
        std::printf("callback interface %.*s: handle missing in callbackFree\n", int(interfaceName.size()),
                    interfaceName.data());
        std::fflush(stdout);
    }
}

}  // namespace agendo::ui
