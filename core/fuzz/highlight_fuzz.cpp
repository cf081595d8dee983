// libFuzzer target for highlight_markdown: no crash or hang on any bytes, and
// every span lies within the text, starts and ends on a character, carries
// the UTF-16 offsets of the slow reference, and comes out the same whatever
// the block size of the offset table.
#include "markdown/highlight.h"
#include "markdown/highlight_spans.h"
#include "utf16_reference.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace agendo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<HighlightSpan> spans = highlight_markdown(text);
    const std::vector<bool> starts = test::character_starts(text);
    for (const HighlightSpan& span : spans) {
        if (span.start > span.end || span.end > size) std::abort();
        if (!starts[span.start] || !starts[span.end]) std::abort();
        if (span.utf16_start != test::utf16_reference_length(text.substr(0, span.start))) std::abort();
        if (span.utf16_end != test::utf16_reference_length(text.substr(0, span.end))) std::abort();
    }
    for (const std::size_t block : {1, 3}) {
        if (highlight_detail::highlight_markdown(text, block) != spans) std::abort();
    }
    return 0;
}
