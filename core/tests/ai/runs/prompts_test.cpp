// The texts the model receives: fixed requests, the context block, the
// system prompt with its instructions and spec, clipping and the context hint.
#include "ai/runs/prompts.h"
#include "ai/service/ai_error.h"
#include "fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;
using test::TempFolder;

namespace {

// What clip puts after a shortened text. It comes on top of the byte limit, so a clipped result
// can be longer than the limit it was given.
const std::string truncated = "\n\n[… truncated; read the file for the rest]";

// Together with fixed_system_end this frames the fixed part of the system prompt. The job
// description between the two is not compared, so it can be reworded without touching these tests.
const std::string fixed_system_start =
    "You are the assistant in Agendo Scoutry, an app for writing a product spec (`spec.md`) and agendo items "
    "(feature specs, bug reports and tasks stored as Markdown in `.plans/`).\n\nYour job: ";
// Ends with the date, so tests that compare against it must pass "2026-03-07" to system_prompt.
const std::string fixed_system_end =
    "- Approved items are implemented by coding agents, which check boxes only when fully implemented and append to "
    "`## Implementation log`.\n\nToday's date is 2026-03-07.";

// Ends with a newline of its own, which shows up as a blank line before the closing fence in the
// context block.
const std::string item_text = "---\nid: FEAT-brave-otter-7K2M\ntitle: Export\n---\n\n# Export\n";

}  // namespace

// The requests are compared word for word, so rewording one means changing it here as well.
TEST(Prompts, FixedRequests)
{
    EXPECT_EQ(default_expand_instruction(), "Expand this spec. Ask any questions in an interactive manner to clarify.");
    EXPECT_EQ(default_expand_instruction().size(), 72u);
    // An instruction of nothing but white space counts as none, and the default takes its place.
    EXPECT_EQ(prompt::expand_prompt("spec.md", " \n"),
              "Expand this spec. Ask any questions in an interactive manner to clarify.\n\nThe file is `spec.md`. Read "
              "it, the nearest spec.md and the relevant code first. Ask your questions with ask_user. Propose changes "
              "with edit_file. Don't check any boxes and don't change approval.");
    // A given instruction replaces the default and is trimmed first: the two leading spaces and
    // the newline are gone, and the same file paragraph follows.
    EXPECT_THAT(prompt::expand_prompt("a.md", "  Add examples.\n"), testing::StartsWith("Add examples.\n\nThe file is `a.md`."));
    // The flag chooses the wording: true asks for a filled-in spec plus a first set of features,
    // false for an item ready to be implemented.
    EXPECT_EQ(prompt::complete_prompt("spec.md", true),
              "Complete with AI: make `spec.md` complete and unambiguous. First read the repo to learn what exists, "
              "then ask me clarifying questions with ask_user about anything you can't find out. Then propose the "
              "filled-in spec (Purpose, Users, Requirements, Architecture, Milestones), and suggest a first set of "
              "features with new_item, one per coherent piece of work, each with testable checklists. They are "
              "created only if I accept them.");
    EXPECT_EQ(prompt::complete_prompt("a.md", false),
              "Complete with AI: make `a.md` ready for machine execution. First read the spec and the relevant code, "
              "then ask me clarifying questions with ask_user about anything you can't find out. Then propose the "
              "filled-in item: every section concrete, edge cases covered, and acceptance criteria as checklist "
              "boxes. Don't check any boxes and don't change approval.");
    EXPECT_EQ(prompt::check_progress_prompt("a.md"),
              "Check Progress for `a.md`: compare each checklist box with the code. Check only the boxes that are "
              "fully implemented (read the code to confirm; don't guess). Then update `status`, `updated` and the "
              "`## Implementation log` exactly as AGENTS.md says. Propose the changes with edit_file and finish with "
              "a short summary of what is done and what is missing.");
}

TEST(Prompts, ClipNeverSplitsACharacter)
{
    // max counts bytes of text kept, not characters, and doesn't include the truncation notice.
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // Text of exactly max bytes comes back unchanged. Otherwise the cut moves back to the start of
    // a character: in "a€b" the € fills bytes 2 to 4, so a limit of 3 keeps just "a", while 4
    // keeps "a€".
    const std::vector<Case> cases = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc" + truncated},
        {"", 0, ""},
        {"aé", 2, "a" + truncated},         // é is two bytes
        {"a€b", 3, "a" + truncated},        // € is three
        {"a€b", 4, "a€" + truncated},
        {"😀", 3, truncated},               // four bytes, nothing fits
    };
    // The text and limit are streamed so that a failure tells which case it was.
    for (const Case& c : cases) EXPECT_EQ(prompt::clip(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(Prompts, ContextBlock)
{
    TempFolder repo;
    repo.put(".plans/features/FEAT-brave-otter-7K2M/README.md", item_text);
    // The same call says "spec" for this path and "item" for the others.
    repo.put("spec.md", "# Product\n");
    EXPECT_EQ(prompt::context_block(repo.path(), ".plans/features/FEAT-brave-otter-7K2M/README.md"),
              "The current item is `.plans/features/FEAT-brave-otter-7K2M/README.md`. Its text:\n\n````markdown\n" +
                  item_text + "\n````");
    // The blank line is the file's own newline followed by the one the block adds before the
    // fence.
    EXPECT_EQ(prompt::context_block(repo.path(), "spec.md"),
              "The current spec is `spec.md`. Its text:\n\n````markdown\n# Product\n\n````");
    // A file that can't be found gives an empty text in the usual frame, not an error.
    EXPECT_EQ(prompt::context_block(repo.path(), "missing.md"),
              "The current item is `missing.md`. Its text:\n\n````markdown\n\n````");

    // 59,999 ASCII bytes then a two-byte character across the cut.
    repo.put("big.md", std::string(59'999, 'x') + "é" + std::string(10'000, 'y'));
    // The limit is 60,000 bytes. The first byte of é is the 60,000th and its second falls outside,
    // so the whole character goes and 59,999 bytes remain.
    EXPECT_EQ(prompt::context_block(repo.path(), "big.md"),
              "The current item is `big.md`. Its text:\n\n````markdown\n" + std::string(59'999, 'x') + truncated +
                  "\n````");
}

TEST(Prompts, SystemPromptCarriesInstructionsAndSpec)
{
    TempFolder repo;
    repo.put(".plans/features/FEAT-brave-otter-7K2M/README.md", item_text);
    // Neither this file nor the spec ends with a newline, so the newlines in the expected endings
    // are those system_prompt adds itself.
    repo.put(".plans/AGENTS.md", "Plans rules.");
    repo.put("spec.md", "# Product");
    const std::string item = ".plans/features/FEAT-brave-otter-7K2M/README.md";

    const std::string about_item = prompt::system_prompt(repo.path(), item, "2026-03-07");
    EXPECT_THAT(about_item, testing::StartsWith(fixed_system_start));
    // The order is fixed text, instructions, then the spec, each added part under a heading with
    // its path. Matching from the fixed text to the very end also shows that nothing else is put
    // in between.
    EXPECT_THAT(about_item, testing::EndsWith(fixed_system_end + "\n# .plans/AGENTS.md\n\nPlans rules.\n# spec.md (the spec)\n\n# Product"));

    // The spec as context isn't repeated; the instructions come through the plans folder.
    EXPECT_THAT(prompt::system_prompt(repo.path(), "spec.md", "2026-03-07"),
                testing::EndsWith(fixed_system_end + "\n# .plans/AGENTS.md\n\nPlans rules."));

    // The features folder's own file comes first; a set-up folder above the context comes before both.
    repo.put(".plans/features/AGENTS.md", "Feature rules.");
    // Without a context, the features folder's instructions are used, and they replace those of
    // .plans: just one AGENTS.md appears.
    EXPECT_THAT(prompt::system_prompt(repo.path(), std::nullopt, "2026-03-07"),
                testing::EndsWith(fixed_system_end + "\n# .plans/features/AGENTS.md\n\nFeature rules.\n# spec.md (the spec)\n\n# Product"));
    // Marks the bugs folder as set up, which lets its AGENTS.md win over the one in features.
    repo.put(".plans/bugs/.agendo.toml", "");
    repo.put(".plans/bugs/AGENTS.md", "Bug rules.");
    // This bug's README was never written, so the instructions are found from the path alone.
    EXPECT_THAT(prompt::system_prompt(repo.path(), ".plans/bugs/BUG-brave-otter-7K2M/README.md", "2026-03-07"),
                testing::EndsWith(fixed_system_end + "\n# .plans/bugs/AGENTS.md\n\nBug rules.\n# spec.md (the spec)\n\n# Product"));

    TempFolder bare;
    // With no instructions and no spec the prompt stops at the date, without empty headings.
    EXPECT_THAT(prompt::system_prompt(bare.path(), std::nullopt, "2026-03-07"), testing::EndsWith(fixed_system_end));
}

TEST(Prompts, ContextHint)
{
    // Starts with a space because it is joined straight onto the service's message.
    const std::string hint =
        " This conversation is longer than the model's context window; start a New Chat if requests keep failing.";
    // Three wordings that count as a full context, in mixed case to show that case is ignored. The
    // loop variable is a std::string so that the hint can be added to it with +.
    for (const std::string message : {"This exceeds the MAXIMUM Context length.", "too many tokens", "Context Window full"}) {
        const AiErrorInfo error = context_hint(ai_error(AiErrorKind::Other, message));
        EXPECT_EQ(error.message, message + hint);
        EXPECT_EQ(error.kind, AiErrorKind::Other);
    }
    // An error about something else comes back unchanged, compared as a whole.
    const AiErrorInfo rate = ai_error(AiErrorKind::RateLimited, "Slow down.");
    EXPECT_EQ(context_hint(rate), rate);
}
