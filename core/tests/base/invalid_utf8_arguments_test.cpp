// The application hands over text it took as UTF-8, but a caller of the C entry
// points can pass any bytes: every text operation must stay inside the bytes
// and count a broken sequence as the one U+FFFD it shows as.
#include "repo/attachments/attachments.h"
#include "markdown/frontmatter_text.h"
#include "markdown/highlight.h"
#include "repo/items/items.h"
#include "markdown/list_editing.h"
#include "model/model.h"
#include "repo/planning/planning_attachments.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace agendo;

namespace {

// Each ends in or holds a sequence cut short, so a reader that trusts lead bytes runs past the end.
const std::vector<std::string> broken_texts = {
    "\xF0",
    "---\ntitle: caf\xE9\n---\n# \xE2\x82",
    "---\nupdated: 2020-01-01\xFF\n---\n",
    "- [ ] \xC3",
    "* [x] a\xF0\x9F\x98\n- [ ] b\x80",
    "```\n\xED\xA0\x80\n```\n**\xF4\x90\x80\x80**",
    "> quote \xE0\x80\n\n[link](\xC2)",
};

}  // namespace

TEST(InvalidUtf8Arguments, TextOperationsStayInBoundsAndCountLossily)
{
    for (const std::string& text : broken_texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::uint32_t units = std::uint32_t(utf8::utf16_length(text));
        EXPECT_EQ(units, utf8::utf16_length(utf8::lossy(text)));

        const FrontMatterInfo info = parse_front_matter(text);
        EXPECT_LE(info.utf16_length, units);
        if (const auto edit = updated_date_edit(text)) {
            EXPECT_LE(edit->utf16_start + edit->utf16_length, units);
        }
        for (const HighlightSpan& span : highlight_markdown(text)) {
            EXPECT_LE(span.end, text.size());
            EXPECT_LE(span.utf16_start, span.utf16_end);
            EXPECT_LE(span.utf16_end, units);
        }
        EXPECT_EQ(checklist_progress(text).size(), 2u);
        (void)toggle_task_in_text(text, 0);
        (void)toggle_task_line(text);
        (void)list_continuation(text);
        (void)set_field_in_text(text, "status", "open");
        (void)apply_status_in_text(text, "done");
        (void)set_approved_in_text(text, true);
        (void)kind_for_folder_name(text);
        EXPECT_TRUE(needs_attachment_confirmation(text));
        (void)attachment_kind(text);
    }
}
