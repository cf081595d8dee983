// The random walk of the whole application (random_walk.h), over a fixed list
// of seeds, so that a test run judges walks that replay; new seeds are walked
// when given time (AGENDO_WALK_SECONDS), and what they find becomes kept seeds.
// Environment:
//   AGENDO_WALK_SEED     walk this one seed only (a replay)
//   AGENDO_WALK_SIDEBAR  0: the seed given, or the new ones, walk without the sidebar's actions, as
//                        the seeds kept before those came
//   AGENDO_WALK_STEPS    steps per seed (default 40)
//   AGENDO_WALK_SECONDS  after the seeds, walk new ones until this many seconds have passed
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "random_walk.h"
#include "window_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace agendo::ui::test {
namespace {

// Seeds walked on every run, each for at least its steps; a seed kept for what a step of it did
// must still do it there, and meet there what it was kept for, or it guards nothing any more and
// fails to say so. The first types on through a question of the program's own save.
struct KeptSeed {
    std::uint64_t seed;
    int steps;
    // What the seed's last step does, in the words of the walk's log.
    const char* reaches = "";
    // What came of it there (RandomWalk::outcomes): the save, the question or the file written.
    const char* meets = "";
    bool sidebar = false;
};
constexpr KeptSeed keptSeeds[] = {
    {1, 14, "then outside appended a line, and the application lost the focus",
     "“.plans/tasks/TASK-calm-heron-7K2M.md” changed on disk\", answered Keep Mine"},
    {2, 0},
    // An instruction file's upkeep right after a document saved it, in one step.
    {831854374, 26, "applied the review with every hunk rejected",
     "the upkeep wrote main/.plans/tasks/AGENTS.md"},
    // A save that set the updated: date of an item whose info it read anew after.
    {818549216, 10, "the application lost the focus",
     "saved .plans/tasks/TASK-calm-heron-7K2M.md, its updated: date set"},
    {667890531, 14, "closed the tab of .plans/tasks/TASK-calm-heron-7K2M.md",
     "saved .plans/tasks/TASK-calm-heron-7K2M.md"},
    // The upkeep writing an instruction file through a link to another file.
    {276538671, 8, "swapped it for a link to spec.md",
     "refreshed main"},
    // A paste after the find bar had the keyboard.
    {335136747, 17, "Ctrl+Shift+V with text on the clipboard into notes/b.md",
     "edited notes/b.md"},
    // Closing a window with text selected, where placing the caret left a table and formatted it.
    {670048435, 41, "with text selected",
     "saved long.md"},
    {907775128, 26, "with text selected",
     "saved spec.md"},
    // Keys typed on through a question while a document read its file anew for another question.
    {672319104, 85, "and the application lost the focus, typing on in the window of",
     "“.plans/AGENTS.md” changed on disk\", answered Load from Disk"},
    // A paste by the window's shortcut the moment the editor took the keyboard from no text field.
    {985308538, 33, "Ctrl+Shift+V with text on the clipboard into notes-2/separators.md",
     "edited notes-2/separators.md"},
    // The upkeep through an open AGENTS.md taking in an outside change to it first, made in the
    // same step, in an earlier one, or while a question was up; and through a link in its place.
    {382340948, 4, "changed byte 5 keeping the size and the date",
     "the upkeep wrote main/.plans/AGENTS.md"},
    {790285723, 20, ".plans/AGENTS.md: broke the begin marker",
     "the upkeep wrote main/.plans/AGENTS.md"},
    // Its upkeep lands in this step or a later one, as the machine's pace has it (later under the
    // sanitizers): the step is held to the refresh it brings on.
    {788270375, 22, "notes/crlf.md: changed byte 11 keeping the size and the date",
     "refreshed main"},
    {34974563, 73, ".plans/tasks/AGENTS.md: broke the begin marker",
     "the upkeep wrote main/.plans/tasks/AGENTS.md"},
    {609758303, 47, "swapped it for a link to notes/mixed.md",
     "refreshed main"},
    // Another program breaking the block of an open AGENTS.md that the user had edited inside it,
    // unsaved: the upkeep leaves the typing and the file to the question the user's save asks.
    {420190506, 86, ".plans/AGENTS.md: broke the begin marker",
     "refreshed main"},
    // A review applied to a file that a link in CLAUDE.md's place leads to.
    {956436997, 88, "accepted the assistant's review",
     "the review wrote main/spec.md"},
    // An outside save of an AGENTS.md landing while the upkeep wrote it (seen on a busy machine).
    {647382131, 26, ".plans/tasks/AGENTS.md: put a note above everything",
     "refreshed main"},
    // The user's typing above everything in a file a link in CLAUDE.md's place leads to, saved by its own document.
    {428752027, 25, "opened notes/bom.md",
     "main/notes/separators-moved-1.md changed"},
    // A letter typed at the start of a row below a table's rule row split by a line separator.
    {324062917, 89, "typed text Return text in spec.md at 120",
     "edited spec.md"},
    // A save whose emptied line took the place of the file's last, breakless one, after a line ending in CR.
    {87004153, 66, "closed the window of",
     "saved notes/mixed.md"},
    // Update Agent Instructions through an open AGENTS.md whose file another program had changed.
    {474012983, 73, "saved with Ctrl+S",
     "“.plans/AGENTS.md” changed on disk\", answered Load from Disk"},
    // Typing on where the display left the keyboard, having refused it to the window the user chose.
    {501429674, 42, "lost the focus, typing on in the window of",
     "“notes/b.md” in “agendo-walk-other-"},
    // Typing saved into AGENTS.md's block through a tab open on a link to it.
    {69641313, 66, "opened notes/invalid.md",
     "main/.plans/AGENTS.md changed"},
    // An outside change asked about in one repo, the upkeep having written the same path in the other.
    {816603647, 100, "then outside appended a line, switched tabs",
     "in “agendo-walk-repo-", true},
};

// How the kept seed's walk missed what it was kept for; empty when its step still met it.
std::string missedFor(const KeptSeed& kept, const RandomWalk& walk)
{
    const std::size_t at = std::size_t(kept.steps);
    const std::string head = "kept seed " + std::to_string(kept.seed) + " no longer reaches what it was kept for: step " +
                             std::to_string(at) + " should have " + kept.reaches + " and met " + kept.meets + ", but ";
    if (walk.steps().size() < at) return head + "the walk ended before it";
    const std::string& did = walk.steps()[at - 1];
    const std::vector<std::string>& came = walk.outcomes()[at - 1];
    const bool met = std::any_of(came.begin(), came.end(),
                                 [&](const std::string& each) { return each.find(kept.meets) != std::string::npos; });
    if (did.find(kept.reaches) != std::string::npos && met) return {};
    std::string saw;
    for (const std::string& each : came) saw += "; " + each;
    return head + "it " + did + (saw.empty() ? ", and nothing came of it" : saw);
}

std::optional<long long> number(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::stoll(value);
}

// An editor not on show, going down with text selected, tells the window's actions that copying
// has ended while the window takes its editors down: they must find none then, not one of the
// editors half taken down, wherever memory lies.
TEST(WindowTeardown, ActionsFindNoEditorWhileTheWindowTakesItsEditorsDown)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), QStringLiteral("spec.md"));
    ASSERT_TRUE(window->selectedEditor());
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.selectAll();
    ASSERT_TRUE(view.textCursor().hasSelection());
    window->openDocument(QStringLiteral("notes/idea.md"));
    ASSERT_NE(&window->selectedEditor()->textView(), &view);
    std::vector<bool> found;
    QObject::connect(&view, &QPlainTextEdit::copyAvailable, [&found, window](bool available) {
        if (!available) found.push_back(window->selectedEditor() != nullptr);
    });
    fixture.closeWindows();
    ASSERT_FALSE(found.empty()) << "the editor no longer says copying ended as it went down";
    EXPECT_EQ(std::count(found.begin(), found.end(), true), 0) << "an editor was found while being taken down";
}

TEST(RandomWalk, NoStepBreaksWhatTheUserCountsOn)
{
    WalkOptions options;
    options.steps = int(number("AGENDO_WALK_STEPS").value_or(options.steps));

    const bool sidebar = number("AGENDO_WALK_SIDEBAR").value_or(1) != 0;
    std::vector<KeptSeed> seeds;
    if (const std::optional<long long> seed = number("AGENDO_WALK_SEED")) {
        seeds.push_back({std::uint64_t(*seed), 0, "", "", sidebar});
    } else {
        seeds.assign(std::begin(keptSeeds), std::end(keptSeeds));
    }
    const int steps = options.steps;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = std::chrono::seconds(number("AGENDO_WALK_SECONDS").value_or(0));
    std::random_device fresh;
    for (std::size_t i = 0; i < seeds.size() || std::chrono::steady_clock::now() - start < seconds; ++i) {
        options.seed = i < seeds.size() ? seeds[i].seed : fresh() % 1'000'000'000;
        options.steps = std::max(steps, i < seeds.size() ? seeds[i].steps : 0);
        options.sidebar = i < seeds.size() ? seeds[i].sidebar : sidebar;
        std::vector<std::string> faults;
        {
            RandomWalk walk(options, std::cerr);
            faults = walk.run();
            if (faults.empty() && i < seeds.size() && *seeds[i].reaches) {
                if (const std::string missed = missedFor(seeds[i], walk); !missed.empty()) faults.push_back(missed);
            }
        }
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        if (!faults.empty()) {
            std::cerr << "replay: AGENDO_WALK_SEED=" << options.seed << " AGENDO_WALK_STEPS=" << options.steps
                      << " AGENDO_WALK_SIDEBAR=" << int(options.sidebar)
                      << " scripts/on-virtual-display <build>/app/shell/tests/walk/window_walk_tests" << std::endl;
            // A walk given time goes on with new seeds, so one run lists every finding.
            if (seconds.count() == 0) return;
        }
    }
}

}  // namespace
}  // namespace agendo::ui::test
