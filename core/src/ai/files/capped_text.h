// Text for the model that stops growing at the text cap, cut on a character
// boundary, so extraction can end as soon as it is full.
#pragma once

#include <string>
#include <string_view>

namespace agendo::ai {

class CappedText {
public:
    // Room for the whole text and the notice is reserved at once: untouched
    // pages cost no memory, and no regrowth ever holds two copies.
    explicit CappedText(std::size_t cap) : cap_(cap) { text_.reserve(cap + notice_room); }

    void append(std::string_view text);
    bool full() const { return cut_; }

    // The text with white space trimmed at both ends; when it was cut, two line
    // breaks and "[Truncated: <name> has more text; only the first 1 MB is shown.]".
    std::string finish(std::string_view name);
    // The same without the trimming, for text whose every line ends in a line break.
    std::string finish_untrimmed(std::string_view name);

private:
    static constexpr std::size_t notice_room = 512;

    std::string text_;
    std::size_t cap_;
    bool cut_ = false;
};

// `text` cut to at most `cap` bytes without splitting a UTF-8 character.
std::string_view cut_at_char(std::string_view text, std::size_t cap);

}  // namespace agendo::ai
