// Telling an item's type, and completing a front matter that lacks keys
// without touching any value that is there.
#include "repo/items/items.h"

#include "model/classify.h"
#include "base/text.h"
#include "base/names.h"

#include <algorithm>

namespace agendo::items {

// Works out what type an item has and adds the front matter keys it lacks. item_type tries the
// written type, the id, a guess from name and body, and last the folder's kind through this
// function. complete_front_matter needs that type first, because the id, the default status and
// the progress keys depend on it. It then edits a copy of the text key by key and reports whether
// anything changed.
std::optional<ItemType> type_of_kind(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Features: return ItemType::Feature;
    case FolderKind::Bugs: return ItemType::Bug;
    case FolderKind::Tasks: return ItemType::Task;
    case FolderKind::Mixed:
    case FolderKind::Other: return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The progress keys an item must have: those its status implies, then the
// type's other progress keys with their defaults.
std::vector<Field> progress_keys(ItemType type, std::string_view status)
{
    // Keys implied by the status come first, so add_default can't override them. A status that
    // implies nothing gets the defaults alone: a bug marked "duplicate" ends up with fix
    // "wont-fix" and verified "no".
    std::vector<Field> keys = progress_fields_for_status(type, status);
    const auto add_default = [&](std::string_view key, std::string_view value) {
        if (std::none_of(keys.begin(), keys.end(), [&](const Field& field) { return field.key == key; }))
            keys.push_back({key, value});
    };
    switch (type) {
    case ItemType::Feature: add_default("implementation", "none"); break;
    case ItemType::Bug:
        add_default("fix", status == "duplicate" ? "wont-fix" : "none");
        add_default("verified", "no");
        break;
    case ItemType::Task: add_default("done", "no"); break;
    }
    return keys;
}

}  // namespace

std::optional<ItemType> item_type(const frontmatter::FrontMatter& front, std::string_view name,
                                  std::string_view body, FolderKind kind)
{
    // A type that is written but can't be parsed doesn't end the search; the id is tried next, and
    // the same holds for an id that can't be parsed.
    if (const auto written = front.str("type")) {
        if (const auto type = parse_item_type(*written)) return type;
    }
    if (const auto written = front.str("id")) {
        if (const auto id = classify::parse_id(*written)) return id->item_type;
    }
    if (const auto guessed = classify::guess_type(name, body)) return guessed;
    return type_of_kind(kind);
}

FolderKind kind_of(const std::vector<std::optional<ItemType>>& types, FolderKind fallback)
{
    // Entries without a type equal none of the three values, so they are left out of the counts.
    const auto count = [&](ItemType type) {
        return static_cast<std::uint32_t>(std::count(types.begin(), types.end(), type));
    };
    return classify::kind_from_counts(count(ItemType::Feature), count(ItemType::Bug), count(ItemType::Task),
                                      fallback);
}

std::optional<std::string> complete_front_matter(std::string_view text, std::string_view name, FolderKind kind,
                                                 const IdSource& ids, std::string_view today)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    // Front matter that can't be parsed is left alone, as is an item whose type stays unknown.
    // Both return none, the same answer as for a text that is already complete.
    if (front.invalid) return std::nullopt;
    const std::string_view body = frontmatter::body(text);
    const auto type = item_type(front, name, body, kind);
    if (!type) return std::nullopt;

    std::string out(text);
    // Edits pile up in out, while front keeps describing the text as it came in. The checks below
    // that read front therefore ask what the file had, not what was just added.
    const auto set = [&](std::string_view key, std::string_view value) { out = frontmatter::set_scalar(out, key, value); };

    std::optional<classify::ParsedId> id;
    if (const auto written = front.str("id")) id = classify::parse_id(*written);
    // A new id is drawn when there is none, when it can't be parsed, or when it belongs to another
    // type than the one found above.
    if (!id || id->item_type != *type) set("id", ids(*type));
    if (!front.str("type")) set("type", type_word(*type));
    if (!front.str("title")) set("title", first_heading(body).value_or(std::string(util::split_extension(name).stem)));

    // The lower-case copy is for comparing with the status words. A status that is present keeps
    // its own spelling in the file; only an empty or absent one is written.
    std::string status = text::ascii_lower(front.str("status").value_or(""));
    if (status.empty()) {
        status = statuses_for(*type).front();
        set("status", status);
    }
    for (const Field& field : progress_keys(*type, status)) {
        if (!front.get(field.key)) set(field.key, field.value);
    }
    if (!front.get("approved")) {
        const bool finished =
            finished_in_front(*type, front, status) || finished_in_front(*type, frontmatter::parse(out), status);
        set("approved", finished ? "yes" : "no");
    }
    if (!front.str("created")) set("created", today);
    if (!front.str("updated")) set("updated", today);

    // None tells the caller that there is nothing to write.
    if (out == text) return std::nullopt;
    return out;
}

}  // namespace agendo::items
