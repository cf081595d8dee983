// Texts of new items, their folder names, and the link rewrite for an item
// file that moves one folder down.
#include "repo/items/items.h"

#include "base/text.h"
#include "base/names.h"

#include <fmt/format.h>

namespace agendo::items {
namespace {

// Supplies the starting text of an item, finds a text's first heading and adjusts relative links.
// new_front_matter and item_template make two halves meant to be joined in that order: the first
// ends with a blank line after the closing "---", the second starts with the title heading. The
// per-type pieces carry their own newlines, so they fit into the format strings without
// separators.
constexpr std::string_view implementation_log =
    "## Implementation log\n"
    "\n"
    "<!-- Agents append one dated entry per work session, newest last. -->\n";

// The leading newline leaves a blank line under the title, and the trailing one separates the log
// that item_template appends. The two empty boxes are not counted until someone gives them text.
constexpr std::string_view feature_body =
    "\n"
    "## Summary\n"
    "\n"
    "<!-- One or two sentences: what this feature does and who it is for. -->\n"
    "\n"
    "## Motivation\n"
    "\n"
    "<!-- Why it is needed. Link related items by id, for example BUG-brave-otter-7K2M. -->\n"
    "\n"
    "## Requirements\n"
    "\n"
    "<!-- One checkbox per requirement. Agents check a box only when that requirement is fully implemented. -->\n"
    "- [ ] \n"
    "\n"
    "## Acceptance criteria\n"
    "\n"
    "- [ ] \n"
    "\n"
    "## Design notes\n"
    "\n"
    "## Out of scope\n"
    "\n";

// Unlike the blank boxes of the other templates, the four fix boxes have text, so a new bug starts
// with 0 of 4 checked.
constexpr std::string_view bug_body =
    "\n"
    "## Summary\n"
    "\n"
    "<!-- One or two sentences describing the problem. -->\n"
    "\n"
    "## Environment\n"
    "\n"
    "- App version: \n"
    "- OS: \n"
    "\n"
    "## Steps to reproduce\n"
    "\n"
    "1. \n"
    "\n"
    "## Expected result\n"
    "\n"
    "## Actual result\n"
    "\n"
    "## Fix checklist\n"
    "\n"
    "- [ ] Root cause identified\n"
    "- [ ] Fix implemented\n"
    "- [ ] Regression test added\n"
    "- [ ] Verified with the steps to reproduce\n"
    "\n";

constexpr std::string_view task_body =
    "\n"
    "## Summary\n"
    "\n"
    "<!-- One or two sentences: what needs doing and why. Tasks are work that is neither a feature nor a bug. -->\n"
    "\n"
    "## Steps\n"
    "\n"
    "<!-- One checkbox per step. Agents check a box only when that step is fully done. -->\n"
    "- [ ] \n"
    "\n"
    "## Done when\n"
    "\n"
    "- [ ] \n"
    "\n"
    "## Notes\n"
    "\n";

// These lines match the defaults that progress_keys fills in for a new item's status. Keep the two
// in step, or created and completed items will differ.
std::string_view progress_lines(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return "implementation: none\n";
    case ItemType::Bug: return "fix: none\nverified: no\n";
    case ItemType::Task: return "done: no\n";
    }
    return "";
}

std::string_view body_sections(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return feature_body;
    case ItemType::Bug: return bug_body;
    case ItemType::Task: return task_body;
    }
    return "";
}

bool stays_as_is(std::string_view target)
{
    // Left alone are targets that don't depend on the file's folder: anchors, absolute paths, and
    // addresses with a scheme or "mailto:". Empty targets and those in angle brackets are passed
    // through too.
    return target.empty() || target.starts_with('#') || target.starts_with('/') || target.starts_with('<') ||
           target.find("://") != std::string_view::npos || target.starts_with("mailto:");
}

}  // namespace

std::string new_front_matter(std::string_view id, ItemType type, std::string_view title, std::string_view today)
{
    // The title is free text, so it goes through scalar to be written as a YAML value; the id and
    // the dates are inserted as given. The first status in the type's list is the starting one.
    return fmt::format(
        "---\nid: {}\ntype: {}\ntitle: {}\nstatus: {}\n{}approved: no\npriority: medium\n"
        "created: {}\nupdated: {}\nattachments: []\n---\n\n",
        id, type_word(type), frontmatter::scalar(title), statuses_for(type).front(), progress_lines(type), today,
        today);
}

std::string item_template(ItemType type, std::string_view title)
{
    return fmt::format("# {}\n{}{}", title, body_sections(type), implementation_log);
}

std::string item_dir_name(std::string_view id, std::string_view title)
{
    return fmt::format("{}-{}", id, util::slug(title, 48));
}

std::optional<std::string> first_heading(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, newline - start);
        start = newline + 1;
        // Only a level-one heading matches: "## Summary" has a second "#" where the space must be.
        if (!line.starts_with("# ")) continue;
        // Closing marks are dropped and the space before them trimmed, so "# Title ##" gives
        // "Title".
        std::string_view heading = text::trim(line.substr(2));
        while (heading.ends_with('#')) heading.remove_suffix(1);
        heading = text::trim(heading);
        // An empty heading ends the search with none; later headings are not tried, and callers
        // use their own fallback.
        if (heading.empty()) return std::nullopt;
        return std::string(heading);
    }
    return std::nullopt;
}

std::string rebase_links_one_level_down(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    // copied marks how far the input has been written to out, and the next search starts there.
    // "[a](b.png) [c](#d)" becomes "[a](../b.png) [c](#d)".
    for (std::size_t open = text.find("]("); open != std::string_view::npos; open = text.find("](", copied)) {
        const std::size_t target_start = open + 2;
        // Without a closing bracket the target runs to the end of the text, and the next search
        // finds nothing.
        const std::size_t target_end = std::min(text.find(')', target_start), text.size());
        const std::string_view target = text.substr(target_start, target_end - target_start);
        out += text.substr(copied, target_start - copied);
        if (!stays_as_is(target)) out += "../";
        out += target;
        // Stops before the ")", which is copied along with the text up to the next link, or by the
        // append after the loop.
        copied = target_end;
    }
    // Adds what follows the last target; for a text without links this is the whole text,
    // unchanged.
    out += text.substr(copied);
    return out;
}

}  // namespace agendo::items
