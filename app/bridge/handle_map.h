// Objects of the application lent to the core as integer handles: listeners
// (one map per listener interface) and the continuations of asynchronous
// calls. Handles count from 1 in each map and are never reused; the map holds
// each value alive until its handle is removed.
#pragma once

#include "bridge/bridge_error.h"
#include "bridge/fatal.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace agendo::ui {

template <class Value>
class HandleMap {
public:
    std::uint64_t insert(Value value)
    {
        std::lock_guard guard(lock_);
        if (currentHandle_ == std::numeric_limits<std::uint64_t>::max()) fatalError("handle map overflow");
        const std::uint64_t handle = currentHandle_++;
        map_.emplace(handle, std::move(value));
        return handle;
    }

    // A copy of the value; the caller uses it after the lock is released.
    Value get(std::uint64_t handle) const
    {
        std::lock_guard guard(lock_);
        const auto found = map_.find(handle);
        if (found == map_.end()) throw BridgeInternalError(BridgeInternalError::Kind::unexpectedStaleHandle);
        return found->second;
    }

    Value remove(std::uint64_t handle)
    {
        std::optional<Value> value = tryRemove(handle);
        if (!value) throw BridgeInternalError(BridgeInternalError::Kind::unexpectedStaleHandle);
        return std::move(*value);
    }

    std::optional<Value> tryRemove(std::uint64_t handle)
    {
        std::lock_guard guard(lock_);
        const auto found = map_.find(handle);
        if (found == map_.end()) return std::nullopt;
        Value value = std::move(found->second);
        map_.erase(found);
        return value;
    }

    std::size_t size() const
    {
        std::lock_guard guard(lock_);
        return map_.size();
    }

private:
    mutable std::mutex lock_;
    std::unordered_map<std::uint64_t, Value> map_;
    std::uint64_t currentHandle_ = 1;
};

}  // namespace agendo::ui
