/*
 * Builds the texts sent to the model. `system_prompt` joins the fixed rules, the date, the nearest
 * agent instructions and the nearest spec; `context_block` quotes the current file, and the
 * remaining prompts each word one task. File texts pass through `clip`, and a file that
 * `read_text` can't read leaves its part empty instead of failing the prompt. `context_hint`
 * stands apart: it extends an error message when the conversation has grown too long.
 */
#include "ai/runs/prompts.h"

#include "base/error.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "repo/new_item_target.h"
#include "repo/spec_paths.h"
#include "repo/planning/spec.h"
#include "settings/settings.h"

#include <fmt/format.h>

#include <array>

namespace agendo::ai {

std::string default_expand_instruction()
{
    return std::string(AiSettings::default_expand_instruction);
}

AiErrorInfo context_hint(AiErrorInfo error)
{
    // Searched for in a lowercased message, so each phrase here must be lowercase to match.
    static constexpr std::array<std::string_view, 4> too_long = {"context length", "context window",
                                                                 "maximum context", "too many tokens"};
    const std::string lower = text::ascii_lower(error.message);
    for (std::string_view phrase : too_long) {
        if (lower.find(phrase) != std::string::npos) {
            // The service's message is kept and the hint added after it. Stopping at the first
            // match adds it once, though "maximum context length" matches two phrases.
            error.message += " This conversation is longer than the model's context window; start a New Chat if "
                             "requests keep failing.";
            break;
        }
    }
    return error;
}

namespace prompt {

namespace {

// Passed to `fmt::format` as an argument, not as the format, so braces in it would stay literal.
// It speaks of the AGENTS.md "below", so `system_prompt` has to place the instructions after it.
constexpr std::string_view fixed_system_text =
    "You are the assistant in Agendo Scoutry, an app for writing a product spec (`spec.md`) and agendo items "
    "(feature specs, bug reports and tasks stored as Markdown in `.plans/`).\n"
    "\n"
    "Your job: make the spec and the items ready for machine execution. A coding agent will later implement each "
    "approved item by following its text and checklists exactly, so every item must be unambiguous, complete and "
    "testable: concrete behaviour, edge cases, acceptance criteria as checklist boxes, and nothing left to guess.\n"
    "\n"
    "How you work:\n"
    "- Read before you write. Use list_dir, read_file and search to learn the code and the existing items. Read "
    "attachments with read_attachment.\n"
    "- When something important can't be found out by reading, ask the user with ask_user (1–4 questions, each "
    "with 2–4 short options). Ask before writing, not after.\n"
    "- Propose changes with edit_file (preferred for small changes) or write_file, and new items with new_item. "
    "Nothing is written until the user accepts your proposals in a review, hunk by hunk. Keep proposals focused; "
    "don't rewrite text that is already good.\n"
    "- Finish with a short summary of what you proposed and why.\n"
    "\n"
    "Rules the app enforces (proposals that break them are rejected):\n"
    "- You may only change items (Markdown files in agendo folders) and spec.md files. Never AGENTS.md, "
    "CLAUDE.md, .agendo.toml or attachments. You can't run commands or change code.\n"
    "- Never change `approved` or `approved-on`. Only people approve items.\n"
    "- On an item with `approved: no`, never check a checklist box, and never move `status` past `planned` "
    "(features), `confirmed` (bugs) or `todo` (tasks).\n"
    "- Keep the front matter keys, their order and the id exactly as they are. Set `updated:` to today's date "
    "when you change an item.\n"
    "- Paths are relative to the repo root.\n"
    "\n"
    "Agendo conventions (the full rules are in the AGENTS.md below):\n"
    "- Spec: `spec.md` at the repo root (or in a component folder) describes the product; it has no front matter "
    "and no id.\n"
    "- Items: each item is a folder `<ID>-<slug>/` with `README.md`, `images/` and `attachments/`. Ids look like "
    "`FEAT-brave-otter-7K2M`, `BUG-…`, `TASK-…`.\n"
    "- Feature statuses: proposed, planned, in-progress, partial, done, dropped. Bug statuses: open, confirmed, "
    "in-progress, fixed, verified, wont-fix, duplicate. Task statuses: todo, in-progress, done, dropped.\n"
    "- Approved items are implemented by coding agents, which check boxes only when fully implemented and append "
    "to `## Implementation log`.";

std::optional<std::string> read_text(const fs::path& path)
{
    // Only `AgendoError` becomes none; any other exception passes through.
    try {
        return util::read(path);
    } catch (const AgendoError&) {
        return std::nullopt;
    }
}

bool is_continuation_byte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9), A9 masks to 80 and is one,
    // while C3 masks to C0 and starts the character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string titled_section(std::string_view title, std::string_view text, std::size_t limit)
{
    // The leading newline sets the heading apart from the part before, which may end without one;
    // parts are joined with nothing between them. The limit covers the text only, not the title.
    return fmt::format("\n# {}\n\n{}", title, clip(text, limit));
}

// The instructions of the nearest folder below the root that is set up as an
// agendo folder, else those of the plans folder a new feature would go in.
std::string instructions_part(const fs::path& root, const std::optional<std::string>& context)
{
    // The walk relies on a repo-relative path, whose parents end in an empty one: `a/b/README.md`
    // tries `a/b`, then `a`, then stops.
    if (context) {
        // The root itself is never asked: its instructions come from the plans folder below.
        for (fs::path dir = fs::path(*context).parent_path(); !dir.empty(); dir = dir.parent_path()) {
            // With an error code, a folder that is missing or can't be examined counts as no match
            // instead of throwing.
            std::error_code error;
            const fs::path folder = root / dir;
            // Both files must be in the same folder; one with only an AGENTS.md is passed over and
            // the walk goes on upwards.
            if (fs::is_regular_file(folder / ".agendo.toml", error) && fs::is_regular_file(folder / "AGENTS.md", error)) {
                const fs::path file = folder / "AGENTS.md";
                const std::optional<std::string> text = read_text(file);
                // The nearest set-up folder settles it: if its file can't be read the part is
                // empty, and no folder further up is tried.
                return text ? titled_section(util::rel(root, file), *text, instructions_text_limit) : std::string();
            }
        }
    }
    const std::optional<std::string_view> selection = context ? std::optional<std::string_view>(*context) : std::nullopt;
    const std::string plans = planning::target_for_new(root, selection, ItemType::Feature).plans_folder;
    // The features folder's own instructions win over the general ones. Unlike above, an
    // unreadable file here passes the turn to the next candidate.
    for (const std::string& candidate : {plans + "/features/AGENTS.md", plans + "/AGENTS.md"}) {
        if (const std::optional<std::string> text = read_text(root / candidate))
            return titled_section(candidate, *text, instructions_text_limit);
    }
    return {};
}

std::optional<fs::path> nearest_spec(const fs::path& root, const std::optional<std::string>& context)
{
    if (context) {
        fs::path dir = fs::path(*context).parent_path();
        while (true) {
            // An empty `dir` stands for the root, which is searched too, so the loop ends only
            // after that round. A find that `is_spec_path` turns down doesn't stop the walk.
            if (const std::optional<fs::path> found = spec::find(dir.empty() ? root : root / dir);
                found && planning::is_spec_path(root, *found))
                return found;
            if (dir.empty()) break;
            dir = dir.parent_path();
        }
    }
    // Reached without a context, or when no folder on the way up gave an accepted spec.
    return spec::find(root);
}

std::string spec_part(const fs::path& root, const std::optional<std::string>& context)
{
    const std::optional<fs::path> spec_file = nearest_spec(root, context);
    if (!spec_file) return {};
    const std::string relative = util::rel(root, *spec_file);
    // When the current file is the spec itself, it isn't repeated as background; `context_block`
    // is what quotes the current file. Both paths must be written alike for this to match.
    if (context && relative == *context) return {};
    const std::optional<std::string> text = read_text(*spec_file);
    if (!text) return {};
    return titled_section(relative + " (the spec)", *text, context_text_limit);
}

}  // namespace

std::string clip(std::string_view text, std::size_t max)
{
    // A text of exactly `max` bytes is returned whole, so `text[max]` exists whenever the code
    // below reads it.
    if (text.size() <= max) return std::string(text);
    // Steps back to the start of a character, so none is cut in half. For "café!" (6 bytes) and a
    // `max` of 4, byte 4 is the second half of "é", so the cut moves to 3 and leaves "caf". The
    // note comes on top, so the result can be longer than `max`.
    std::size_t cut = max;
    while (cut > 0 && is_continuation_byte(text[cut])) --cut;
    return fmt::format("{}\n\n[… truncated; read the file for the rest]", text.substr(0, cut));
}

std::string system_prompt(const fs::path& root, const std::optional<std::string>& context, std::string_view today)
{
    // No separator stands before the last two parts, since each brings its own newline and may be
    // empty.
    return fmt::format("{}\n\nToday's date is {}.{}{}", fixed_system_text, today, instructions_part(root, context),
                       spec_part(root, context));
}

std::string context_block(const fs::path& root, std::string_view path)
{
    // Reads the file on disk, so a staged proposal doesn't show here. An unreadable file gives an
    // empty block, not an error.
    const std::string text = read_text(root / path).value_or(std::string());
    const std::string_view kind = planning::is_spec_path(root, root / path) ? "spec" : "item";
    // The fence has four backticks so that ordinary three-backtick code blocks inside the file
    // don't close it.
    return fmt::format("The current {} is `{}`. Its text:\n\n````markdown\n{}\n````", kind, path,
                       clip(text, context_text_limit));
}

std::string complete_prompt(std::string_view path, bool is_spec)
{
    // The caller decides which wording applies; the path isn't checked here. Only the spec wording
    // also asks for new items.
    if (is_spec)
        return fmt::format(
            "Complete with AI: make `{}` complete and unambiguous. First read the repo to learn what exists, then "
            "ask me clarifying questions with ask_user about anything you can't find out. Then propose the filled-in "
            "spec (Purpose, Users, Requirements, Architecture, Milestones), and suggest a first set of features with "
            "new_item, one per coherent piece of work, each with testable checklists. They are created only if I "
            "accept them.",
            path);
    return fmt::format(
        "Complete with AI: make `{}` ready for machine execution. First read the spec and the relevant code, then "
        "ask me clarifying questions with ask_user about anything you can't find out. Then propose the filled-in "
        "item: every section concrete, edge cases covered, and acceptance criteria as checklist boxes. Don't check "
        "any boxes and don't change approval.",
        path);
}

std::string expand_prompt(std::string_view path, std::string_view instruction)
{
    std::string_view trimmed = text::trim(instruction);
    // `trimmed` is only a view, so the default needs a named string that lives until the prompt is
    // formatted; a view of the returned temporary would dangle.
    const std::string fallback = default_expand_instruction();
    // An instruction of nothing but spaces counts as empty and gets the default.
    if (trimmed.empty()) trimmed = fallback;
    // The fixed sentences follow the user's wording, so the limits on boxes and approval are
    // stated with a custom instruction too.
    return fmt::format(
        "{}\n\nThe file is `{}`. Read it, the nearest spec.md and the relevant code first. Ask your questions with "
        "ask_user. Propose changes with edit_file. Don't check any boxes and don't change approval.",
        trimmed, path);
}

std::string check_progress_prompt(std::string_view path)
{
    // The one request here that asks for boxes to be checked. The system prompt still forbids that
    // on items with `approved: no`.
    return fmt::format(
        "Check Progress for `{}`: compare each checklist box with the code. Check only the boxes that are fully "
        "implemented (read the code to confirm; don't guess). Then update `status`, `updated` and the "
        "`## Implementation log` exactly as AGENTS.md says. Propose the changes with edit_file and finish with a "
        "short summary of what is done and what is missing.",
        path);
}

}  // namespace prompt
}  // namespace agendo::ai
