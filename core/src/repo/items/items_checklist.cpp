// The checklist of an item body: one pass over the lines, skipping fenced
// code the same way the checkbox toggle does.
#include "repo/items/items.h"

#include "markdown/fences.h"
#include "base/text.h"

#include <algorithm>
#include <cstdint>

namespace agendo::items {
namespace {

// Turns Markdown list lines such as "- [x] text" into boxes and counts them. for_each_box cuts the
// body into lines and hands those outside fences to box_in, which strips the list marker and
// checks the brackets. The three public functions on boxes differ in the visitor they pass, so a
// change to what counts as a box reaches them together.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The rest of `line` after "- ", "* ", "+ ", "12. " or "12) " at its start; none without one.
std::optional<std::string_view> after_list_marker(std::string_view line)
{
    if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")) return line.substr(2);
    std::size_t digits = 0;
    while (digits < line.size() && is_ascii_digit(line[digits])) ++digits;
    const std::string_view rest = line.substr(digits);
    // At least one digit must come before the dot or bracket. For "12) [x] a", digits is 2, rest
    // is ") [x] a" and the result is "[x] a".
    if (digits > 0 && (rest.starts_with(". ") || rest.starts_with(") "))) return rest.substr(2);
    return std::nullopt;
}

std::optional<ChecklistBox> box_in(std::string_view line)
{
    const auto rest = after_list_marker(text::trim(line));
    // The size test must come first, since it makes the reads at index 0, 1 and 2 valid.
    if (!rest || rest->size() < 3 || (*rest)[0] != '[' || (*rest)[2] != ']') return std::nullopt;
    const char mark = (*rest)[1];
    if (mark != ' ' && mark != 'x' && mark != 'X') return std::nullopt;
    // A box without text doesn't count, so the blank "- [ ] " lines of a new item's template add
    // nothing to its totals.
    const std::string_view box_text = text::trim(rest->substr(3));
    if (box_text.empty()) return std::nullopt;
    return ChecklistBox{mark != ' ', box_text};
}

template <typename Visit>
void for_each_box(std::string_view body, Visit visit)
{
    fences::FenceTracker fences;
    std::size_t start = 0;
    while (start < body.size()) {
        // On a last line without a newline, find gives npos and min turns it into the body's size.
        // start then lies past the end and the loop stops.
        const std::size_t newline = std::min(body.find('\n', start), body.size());
        std::string_view line = body.substr(start, newline - start);
        start = newline + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // One tracker serves the whole pass and must see each line in order, because whether a
        // line is code depends on the fences before it.
        if (fences.is_code_line(line)) continue;
        if (const auto box = box_in(line)) visit(*box);
    }
}

bool mentions_dropped(std::string_view text)
{
    constexpr std::string_view word = "dropped:";
    // The sum stays on the left: text.size() - word.size() would wrap around for a text shorter
    // than the word.
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (text::iequals_ascii(text.substr(at, word.size()), word)) return true;
    }
    return false;
}

}  // namespace

std::vector<ChecklistBox> checklist_boxes(std::string_view body)
{
    std::vector<ChecklistBox> boxes;
    for_each_box(body, [&](const ChecklistBox& box) { boxes.push_back(box); });
    return boxes;
}

ChecklistCounts checklist_counts(std::string_view body)
{
    ChecklistCounts counts;
    for_each_box(body, [&](const ChecklistBox& box) {
        ++counts.total;
        if (box.checked) ++counts.checked;
    });
    return counts;
}

std::uint32_t open_boxes(std::string_view body, bool skip_dropped)
{
    std::uint32_t open = 0;
    for_each_box(body, [&](const ChecklistBox& box) {
        // With skip_dropped, "- [ ] Dropped: old idea" is not open. Without it, the same line adds
        // one.
        if (!box.checked && !(skip_dropped && mentions_dropped(box.text))) ++open;
    });
    return open;
}

}  // namespace agendo::items

namespace agendo {

std::vector<std::uint32_t> checklist_progress(std::string_view text)
{
    const items::ChecklistCounts counts = items::checklist_counts(frontmatter::body(text));
    // Callers get the two numbers by position: checked first, then total.
    return {counts.checked, counts.total};
}

}  // namespace agendo
