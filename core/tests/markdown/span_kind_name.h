// The names of the highlighter's span kinds, for test messages and golden strings.
#pragma once

#include "markdown/highlight.h"

#include <string_view>

namespace agendo::test {

inline std::string_view kind_name(SpanKind kind)
{
    static constexpr std::string_view names[] = {
        "FrontMatter", "Heading1",  "Heading2", "Heading3",   "Emphasis",      "Strong",      "Strikethrough",
        "InlineCode",  "CodeBlock", "DiagramBlock", "Link",   "Image",         "ListMarker",  "TaskUnchecked",
        "TaskChecked", "BlockQuote", "Rule",    "Html",       "ItemId",        "TableRow"};
    return names[static_cast<int>(kind)];
}

}  // namespace agendo::test
