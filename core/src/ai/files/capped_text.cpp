#include "ai/files/capped_text.h"

#include "base/text.h"
#include "base/utf8.h"

#include <fmt/format.h>

namespace agendo::ai {

std::string_view cut_at_char(std::string_view text, std::size_t cap)
{
    if (text.size() <= cap) return text;
    std::size_t end = cap;
    // Back off continuation bytes to the start of the character that crosses the cap.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void CappedText::append(std::string_view text)
{
    if (cut_) return;
    const std::size_t room = cap_ - text_.size();
    if (text.size() <= room) {
        text_ += text;
        return;
    }
    text_ += cut_at_char(text, room);
    cut_ = true;
}

std::string CappedText::finish(std::string_view name)
{
    // Trimmed in place: a copy would double the peak for a full text.
    const std::string_view trimmed = text::trim(text_);
    const auto start = static_cast<std::size_t>(trimmed.data() - text_.data());
    text_.resize(start + trimmed.size());
    text_.erase(0, start);
    return finish_untrimmed(name);
}

std::string CappedText::finish_untrimmed(std::string_view name)
{
    if (cut_) text_ += fmt::format("\n\n[Truncated: {} has more text; only the first 1 MB is shown.]", name);
    return std::move(text_);
}

}  // namespace agendo::ai
