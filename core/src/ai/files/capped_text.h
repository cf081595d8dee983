// Text for the model that stops growing at the text cap, cut on a character
// boundary, so extraction can end as soon as it is full.
#pragma once

#include <string>
#include <string_view>

namespace agendo::ai {

class CappedText {
public:
    explicit CappedText(std::size_t cap) : cap_(cap) {}

    void append(std::string_view text);
    bool full() const { return cut_; }

    // The text with white space trimmed at both ends; when it was cut, two line
    // breaks and "[Truncated: <name> has more text; only the first 1 MB is shown.]".
    std::string finish(std::string_view name);

private:
    std::string text_;
    std::size_t cap_;
    bool cut_ = false;
};

// `text` cut to at most `cap` bytes without splitting a UTF-8 character.
std::string_view cut_at_char(std::string_view text, std::size_t cap);

}  // namespace agendo::ai
