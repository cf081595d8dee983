// Byte offsets of a UTF-8 text to UTF-16 offsets, many lookups per text: one
// walk records a checkpoint per block of bytes, and each lookup counts from the
// checkpoint before it. A lookup gives utf8::utf16_length of the text before
// the offset, broken sequences counting as one unit each as there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace agendo {

class Utf16Offsets {
public:
    // The text must outlive the table. `block_bytes` (at least 1) trades the
    // table's size against the bytes a lookup counts; tests vary it.
    Utf16Offsets(std::string_view text, std::size_t block_bytes);

    // `offset` must be at most text.size().
    std::uint32_t operator()(std::size_t offset) const;

private:
    // The character that contains a block's first byte may begin in the block
    // before: the checkpoint is that character's start, never the middle of it.
    struct Checkpoint {
        std::size_t at = 0;
        std::size_t units = 0;
    };

    std::string_view text_;
    std::size_t block_bytes_;
    std::vector<Checkpoint> checkpoints_;
};

}  // namespace agendo
