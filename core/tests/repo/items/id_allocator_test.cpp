#include "repo/items/id_allocator.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <deque>

using namespace agendo;

namespace {

// Plays back `values`, then zeros forever.
classify::RandomSource scripted(std::deque<std::uint64_t> values)
{
    return [values = std::move(values)]() mutable {
        if (values.empty()) return std::uint64_t{0};
        const std::uint64_t value = values.front();
        values.pop_front();
        return value;
    };
}

}  // namespace

TEST(IdAllocator, SkipsIdsInUseWhateverTheirCase)
{
    IdAllocator fresh({}, scripted({}));
    EXPECT_EQ(fresh.next(ItemType::Feature), "FEAT-able-alpaca-2222");

    // The first six draws give the taken id; the next six pick amber-apple-2222.
    IdAllocator taken({"feat-able-alpaca-2222"}, scripted({0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(taken.next(ItemType::Feature), "FEAT-amber-apple-2222");
}

TEST(IdAllocator, RemembersWhatItHandsOut)
{
    IdAllocator allocator({}, scripted({}));
    allocator.next(ItemType::Bug);
    try {
        allocator.next(ItemType::Bug);  // the zero source can only repeat BUG-able-alpaca-2222
        FAIL() << "a source that repeats itself must not loop forever";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
        EXPECT_EQ(error.msg(), classify::exhausted_random_source);
    }
}

TEST(IdAllocator, SourceWithoutDigitsIsRefused)
{
    IdAllocator allocator({}, [] { return std::uint64_t{8}; });  // always the letter A
    EXPECT_THROW(allocator.next(ItemType::Task), AgendoError);
}
