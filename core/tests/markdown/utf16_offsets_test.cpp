#include "markdown/utf16_offsets.h"
#include "utf16_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace agendo;

TEST(Utf16Offsets, EveryOffsetAtEveryBlockSize)
{
    // Small blocks put a boundary inside every kind of character and broken
    // sequence; all sizes must give the length of the text before the offset.
    std::mt19937 random(20261213);
    for (int round = 0; round < 400; ++round) {
        const std::string text = test::mixed_text(random, random() % 48);
        std::vector<std::size_t> expected;
        for (std::size_t offset = 0; offset <= text.size(); ++offset) {
            expected.push_back(test::utf16_reference_length(std::string_view(text).substr(0, offset)));
        }
        for (const std::size_t block : {1, 2, 3, 4, 5, 7, 8, 64}) {
            const Utf16Offsets utf16(text, block);
            for (std::size_t offset = 0; offset <= text.size(); ++offset) {
                ASSERT_EQ(utf16(offset), expected[offset])
                    << "block " << block << ", offset " << offset << " of " << ::testing::PrintToString(text);
            }
        }
    }
}
