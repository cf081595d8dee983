// The paths a repo object's caches keep, each held once as a name under its
// folder: a cache keeps a 4-byte id where it would keep a whole path, and the
// 10,000 items of a repo cost their names once instead of a path in every
// cache and kept walk. Ids are never reused and names never dropped: the table
// grows with the paths the object has met (some 30 bytes each besides the
// name), not with the calls made. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::scan {

class PathNames {
public:
    using Id = std::uint32_t;
    static constexpr Id none = ~Id(0);

    PathNames();

    // The id of `path` ("/"-separated; empty components are skipped), made
    // now when it has none.
    Id intern(std::string_view path);
    // The id of `path`, or `none` when it has none.
    Id find(std::string_view path) const;
    // The path of `id`, as `intern` was given it but for empty components.
    std::string path(Id id) const;
    std::size_t size() const;

private:
    // A name's bytes lie in `chunks_`, which never move.
    struct Node {
        Id parent;
        std::uint32_t length;
        const char* name;

        std::string_view view() const { return {name, length}; }
    };
    static constexpr Id absolute_root = 0;  // "/"
    static constexpr Id relative_root = 1;  // ""

    Id find_locked(Id parent, std::string_view name) const;
    Id intern_locked(Id parent, std::string_view name);
    std::size_t slot_of(Id parent, std::string_view name) const;
    void grow();
    const char* store(std::string_view name);

    mutable std::shared_mutex mutex_;
    std::deque<Node> nodes_;
    // Names packed one after another: a string each would cost a header and an allocation.
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;  // where the next name goes in the last chunk
    std::size_t free_left_ = 0;
    // Open addressing by (parent, name), at most half full; `none` marks a free slot.
    std::vector<Id> slots_;
};

}  // namespace agendo::scan
