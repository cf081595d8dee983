#include "repo/scan/path_names.h"

#include <algorithm>
#include <functional>

namespace agendo::scan {
namespace {

constexpr std::size_t chunk_size = 16 * 1024;

// Calls `each` with every non-empty "/"-separated component of `path`, until it returns false.
template <typename Each>
bool for_each_component(std::string_view path, Each each)
{
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at && !each(path.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

PathNames::PathNames()
{
    auto& slots = slot_tables_.emplace_back(std::make_unique<Slots>(Slots{1023, std::make_unique<std::atomic<Id>[]>(1024)}));
    std::fill_n(slots->at.get(), 1024, none);
    slots_.store(slots.get(), std::memory_order_release);
    append({none, 0, ""});
    append({none, 0, ""});
}

const PathNames::Node& PathNames::node(Id id) const
{
    // The id was handed out after its node was written, so the node is seen
    // whole; the table of blocks may have been replaced since, by a copy.
    return blocks_.load(std::memory_order_acquire)->at[id / block_nodes][id % block_nodes];
}

const char* PathNames::store(std::string_view name)
{
    // A name this long (none the file system gives) has a chunk of its own.
    const bool own_chunk = name.size() > chunk_size / 4;
    if (own_chunk || name.size() > free_left_) {
        char* chunk = chunks_.emplace_back(std::make_unique<char[]>(own_chunk ? name.size() : chunk_size)).get();
        if (own_chunk) {
            std::copy(name.begin(), name.end(), chunk);
            return chunk;
        }
        free_ = chunk;
        free_left_ = chunk_size;
    }
    char* at = free_;
    free_ = std::copy(name.begin(), name.end(), free_);
    free_left_ -= name.size();
    return at;
}

void PathNames::append(const Node& added)
{
    const std::size_t id = count_.load(std::memory_order_relaxed);
    if (id % block_nodes == 0) {
        Blocks* blocks = blocks_.load(std::memory_order_relaxed);
        const std::size_t block = id / block_nodes;
        if (!blocks || block == blocks->capacity) {
            // Lookups under way keep reading the old table: the new one is a copy, published whole.
            const std::size_t capacity = blocks ? blocks->capacity * 2 : 16;
            auto& grown = block_tables_.emplace_back(std::make_unique<Blocks>(Blocks{capacity, std::make_unique<Node*[]>(capacity)}));
            if (blocks) std::copy_n(blocks->at.get(), blocks->capacity, grown->at.get());
            blocks = grown.get();
            blocks->at[block] = node_blocks_.emplace_back(std::make_unique<Node[]>(block_nodes)).get();
            blocks_.store(blocks, std::memory_order_release);
        } else {
            blocks->at[block] = node_blocks_.emplace_back(std::make_unique<Node[]>(block_nodes)).get();
        }
    }
    node_blocks_.back()[id % block_nodes] = added;
    count_.store(id + 1, std::memory_order_release);
}

std::pair<std::size_t, PathNames::Id> PathNames::slot_of(const Slots& slots, Id parent, std::string_view name) const
{
    const std::size_t hash = std::hash<std::string_view>{}(name) ^ (std::size_t(parent) * 0x9E3779B97F4A7C15ULL);
    for (std::size_t slot = hash & slots.mask;; slot = (slot + 1) & slots.mask) {
        const Id id = slots.at[slot].load(std::memory_order_acquire);
        if (id == none) return {slot, none};
        const Node& met = node(id);
        if (met.parent == parent && met.view() == name) return {slot, id};
    }
}

PathNames::Id PathNames::find_in(Id parent, std::string_view name) const
{
    const Slots* slots = slots_.load(std::memory_order_acquire);
    while (true) {
        // Not read from the slot again: a name added meanwhile may have taken the free slot seen.
        if (const Id id = slot_of(*slots, parent, name).second; id != none) return id;
        // A table outgrown meanwhile lacks the names added since.
        const Slots* now = slots_.load(std::memory_order_acquire);
        if (now == slots) return none;
        slots = now;
    }
}

PathNames::Id PathNames::intern_locked(Id parent, std::string_view name)
{
    Slots* slots = slots_.load(std::memory_order_relaxed);
    auto [slot, known] = slot_of(*slots, parent, name);
    if (known != none) return known;
    const auto id = Id(count_.load(std::memory_order_relaxed));
    if ((std::size_t(id) + 1) * 2 > slots->mask + 1) {
        grow_slots();
        slots = slots_.load(std::memory_order_relaxed);
        slot = slot_of(*slots, parent, name).first;
    }
    append({parent, std::uint32_t(name.size()), store(name)});
    // Published once its node is written: a lookup that finds the id sees the node whole.
    slots->at[slot].store(id, std::memory_order_release);
    return id;
}

void PathNames::grow_slots()
{
    const Slots& old = *slots_.load(std::memory_order_relaxed);
    const std::size_t size = (old.mask + 1) * 2;
    auto& grown = slot_tables_.emplace_back(std::make_unique<Slots>(Slots{size - 1, std::make_unique<std::atomic<Id>[]>(size)}));
    std::fill_n(grown->at.get(), size, none);
    const auto count = Id(count_.load(std::memory_order_relaxed));
    for (Id id = relative_root + 1; id < count; ++id) {
        const Node& moved = node(id);
        grown->at[slot_of(*grown, moved.parent, moved.view()).first].store(id, std::memory_order_relaxed);
    }
    slots_.store(grown.get(), std::memory_order_release);
}

PathNames::Id PathNames::intern(std::string_view path)
{
    // Most paths a walk interns were met before, or their folders were: the
    // threads of a walk look them up side by side, and the lock is held only
    // for the names that are new.
    Id id = path.starts_with('/') ? absolute_root : relative_root;
    std::size_t known = 0;  // where the names not found start
    const bool found_all = for_each_component(path, [&](std::string_view name) {
        const Id found = find_in(id, name);
        if (found == none) return false;
        id = found;
        known = std::size_t(name.data() + name.size() - path.data());
        return true;
    });
    if (found_all) return id;
    const std::lock_guard lock(mutex_);
    for_each_component(path.substr(known), [&](std::string_view name) {
        id = intern_locked(id, name);
        return true;
    });
    return id;
}

PathNames::Id PathNames::find(std::string_view path) const
{
    Id id = path.starts_with('/') ? absolute_root : relative_root;
    for_each_component(path, [&](std::string_view name) {
        id = find_in(id, name);
        return id != none;
    });
    return id;
}

std::string PathNames::path(Id id) const
{
    // Sized first, then written from its end: no list of names on the way.
    std::size_t length = 0;
    Id top = id;
    for (; top > relative_root; top = node(top).parent) length += node(top).length + 1;
    if (top == absolute_root && length == 0) return "/";
    if (top == relative_root && length > 0) --length;  // no "/" before the first name
    std::string path(length, '\0');
    write_names(id, relative_root, path);
    return path;
}

PathNames::Id PathNames::parent(Id id) const
{
    return id > relative_root ? node(id).parent : id;
}

bool PathNames::path_below(Id id, Id folder, std::string& rel) const
{
    std::size_t length = 0;
    for (Id at = id; at != folder; at = node(at).parent) {
        if (at <= relative_root) return false;
        length += node(at).length + 1;
    }
    if (length == 0) return false;
    rel.resize(length - 1);
    write_names(id, folder, rel);
    return true;
}

void PathNames::write_names(Id id, Id above, std::string& out) const
{
    std::size_t end = out.size();
    for (Id at = id; at != above && at > relative_root; at = node(at).parent) {
        const Node& met = node(at);
        end -= met.length;
        std::copy_n(met.name, met.length, out.data() + end);
        if (end > 0) out[--end] = '/';
    }
}

std::size_t PathNames::size() const
{
    return count_.load(std::memory_order_acquire);
}

}  // namespace agendo::scan
