#include "markdown/utf16_offsets.h"

#include "base/utf8.h"

namespace agendo {

Utf16Offsets::Utf16Offsets(std::string_view text, std::size_t block_bytes)
    : text_(text), block_bytes_(block_bytes)
{
    checkpoints_.reserve(text.size() / block_bytes + 2);
    Checkpoint last;
    for (std::size_t block_start = 0;; block_start += block_bytes) {
        // Whole characters only, with the steps and the U+FFFD of utf16_length.
        while (last.at < text.size()) {
            std::size_t next = last.at;
            // Most text is ASCII: skipping the decoder for it takes the table from 7 to 2 ms per MiB.
            const char32_t c = static_cast<unsigned char>(text[next]) < 0x80 ? char32_t(text[next++])
                                                                             : utf8::next_char(text, next);
            if (next > block_start) break;
            last.units += c > 0xFFFF ? 2 : 1;
            last.at = next;
        }
        checkpoints_.push_back(last);
        if (block_start >= text.size()) break;
    }
}

std::uint32_t Utf16Offsets::operator()(std::size_t offset) const
{
    const Checkpoint& from = checkpoints_[offset / block_bytes_];
    return static_cast<std::uint32_t>(from.units + utf8::utf16_length(text_.substr(from.at, offset - from.at)));
}

}  // namespace agendo
