// A seeded random walk of the whole application: the delegate with its real
// windows, workspaces, editors and previews, driven by a user who opens,
// types, pastes, undoes, formats, finds and replaces, switches tabs and modes,
// closes tabs and windows, hands over paths as a later launch does and
// reviews the assistant's proposals, while other programs change the files
// between the steps. After each step it checks what a user must be able to
// count on (walk_checks.h). The same seed makes the same steps: each step
// draws its actions from a stream of its own, and the answers to questions
// from another, so a question that comes in one run and not in the next, or
// a slower machine, changes no later step's actions; only the moments at
// which the repo watcher reports are the machine's.
#pragma once

#include "model/app_settings.h"
#include "model/repo_lists.h"
#include "model_fixtures.h"
#include "shell/app_delegate.h"
#include "shell/single_instance.h"
#include "testing/manual_clock.h"
#include "walk_checks.h"
#include "walk_dialogs.h"
#include "walk_disk.h"

#include <QPointer>
#include <QUuid>

#include <functional>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace agendo::ui {
class Document;
class MarkdownTextView;
}  // namespace agendo::ui

namespace agendo::ui::test {

struct WalkOptions {
    std::uint64_t seed = 1;
    int steps = 40;
    // The user also works the sidebar (selects folders, creates items, right-clicks folders),
    // over a repo whose agendo folder holds an item folder with attachments, and the folder's
    // items may get their ids when it is chosen. Seeds kept before it came walk without.
    bool sidebar = true;
};

class RandomWalk {
public:
    RandomWalk(WalkOptions options, std::ostream& log);
    ~RandomWalk();

    // The faults found, each with the step that showed it; stops after the first step with any.
    std::vector<std::string> run();
    // What each step walked did, in order.
    const std::vector<std::string>& steps() const { return steps_; }
    // What came of each step: the documents saved, the repos refreshed, the questions answered,
    // the files written.
    const std::vector<std::vector<std::string>>& outcomes() const { return outcomes_; }

private:
    // The state the invariants compare.
    Observation observe();
    // What came of the step that went from `before` to `after`.
    std::vector<std::string> outcome(const Observation& before, const Observation& after);
    // The instruction files changed from `before` to `after` were written by the outside last.
    void forgetUpkeep(const Files& before, const Files& after);
    // A question about an instruction file that says another program changed it, when the last
    // to write it was the application's own upkeep; and who wrote each one last.
    void blameForUpkeep(const Observation& before, const Observation& after, std::vector<std::string>& faults);
    // One step of the user; says what it did.
    std::string userStep(StepKind& kind);

    std::string openDocument(WorkspaceWindowController& window);
    std::string type(WorkspaceWindowController& window, StepKind& kind);
    std::string continueList(WorkspaceWindowController& window, StepKind& kind);
    std::string paste(WorkspaceWindowController& window, StepKind& kind);
    std::string undoOrRedo(WorkspaceWindowController& window, StepKind& kind);
    std::string format(WorkspaceWindowController& window, StepKind& kind);
    std::string switchTab(WorkspaceWindowController& window);
    std::string switchMode(WorkspaceWindowController& window);
    std::string findAndReplace(WorkspaceWindowController& window, StepKind& kind);
    std::string save(WorkspaceWindowController& window, StepKind& kind);
    std::string closeTab(WorkspaceWindowController& window, StepKind& kind);
    std::string closeWindow(WorkspaceWindowController& window, StepKind& kind);
    std::string typeThroughProgramSave(WorkspaceWindowController& window);
    std::string review(WorkspaceWindowController& window, StepKind& kind);
    std::string selectFolder(WorkspaceWindowController& window);
    std::string createItem(WorkspaceWindowController& window, StepKind& kind);
    std::string rightClickFolder(WorkspaceWindowController& window);
    std::string handOver();
    QStringList handOverPaths();
    std::string handOver(const QStringList& paths);
    std::string pause();

    // A random window, the active one more often; none when none is open.
    WorkspaceWindowController* someWindow();
    // A random caret position in the editor's text.
    void placeCaret(WorkspaceWindowController& window);
    bool triggerAction(WorkspaceWindowController& window, const QString& name);
    // Lets what the step set off run: posted events and deferred deletions.
    void settle();
    // Wires the documents seen for the first time to the record of their last saved text.
    void followDocuments();

    // Keys that must land in the document as typed: the text changed by exactly `typed` at the
    // caret, unless a question came meanwhile.
    void sendChecked(Document& document, MarkdownTextView& view, const QString& typed,
                     const std::function<void()>& send);
    // The keys the user goes on typing while a question is up, as the display sends them: what went wrong.
    std::vector<std::string> typeOn(const QString& question);

    WalkOptions options_;
    std::ostream& log_;
    // The step's actions, and its answers to questions.
    Rng rng_;
    Rng answers_;
    TestEnvironment environment_;
    WalkRepos repos_{options_.sidebar};
    TempFolder scripts_{"walk-scripts"};
    std::unique_ptr<agendo::test::ScopedEnv> mock_;
    DefaultsFile defaultsFile_;
    std::unique_ptr<DefaultsStore> defaults_ = defaultsFile_.open();
    AppSettings settings_{*defaults_};
    RepoLists repoLists_{*defaults_};
    WalkDialogs dialogs_{answers_, log_};
    ManualClock clock_;
    TempFolder data_{"walk-data"};
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<AppDelegate> delegate_;
    // Each document's text as last read from or written to its file.
    std::map<QUuid, QString> synced_;
    std::set<QUuid> followed_;
    // The documents seen with an id in their front matter.
    std::set<QUuid> hadId_;
    // The step under way.
    StepRecord record_;
    // The files as an outside change made while a question was open left them.
    std::optional<Observation> midStep_;
    int typed_ = 0;
    std::vector<std::string> steps_;
    std::vector<std::vector<std::string>> outcomes_;
    // What the documents and the workspaces did in the step under way: saves, refreshes.
    std::vector<std::string> happened_;
    // While the user types on through a save the program started: the window typed in.
    QPointer<WorkspaceWindowController> typingIn_;
    QPointer<Document> typedIn_;
    // Instruction files last written by the application's own upkeep, not by a document or the outside.
    std::set<std::string> upkeepWrote_;
};

}  // namespace agendo::ui::test
