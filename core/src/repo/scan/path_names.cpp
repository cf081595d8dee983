#include "repo/scan/path_names.h"

#include <algorithm>
#include <functional>

namespace agendo::scan {
namespace {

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

namespace {

constexpr std::size_t chunk_size = 16 * 1024;

}  // namespace

PathNames::PathNames() : slots_(1024, none)
{
    nodes_.push_back({none, 0, ""});
    nodes_.push_back({none, 0, ""});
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

std::size_t PathNames::slot_of(Id parent, std::string_view name) const
{
    const std::size_t hash = std::hash<std::string_view>{}(name) ^ (std::size_t(parent) * 0x9E3779B97F4A7C15ULL);
    std::size_t slot = hash & (slots_.size() - 1);
    while (slots_[slot] != none) {
        const Node& node = nodes_[slots_[slot]];
        if (node.parent == parent && node.view() == name) return slot;
        slot = (slot + 1) & (slots_.size() - 1);
    }
    return slot;
}

PathNames::Id PathNames::find_locked(Id parent, std::string_view name) const
{
    return slots_[slot_of(parent, name)];
}

PathNames::Id PathNames::intern_locked(Id parent, std::string_view name)
{
    std::size_t slot = slot_of(parent, name);
    if (slots_[slot] != none) return slots_[slot];
    if ((nodes_.size() + 1) * 2 > slots_.size()) {
        grow();
        slot = slot_of(parent, name);
    }
    const auto id = Id(nodes_.size());
    nodes_.push_back({parent, std::uint32_t(name.size()), store(name)});
    slots_[slot] = id;
    return id;
}

void PathNames::grow()
{
    slots_.assign(slots_.size() * 2, none);
    for (Id id = relative_root + 1; id < nodes_.size(); ++id) {
        slots_[slot_of(nodes_[id].parent, nodes_[id].view())] = id;
    }
}

PathNames::Id PathNames::intern(std::string_view path)
{
    // Most paths a walk interns were met before: the threads of a walk look them up side by side.
    if (const Id known = find(path); known != none) return known;
    const std::lock_guard lock(mutex_);
    Id id = path.starts_with('/') ? absolute_root : relative_root;
    for_each_component(path, [&](std::string_view name) {
        id = intern_locked(id, name);
        return true;
    });
    return id;
}

PathNames::Id PathNames::find(std::string_view path) const
{
    const std::shared_lock lock(mutex_);
    Id id = path.starts_with('/') ? absolute_root : relative_root;
    for_each_component(path, [&](std::string_view name) {
        id = find_locked(id, name);
        return id != none;
    });
    return id;
}

std::string PathNames::path(Id id) const
{
    const std::shared_lock lock(mutex_);
    std::vector<std::string_view> names;
    for (; id > relative_root; id = nodes_[id].parent) names.push_back(nodes_[id].view());
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (id == absolute_root || name != names.rbegin()) path += '/';
        path += *name;
    }
    if (names.empty() && id == absolute_root) path = "/";
    return path;
}

std::size_t PathNames::size() const
{
    const std::shared_lock lock(mutex_);
    return nodes_.size();
}

}  // namespace agendo::scan
