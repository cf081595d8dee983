/*
 * Lets the model propose changes without writing to disk. Writing and editing first settle whether
 * the path may be changed, then store the full new text in the staging, which applies the change
 * rules. A new item gets its folder, id and text built here and is staged under its future path,
 * where later edits can refine it. Refusals leave as ToolFailure.
 */
#include "ai/session/tool_kit.h"

#include "ai/review/change_rules.h"
#include "ai/review/editable_paths.h"
#include "base/clock_random.h"
#include "base/text.h"
#include "markdown/frontmatter.h"
#include "model/model.h"
#include "repo/items/id_allocator.h"
#include "repo/items/items.h"
#include "repo/new_item_target.h"
#include "repo/repo.h"

#include <fmt/format.h>

namespace agendo::ai::tools {

namespace {

// The repo-relative path of a file the model may change.
std::string editable(const ToolContext& context, std::string_view path)
{
    const auto file = resolve(context, path);
    const auto rel = rel_of(context, file);
    // A staged new item may not be on disk yet, so it skips the check made for repo files.
    if (const auto* staged = staged_at(context.staging, rel); staged && staged->new_item) return rel;
    const auto check = staging::check_editable(context.root, file);
    if (check.refusal) throw ToolFailure(*check.refusal);
    return rel;
}

void propose(ToolContext& context, const std::string& rel, const std::string& text)
{
    if (auto refusal = context.staging.propose(context.root, rel, text)) throw ToolFailure(*refusal);
}

std::size_t occurrences(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    // Moves on by the length of the match, so matches don't overlap. An empty `part` would never
    // advance; the caller rules it out first.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The ids in use in the repo and in the staged new items.
std::vector<std::string> ids_with_staged(const ToolContext& context)
{
    auto ids = context.repo.ids_in_use();
    for (const auto& [path, staged] : context.staging.entries()) {
        if (!staged.new_item) continue;
        // Read from the proposed text rather than remembered, so an id changed by a later edit is
        // the one counted.
        if (auto id = frontmatter::parse(staged.proposed).str("id")) ids.push_back(std::move(*id));
    }
    return ids;
}

}  // namespace

ToolOutput write_file(ToolContext& context, const nlohmann::json& args)
{
    const auto rel = editable(context, str(args, "path"));
    std::error_code error;
    // A path must already be staged or be a regular file on disk, so that new files come only
    // through new_item, which assigns the id and folder.
    if (!staged_at(context.staging, rel) && !fs::is_regular_file(context.root / rel, error)) {
        throw ToolFailure(fmt::format("“{}” doesn't exist. Use new_item to propose a new item.", rel));
    }
    propose(context, rel, str(args, "content"));
    return out(fmt::format("Proposed new content for {}. It will be shown to the user for review when you finish.", rel));
}

ToolOutput edit_file(ToolContext& context, const nlohmann::json& args)
{
    const auto rel = editable(context, str(args, "path"));
    // Takes the staged text if there is one, so successive edits build on each other instead of
    // each starting from the file on disk.
    const auto current = context.staging.current_text(context.root, rel);
    if (!current) throw ToolFailure(fmt::format("“{}” doesn't exist.", rel));
    const auto old = str(args, "old");
    if (old.empty()) throw ToolFailure("`old` is empty. Give the exact text to replace.");
    // The text must occur exactly once: with none there is nothing to replace, and with several
    // the intended place is unclear.
    const auto count = occurrences(*current, old);
    if (count == 0) {
        throw ToolFailure(fmt::format("`old` wasn't found in {}. Read the file again and copy the text exactly.", rel));
    }
    if (count > 1) {
        throw ToolFailure(
            fmt::format("`old` appears {} times in {}. Include more surrounding text so it appears once.", count, rel));
    }
    auto edited = *current;
    // The count of one above guarantees that find succeeds here. A missing `new` reads as "",
    // which deletes the matched text.
    edited.replace(edited.find(old), old.size(), str(args, "new"));
    propose(context, rel, edited);
    return out(fmt::format("Proposed the edit to {}. It will be shown to the user for review when you finish.", rel));
}

ToolOutput new_item(ToolContext& context, const nlohmann::json& args)
{
    const auto type_argument = str(args, "type");
    const auto type = parse_item_type(type_argument);
    if (!type) throw ToolFailure(fmt::format("“{}” isn't an item type. Use feature, bug or task.", type_argument));
    const auto title = std::string(text::trim(str(args, "title")));
    if (title.empty()) throw ToolFailure("Give the new item a title.");

    const auto folder = planning::target_for_new(context.root, context.context, *type).folder;
    // Staged items are included because they aren't in the repo's files yet; without them, two new
    // items proposed in a row could get the same id.
    const auto id = IdAllocator(ids_with_staged(context)).next(*type);
    const auto path = fmt::format("{}/{}/README.md", folder, items::item_dir_name(id, title));
    const auto given = std::string(text::trim(str(args, "body")));
    // With the title "Fix login", the body "Steps" becomes "# Fix login", a blank line and
    // "Steps". A body starting with "# " keeps its own heading, while one starting with "## "
    // still gets the title above it. An empty body takes the template for the type.
    const auto body = given.empty()           ? items::item_template(*type, title)
                      : given.starts_with("# ") ? given + "\n"
                                                : fmt::format("# {}\n\n{}\n", title, given);
    const auto text = items::new_front_matter(id, *type, title, util::today()) + body;
    // Checked here because propose_new_item stores its text without applying the change rules.
    // There is no original to compare with, as the file is new.
    if (auto refusal = staging::check_change(std::nullopt, text)) throw ToolFailure(*refusal);
    context.staging.propose_new_item(path, {folder, *type}, text);
    return out(fmt::format("Proposed new item {} at {}. It will be created only if the user accepts it in the review. "
                           "You can refine it with edit_file on that path.",
                           id, path));
}

}  // namespace agendo::ai::tools
