/*
 * Converts item types, folder kinds, attachment kinds and filters to fixed words and back, and
 * supplies the lists of values an item's fields can take. Writing goes through switches or an
 * indexed array; reading mostly goes through one shared lookup over tables of accepted words,
 * several of which can lead to the same value. Reading is therefore wider than writing: "chore" is
 * read as a task, which is written back as "task". Nothing here keeps state, and the returned
 * views point at string literals, so they never expire.
 */
#include "model/model.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace agendo {
namespace {

// Only the input is trimmed and lower-cased, so a table name with a capital letter could never
// match. The first equal name wins, and blank text matches nothing as long as no table holds an
// empty name.
template <typename Value, std::size_t N>
std::optional<Value> lookup(const std::array<std::pair<std::string_view, Value>, N>& table, std::string_view text)
{
    const std::string word = text::ascii_lower(text::trim(text));
    for (const auto& [name, value] : table) {
        if (name == word) return value;
    }
    return std::nullopt;
}

// Indexed by the numeric value of AttachmentKind, so the words must stand in the enum's order:
// "pdf" at index 4 is Pdf. Inserting a kind in one place only would shift the words of those after
// it.
constexpr std::array<std::string_view, 10> attachment_kind_words{
    "image", "word", "excel", "powerpoint", "pdf", "markdown", "archive", "text", "log", "other"};

}  // namespace

std::string_view type_word(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return "feature";
    case ItemType::Bug: return "bug";
    case ItemType::Task: return "task";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new type lacks its word.
    return "";
}

std::string_view id_prefix(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return "FEAT";
    case ItemType::Bug: return "BUG";
    case ItemType::Task: return "TASK";
    }
    return "";
}

std::string_view type_folder_name(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return "features";
    case ItemType::Bug: return "bugs";
    case ItemType::Task: return "tasks";
    }
    return "";
}

std::string_view to_text(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Features: return "features";
    case FolderKind::Bugs: return "bugs";
    case FolderKind::Tasks: return "tasks";
    case FolderKind::Mixed: return "mixed";
    case FolderKind::Other: return "other";
    }
    return "";
}

std::string_view to_text(AttachmentKind kind)
{
    // The index isn't checked, so `kind` must be one of the declared enumerators.
    return attachment_kind_words[static_cast<std::size_t>(kind)];
}

std::string_view to_text(ItemFilter filter)
{
    switch (filter) {
    case ItemFilter::All: return "all";
    case ItemFilter::Open: return "open";
    case ItemFilter::Done: return "done";
    }
    return "";
}

std::optional<ItemType> parse_item_type(std::string_view text)
{
    // The size must equal the number of entries. A larger one would leave pairs with an empty name
    // at the end, and blank text would then be read as a feature.
    static constexpr std::array<std::pair<std::string_view, ItemType>, 16> words{{
        {"feature", ItemType::Feature}, {"feat", ItemType::Feature}, {"spec", ItemType::Feature},
        {"plan", ItemType::Feature}, {"story", ItemType::Feature}, {"enhancement", ItemType::Feature},
        {"bug", ItemType::Bug}, {"issue", ItemType::Bug}, {"crash", ItemType::Bug}, {"defect", ItemType::Bug},
        {"bug report", ItemType::Bug}, {"bug-report", ItemType::Bug},
        {"task", ItemType::Task}, {"todo", ItemType::Task}, {"to-do", ItemType::Task}, {"chore", ItemType::Task},
    }};
    return lookup(words, text);
}

// Compares against id_prefix itself, so the two can't drift apart: "bug" gives Bug, while " bug"
// gives nothing.
std::optional<ItemType> item_type_from_prefix(std::string_view prefix)
{
    for (ItemType type : {ItemType::Feature, ItemType::Bug, ItemType::Task}) {
        if (text::iequals_ascii(prefix, id_prefix(type))) return type;
    }
    return std::nullopt;
}

// The word "other", which to_text writes for FolderKind::Other, isn't in the table and gives no
// value, so that kind doesn't survive a round trip.
std::optional<FolderKind> parse_folder_kind(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, FolderKind>, 13> words{{
        {"features", FolderKind::Features}, {"feature", FolderKind::Features}, {"plans", FolderKind::Features},
        {"bugs", FolderKind::Bugs}, {"bug", FolderKind::Bugs}, {"issues", FolderKind::Bugs}, {"issue", FolderKind::Bugs},
        {"tasks", FolderKind::Tasks}, {"task", FolderKind::Tasks}, {"todo", FolderKind::Tasks},
        {"chores", FolderKind::Tasks}, {"mixed", FolderKind::Mixed}, {"both", FolderKind::Mixed},
    }};
    return lookup(words, text);
}

AttachmentKind parse_attachment_kind(std::string_view text)
{
    const std::string word = text::ascii_lower(text::trim(text));
    const auto found = std::find(attachment_kind_words.begin(), attachment_kind_words.end(), word);
    if (found == attachment_kind_words.end()) return AttachmentKind::Other;
    // The position found is the enum value, the reverse of to_text: "excel" is at index 2, which
    // is Excel.
    return static_cast<AttachmentKind>(found - attachment_kind_words.begin());
}

std::optional<ItemFilter> parse_item_filter(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, ItemFilter>, 3> words{{
        {"all", ItemFilter::All}, {"open", ItemFilter::Open}, {"done", ItemFilter::Done},
    }};
    return lookup(words, text);
}

bool folder_kind_accepts(FolderKind kind, ItemType type)
{
    switch (kind) {
    case FolderKind::Features: return type == ItemType::Feature;
    case FolderKind::Bugs: return type == ItemType::Bug;
    case FolderKind::Tasks: return type == ItemType::Task;
    case FolderKind::Mixed: return true;
    // An Other folder takes no item type, not even one whose name would fit.
    case FolderKind::Other: return false;
    }
    return false;
}

// The vocabularies differ by type: a bug ends as "fixed" or "verified" and has no "done", so a
// status can't be judged without knowing the item's type.
std::vector<std::string> statuses_for(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return {"proposed", "planned", "in-progress", "partial", "done", "dropped"};
    case ItemType::Bug: return {"open", "confirmed", "in-progress", "fixed", "verified", "wont-fix", "duplicate"};
    case ItemType::Task: return {"todo", "in-progress", "done", "dropped"};
    }
    return {};
}

std::vector<std::string> priorities() { return {"low", "medium", "high", "critical"}; }
std::vector<std::string> implementation_values() { return {"none", "partial", "done"}; }
std::vector<std::string> fix_values() { return {"none", "in-progress", "fixed", "wont-fix"}; }
std::vector<std::string> done_values() { return {"no", "yes"}; }
std::string core_version() { return "1.0.2"; }

}  // namespace agendo
