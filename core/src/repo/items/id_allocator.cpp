#include "repo/items/id_allocator.h"

#include "base/error.h"
#include "base/text.h"
#include "base/clock_random.h"

namespace agendo {

IdAllocator::IdAllocator(const std::vector<std::string>& ids_in_use) : IdAllocator(ids_in_use, util::random_u64) {}

IdAllocator::IdAllocator(const std::vector<std::string>& ids_in_use, classify::RandomSource random)
    : random_(std::move(random))
{
    for (const std::string& id : ids_in_use) in_use_.insert(text::ascii_upper(id));
}

std::string IdAllocator::next(ItemType type)
{
    // With 99 × 85 × ~620,000 named ids a fair source finds a free one within a
    // few draws; the bound only stops a source that repeats itself forever.
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        std::string id = classify::generate_id(type, random_);
        if (in_use_.insert(text::ascii_upper(id)).second) return id;
    }
    throw AgendoError::invalid(std::string(classify::exhausted_random_source));
}

}  // namespace agendo
