// The paths a repo object's caches keep, each held once as a name under its
// folder: a cache keeps a 4-byte id where it would keep a whole path, and the
// 10,000 items of a repo cost their names once instead of a path in every
// cache and kept walk. Ids are never reused and names never dropped: the table
// grows with the paths the object has met (some 30 bytes each besides the
// name), not with the calls made. Thread-safe: the threads of a walk look up
// names met before side by side without taking a lock, as nothing a lookup
// reads is ever changed once published; only a new name takes the lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::scan {

class PathNames {
public:
    using Id = std::uint32_t;
    static constexpr Id none = ~Id(0);

    PathNames();
    PathNames(const PathNames&) = delete;
    PathNames& operator=(const PathNames&) = delete;

    // The id of `path` ("/"-separated; empty components are skipped), made
    // now when it has none.
    Id intern(std::string_view path);
    // The id of `path`, or `none` when it has none.
    Id find(std::string_view path) const;
    // The path of `id`, as `intern` was given it but for empty components.
    std::string path(Id id) const;
    // The id of the folder `id` lies in; "/" and "" are their own.
    Id parent(Id id) const;
    // The path of `id` below `folder` (names joined by "/") in `rel`; false
    // when `id` doesn't lie below `folder`.
    bool path_below(Id id, Id folder, std::string& rel) const;
    std::size_t size() const;

private:
    // A name's bytes lie in `chunks_`, which never move.
    struct Node {
        Id parent;
        std::uint32_t length;
        const char* name;

        std::string_view view() const { return {name, length}; }
    };
    // Nodes a block at a time: a block never moves, so a node's address holds
    // while more are added.
    static constexpr std::size_t block_nodes = 1024;
    struct Blocks {
        std::size_t capacity;
        std::unique_ptr<Node*[]> at;
    };
    // Open addressing by (parent, name), at most half full; `none` marks a free slot.
    struct Slots {
        std::size_t mask;
        std::unique_ptr<std::atomic<Id>[]> at;
    };
    static constexpr Id absolute_root = 0;  // "/"
    static constexpr Id relative_root = 1;  // ""

    const Node& node(Id id) const;
    // The slot of `slots` that holds (parent, name) and its id, or the free slot where it would go
    // and `none`. The id is the one read while probing: the slot may be taken by another name the
    // moment after it was seen free.
    std::pair<std::size_t, Id> slot_of(const Slots& slots, Id parent, std::string_view name) const;
    Id find_in(Id parent, std::string_view name) const;
    // The names from `id` up to `above` (not included) into the end of `out`, "/" before each but the first in `out`.
    void write_names(Id id, Id above, std::string& out) const;
    Id intern_locked(Id parent, std::string_view name);
    void append(const Node& node);
    void grow_slots();
    const char* store(std::string_view name);

    std::mutex mutex_;  // taken by those adding a name
    std::atomic<std::size_t> count_{0};
    std::atomic<Blocks*> blocks_{nullptr};
    std::atomic<Slots*> slots_{nullptr};
    // Every table made, the current one last: a lookup under way may still
    // read one outgrown, and together those are smaller than the current one.
    std::vector<std::unique_ptr<Blocks>> block_tables_;
    std::vector<std::unique_ptr<Slots>> slot_tables_;
    std::vector<std::unique_ptr<Node[]>> node_blocks_;
    // Names packed one after another: a string each would cost a header and an allocation.
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;  // where the next name goes in the last chunk
    std::size_t free_left_ = 0;
};

}  // namespace agendo::scan
