// The workflow rules of an item: valid values, the progress keys a status
// implies, when an item counts as finished, and status and approval edits.
#include "repo/items/items.h"

#include "markdown/frontmatter_text.h"
#include "base/text.h"
#include "base/clock_random.h"

#include <algorithm>
#include <initializer_list>

namespace agendo::items {
namespace {

// Holds the tables that tie a status to its progress keys, and the rule for when an item is
// finished. Status edits go through apply_status, which writes the status and then the keys that
// progress_fields_for_status gives for it. Both finished checks, one on a summary and one on
// parsed front matter, pick the progress value for the type and end in the same private function.
// Words are compared exactly, so text from outside has to be lowered first, as
// apply_status_in_text does.
bool is_one_of(std::string_view value, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), value) != words.end();
}

bool contains(const std::vector<std::string>& words, std::string_view value)
{
    return std::find(words.begin(), words.end(), value) != words.end();
}

// The finished rule once the values are read; each value compared exactly.
bool finished(ItemType type, std::string_view status, std::optional<std::string_view> progress,
              std::optional<bool> done)
{
    // Either the progress value or the status is enough; they needn't agree. A feature with status
    // "planned" and implementation "done" is finished. An absent progress or done value equals
    // nothing here, so the status alone decides.
    switch (type) {
    case ItemType::Feature: return progress == "done" || is_one_of(status, {"done", "dropped"});
    case ItemType::Bug:
        return (progress && is_one_of(*progress, {"fixed", "wont-fix"})) ||
               is_one_of(status, {"fixed", "verified", "wont-fix", "duplicate"});
    case ItemType::Task: return done == true || is_one_of(status, {"done", "dropped"});
    }
    return false;
}

// The key that says how far an item of `type` has come, apart from a task's yes/no `done`.
std::string_view progress_key(ItemType type) { return type == ItemType::Bug ? "fix" : "implementation"; }

}  // namespace

bool valid_status(ItemType type, std::string_view status) { return contains(statuses_for(type), status); }

bool valid_priority(std::string_view priority) { return contains(priorities(), priority); }

std::vector<Field> progress_fields_for_status(ItemType type, std::string_view status)
{
    // An empty result means that the status says nothing about progress. apply_status then leaves
    // the progress keys as they are, and completing a front matter falls back to its defaults.
    switch (type) {
    case ItemType::Feature:
        // A dropped feature gets "none", since nothing was built. It still counts as finished,
        // through its status.
        if (is_one_of(status, {"proposed", "planned", "dropped"})) return {{"implementation", "none"}};
        if (status == "partial") return {{"implementation", "partial"}};
        if (status == "done") return {{"implementation", "done"}};
        return {};
    case ItemType::Bug:
        if (is_one_of(status, {"open", "confirmed"})) return {{"fix", "none"}, {"verified", "no"}};
        if (status == "in-progress") return {{"fix", "in-progress"}, {"verified", "no"}};
        if (status == "fixed") return {{"fix", "fixed"}, {"verified", "no"}};
        // "verified" implies a fix as well, so both keys are written. Going back from "verified"
        // to "fixed" keeps the fix and resets verified to "no".
        if (status == "verified") return {{"fix", "fixed"}, {"verified", "yes"}};
        if (status == "wont-fix") return {{"fix", "wont-fix"}, {"verified", "no"}};
        return {};
    case ItemType::Task:
        if (is_one_of(status, {"todo", "in-progress", "dropped"})) return {{"done", "no"}};
        if (status == "done") return {{"done", "yes"}};
        return {};
    }
    return {};
}

std::string apply_status(std::string_view text, std::optional<ItemType> type, std::string_view status)
{
    std::string out = frontmatter::set_scalar(text, "status", status);
    // Without a type there is no telling which progress keys belong to the item, so only the
    // status changes.
    if (type) {
        for (const Field& field : progress_fields_for_status(*type, status))
            out = frontmatter::set_scalar(out, field.key, field.value);
    }
    return out;
}

std::string apply_approval(std::string_view text, bool approved, std::string_view today)
{
    // Withdrawing approval also removes the date, so no "approved-on" stays behind next to
    // "approved: no".
    if (!approved) return frontmatter::remove(frontmatter::set_scalar(text, "approved", "no"), "approved-on");
    return frontmatter::set_scalar(frontmatter::set_scalar(text, "approved", "yes"), "approved-on", today);
}

bool is_finished(const ItemSummary& item)
{
    // An item of unknown type is not finished, whatever its status says, because the rule differs
    // by type.
    if (!item.item_type) return false;
    // A task also takes the implementation value here, which does no harm: for tasks, finished
    // looks at done and the status.
    const std::optional<std::string>& progress = item.item_type == ItemType::Bug ? item.fix : item.implementation;
    return finished(*item.item_type, item.status.value_or(""), progress, item.done);
}

bool finished_in_front(ItemType type, const frontmatter::FrontMatter& front, std::string_view status)
{
    // The status comes from the caller instead of front, so a lowered or newly defaulted one can
    // be used.
    return finished(type, status, front.str(progress_key(type)), parse_yes_no(front.get("done")));
}

}  // namespace agendo::items

namespace agendo {

bool item_filter_keeps(ItemFilter filter, const ItemSummary& item)
{
    switch (filter) {
    case ItemFilter::All: return true;
    case ItemFilter::Open: return !items::is_finished(item);
    case ItemFilter::Done: return items::is_finished(item);
    }
    // Reached only by a value outside the enumerators; the item is then kept rather than hidden.
    return true;
}

// A missing approval counts as not approved, the same as "no".
bool item_is_approved(const ItemSummary& item) { return item.approved == true; }

bool item_is_finished(const ItemSummary& item) { return items::is_finished(item); }

std::string apply_status_in_text(std::string_view text, std::string_view status)
{
    // Trimming and lowering come before the lookup, so " Done " is stored as "done" and matches
    // the progress table. The type is the one the text itself gives.
    return items::apply_status(text, parse_front_matter(text).item_type, text::ascii_lower(text::trim(status)));
}

std::string set_approved_in_text(std::string_view text, bool approved)
{
    return items::apply_approval(text, approved, util::today());
}

}  // namespace agendo
