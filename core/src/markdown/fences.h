// Fenced code blocks as the checklist counter and the checkbox toggle see
// them: one line at a time, without a Markdown parser, so that the n-th box
// counted in a document is the n-th box toggled in it.
#pragma once

#include <string>
#include <string_view>

namespace agendo::fences {

// The whole leading run of "`" and "~" characters after leading White_Space
// when it starts with three backticks or three tildes; empty for any other line.
std::string_view fence_marker(std::string_view line);

// Follows fences through a text fed line by line (lines split at "\n"; a
// trailing "\r" makes no difference). Outside a fence a fence line opens one;
// inside, a fence line whose marker starts with the opening marker closes it,
// so four backticks close three but tildes never close backticks. An unclosed
// fence runs to the end of the text.
class FenceTracker {
public:
    // True when `line` is a fence line or lies inside a fenced block.
    bool is_code_line(std::string_view line);

private:
    std::string open_marker_;  // empty outside a fence
};

}  // namespace agendo::fences
