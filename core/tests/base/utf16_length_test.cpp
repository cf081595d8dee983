/*
 * Compares `utf8::utf16_length` with a reference count on random text, cut at all byte positions.
 * The cuts give slices that begin or end inside a character, which whole strings would seldom do.
 */
#include "base/utf8.h"
#include "utf16_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace agendo;

TEST(Utf8, Utf16LengthAgreesWithIcuOnEverySlice)
{
    // Every start and end, so each character and broken sequence is cut at every byte.
    std::mt19937 random(20261213);
    for (int round = 0; round < 200; ++round) {
        const std::string text = test::mixed_text(random, random() % 24);
        // `begin` may reach `text.size()`: `substr` then gives an empty view and doesn't throw.
        for (std::size_t begin = 0; begin <= text.size(); ++begin) {
            for (std::size_t end = begin; end <= text.size(); ++end) {
                const std::string_view slice = std::string_view(text).substr(begin, end - begin);
                ASSERT_EQ(utf8::utf16_length(slice), test::utf16_reference_length(slice))
                    << ::testing::PrintToString(std::string(slice));
            }
        }
    }
}
