// libFuzzer target for front matter and YAML: no crash, hang or throw on any
// bytes; the block found lies in order within the text, parsing agrees with
// finding, and a top-level value set by an edit reads back as written.
#include "markdown/frontmatter.h"
#include "markdown/yaml_tree.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace agendo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    yaml::parse(text);

    const auto block = frontmatter::find(text);
    if (block && !(block->content_start <= block->content_end && block->content_end <= block->end &&
                   block->end <= size)) {
        std::abort();
    }
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    if (front.present != block.has_value() || (block && front.end != block->end)) std::abort();
    if (front.invalid && front.error.empty()) std::abort();

    // A value set in a valid block reads back as written, unless the edit made the block invalid.
    if (front.present && !front.invalid) {
        const std::string edited = frontmatter::set_scalar(text, "title", "a: b # c");
        const frontmatter::FrontMatter reread = frontmatter::parse(edited);
        if (!reread.invalid && reread.str("title") != "a: b # c") std::abort();
    }
    return 0;
}
