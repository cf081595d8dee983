/*
 * Compares the front matter and checklists of item texts and turns the first broken rule into a
 * sentence. `check_change` judges the step from an old text to a new one: the approval keys first,
 * then, unless the old text was already approved, the boxes, the status and the guarded fields.
 * `consistency_problem` judges one text alone, asking whether its status, progress fields and
 * boxes agree. `check_accepted` runs both on the text about to be written. Most values are
 * compared through `yaml_str`, so a boolean true and the word `Yes` count as the same.
 */
#include "ai/review/change_rules.h"

#include "base/text.h"
#include "repo/items/items.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace agendo::staging {
namespace {

using yaml::Node;

// One line of flow-style YAML for a value that isn't a plain scalar, so that
// two values compare equal exactly when they hold the same data.
std::string flow_text(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool:
    case Node::Kind::Int:
    case Node::Kind::Float: return node.text;
    case Node::Kind::String: return frontmatter::scalar(node.text);
    // A tagged node keeps the tag in `text` and its value, if it has one, as the first item.
    case Node::Kind::Tagged: return node.items.empty() ? node.text : node.text + " " + flow_text(node.items[0]);
    case Node::Kind::Sequence: {
        std::string out = "[";
        for (const Node& item : node.items) {
            // Anything beyond the opening bracket means an item was already added, so a comma is
            // due.
            if (out.size() > 1) out += ", ";
            out += flow_text(item);
        }
        return out + "]";
    }
    case Node::Kind::Mapping: {
        std::string out = "{";
        for (const yaml::Entry& entry : node.entries) {
            if (out.size() > 1) out += ", ";
            out += flow_text(entry.key) + ": " + flow_text(entry.value);
        }
        return out + "}";
    }
    }
    return {};
}

// A progress field that an unapproved item may hold unchanged, or change to one value only.
struct Guard {
    std::string_view field;
    std::string_view allowed;  // the only value the field may take while unapproved
};

// The limits on an unapproved item: the furthest status it may be moved to and the fields it may
// not advance.
struct TypeRules {
    std::string_view status_limit;
    std::vector<Guard> guards;
};

// Each limit must be a word from that type's status list. `check_change` compares positions, and a
// limit without a position sorts below every known status, which would refuse them all.
TypeRules rules_for(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return {"planned", {{"implementation", "none"}}};
    case ItemType::Bug: return {"confirmed", {{"fix", "none"}, {"verified", "no"}}};
    case ItemType::Task: return {"todo", {{"done", "no"}}};
    }
    return {};
}

// A progress value that claims the work is finished, and the statuses it needs.
struct FinishingValue {
    std::string_view field;
    std::string_view value;
    std::string_view needed;         // named in the message
    std::string_view also_accepted;  // empty when none
};

// A dropped feature or task may keep its finishing value. A bug has no such second status, so
// `verified: yes` goes with `verified` alone.
FinishingValue finishing_value(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return {"implementation", "done", "done", "dropped"};
    case ItemType::Bug: return {"verified", "yes", "verified", ""};
    case ItemType::Task: return {"done", "yes", "done", "dropped"};
    }
    return {};
}

// Lower case is needed because `status_index` compares exactly; `Planned` would otherwise have no
// position.
std::optional<std::string> lower_str(const frontmatter::FrontMatter& front, std::string_view key)
{
    std::optional<std::string> value = front.str(key);
    if (value) *value = text::ascii_lower(*value);
    return value;
}

// Refuses on the first of the two keys that differs. Values are compared in the form `yaml_str`
// gives, so `Yes` turned into `yes` is no change, while adding or removing a key is one, since
// none differs from every value.
std::optional<std::string> approval_change(const std::optional<std::string>& original,
                                           const frontmatter::FrontMatter& before,
                                           const frontmatter::FrontMatter& after)
{
    for (const std::string_view key : {"approved", "approved-on"}) {
        const std::optional<std::string> was = yaml_str(before, key);
        const std::optional<std::string> is = yaml_str(after, key);
        if (was == is) continue;
        // A new item may say outright that it isn't approved.
        if (!original && key == "approved" && is == "no") continue;
        return fmt::format(
            "Rejected: the change alters `{}`. Only people approve items; leave `approved` and "
            "`approved-on` exactly as they are.",
            key);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> yaml_str(const frontmatter::FrontMatter& front, std::string_view key)
{
    const Node* value = front.get(key);
    if (!value) return std::nullopt;
    switch (value->kind) {
    case Node::Kind::Bool: return value->text == "true" ? "yes" : "no";
    case Node::Kind::String: return text::ascii_lower(text::trim(value->text));
    // A null value becomes the text `null`, which keeps it apart from a key that is absent.
    default: return std::string(text::trim(flow_text(*value)));
    }
}

std::optional<std::size_t> status_index(ItemType type, std::string_view status)
{
    const std::vector<std::string> statuses = statuses_for(type);
    const auto found = std::find(statuses.begin(), statuses.end(), status);
    if (found == statuses.end()) return std::nullopt;
    return std::size_t(found - statuses.begin());
}

std::optional<std::string> check_change(const std::optional<std::string>& original, std::string_view proposed)
{
    // A new file is measured against an empty text, which has no fields and no checked boxes, so
    // whatever it sets counts as a change.
    const std::string_view old_text = original ? std::string_view(*original) : std::string_view();
    const frontmatter::FrontMatter before = frontmatter::parse(old_text);
    const frontmatter::FrontMatter after = frontmatter::parse(proposed);

    // Must come before the test for approval below, or an approved item could have its approval
    // keys rewritten.
    if (auto refusal = approval_change(original, before, after)) return refusal;
    // Read from the old text, so a proposal can't free itself from the rules by what it says. An
    // item approved before the change skips all that follows.
    if (yaml_str(before, "approved") == "yes") return std::nullopt;

    // Only the totals are compared: going from 2 checked boxes to 3 is refused, while staying at 2
    // or unchecking one passes.
    if (items::checklist_counts(frontmatter::body(proposed)).checked >
        items::checklist_counts(frontmatter::body(old_text)).checked) {
        return "Rejected: this item isn't approved for implementation, so no checklist box may be checked. Ask the "
               "user to approve it first.";
    }

    // The new text's type decides, with the old one as fallback, so removing or misspelling `type`
    // doesn't lift the limits from an existing item.
    std::optional<ItemType> type;
    if (const auto text = after.str("type")) type = parse_item_type(*text);
    if (!type) {
        if (const auto text = before.str("type")) type = parse_item_type(*text);
    }
    // Without a type there is no status list or guard to apply; the approval and checklist rules
    // above have already run.
    if (!type) return std::nullopt;
    const TypeRules rules = rules_for(*type);

    const std::optional<std::string> status_before = lower_str(before, "status");
    const std::optional<std::string> status_after = lower_str(after, "status");
    // Only a move is judged. An unapproved item that already stands past its limit can still have
    // its other text edited.
    if (status_after && status_after != status_before) {
        const std::optional<std::size_t> position = status_index(*type, *status_after);
        // The limit itself is allowed: a feature may become `planned` but nothing later in the
        // list. A status outside the list has no position and isn't refused here.
        if (position && position > status_index(*type, rules.status_limit)) {
            return fmt::format(
                "Rejected: this {} isn't approved for implementation, so its status can't move past `{}`.",
                type_word(*type), rules.status_limit);
        }
    }

    for (const Guard& guard : rules.guards) {
        const std::optional<std::string> was = yaml_str(before, guard.field);
        const std::optional<std::string> is = yaml_str(after, guard.field);
        // For an unapproved bug, changing `fix` to anything but `none` is refused, while setting
        // it back to `none`, leaving it as it was or removing it passes.
        if (is && is != was && *is != guard.allowed) {
            return fmt::format("Rejected: this {} isn't approved for implementation, so `{}` can't change to `{}`.",
                               type_word(*type), guard.field, *is);
        }
    }
    return std::nullopt;
}

std::optional<std::string> consistency_problem(std::string_view text)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    std::optional<ItemType> type;
    if (const auto word = front.str("type")) type = parse_item_type(*word);
    const std::optional<std::string> status = yaml_str(front, "status");
    if (!type || !status) return std::nullopt;

    for (const items::Field& field : items::progress_fields_for_status(*type, *status)) {
        const std::optional<std::string> actual = yaml_str(front, field.key);
        // A missing field is no contradiction; only a value that differs from the one the status
        // calls for is reported.
        if (actual && *actual != field.value) {
            return fmt::format("`status: {}` needs `{}: {}`, but it says `{}: {}`.", *status, field.key, field.value,
                               field.key, *actual);
        }
    }

    const FinishingValue finishing = finishing_value(*type);
    if (yaml_str(front, finishing.field) == finishing.value && *status != finishing.needed &&
        (finishing.also_accepted.empty() || *status != finishing.also_accepted)) {
        return fmt::format("`{}: {}` needs `status: {}`, but it says `status: {}`.", finishing.field, finishing.value,
                           finishing.needed, *status);
    }

    // Boxes are tied to the status `done` of features and tasks only. A dropped item may leave
    // some open.
    if (*type != ItemType::Bug && *status == "done") {
        const std::uint32_t open = items::open_boxes(frontmatter::body(text), true);
        if (open > 0) {
            return fmt::format("`status: done` needs every box checked, but {} {} still open.", open,
                               open == 1 ? "is" : "are");
        }
    }
    return std::nullopt;
}

std::optional<std::string> check_accepted(const std::optional<std::string>& original, std::string_view result)
{
    if (std::optional<std::string> refusal = check_change(original, result)) {
        // Turns `Rejected: this item…` into `this item…`, leaving just the reason for the list of
        // refused files.
        constexpr std::string_view prefix = "Rejected: ";
        if (refusal->starts_with(prefix)) refusal->erase(0, prefix.size());
        return refusal;
    }
    const std::optional<std::string> problem = consistency_problem(result);
    if (problem && !(original && consistency_problem(*original))) {
        return fmt::format(
            "The accepted changes together leave the item out of step: {} Accept the matching changes "
            "too, or none of them.",
            *problem);
    }
    return std::nullopt;
}

}  // namespace agendo::staging
