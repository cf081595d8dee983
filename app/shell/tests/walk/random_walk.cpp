/*
 * Drives the application through a seeded sequence of user actions and outside file changes, and
 * stops at the first step that shows a fault. A step draws from random streams of its own, acts,
 * lets the event loop settle, and compares an observation of the files and open documents with the
 * one before it. Signals of the documents meanwhile keep the last text shared with the file and
 * the record of saves. A question may run an event loop inside a step; files changed outside
 * during it are observed there, and that observation replaces the files of the step's baseline.
 */
#include "random_walk.h"

#include "assistant/review/review_decisions.h"
#include "editor/editor_controller.h"
#include "editor/format_command.h"
#include "editor/markdown_text_view.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/item_creation.h"
#include "model/workspace.h"
#include "views/folders/folder_list_model.h"
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QWindow>
#include <QThreadPool>
#include <QTimer>

#include <future>
#include <sstream>

namespace agendo::ui::test {
namespace {

using namespace std::chrono_literals;

// The repo watcher reports 300 ms after the last file event, in real time.
constexpr int watcherWait = 500;

// The result refers into `choices`, which must hold at least one element and outlive the
// reference.
template <class T>
const T& oneOf(Rng& rng, const std::vector<T>& choices)
{
    return choices[pick(rng, choices.size())];
}

// The assistant proposes a new spec each run, then says it is done.
std::string mockScript()
{
    // A run takes two responses, the tool call that writes spec.md and the closing text, so the 40
    // runs make 80. The run's number is in the proposed text, so that a proposal still differs
    // from the file after an earlier one was accepted.
    std::string responses;
    for (int run = 1; run <= 40; ++run) {
        if (run > 1) responses += ",";
        responses += R"({"text":"A proposal. ","tool_calls":[{"name":"write_file","arguments":{"path":"spec.md",)"
                     R"("content":"# Walk spec\n\nRewritten by the assistant, run )" +
                     std::to_string(run) + R"(.\n"}}]},{"text":"Review it."})";
    }
    return R"({"models":{"data":[{"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,)"
           R"("pricing":{"prompt":"0.000003","completion":"0.000015"}}]},"responses":[)" +
           responses + "]}";
}

// What a key press with `text` does, as a keyboard or an input method sends it.
void sendText(QWidget& view, const QString& text)
{
    // The key code is 0, so the text is all the event carries: characters without a key of their
    // own, such as an emoji, go the same way as letters. sendEvent hands it straight to the view,
    // wherever the focus is.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &release);
}

const std::vector<FormatCommand>& formatCommands()
{
    // Link, image and table open a dialog or a picker of their own, outside the Dialogs seam.
    static const std::vector<FormatCommand> commands = [] {
        // Built once and kept in the order of all(), so that a drawn index stands for the same
        // command throughout the walk.
        std::vector<FormatCommand> all;
        for (FormatCommand command : FormatCommands::all()) {
            if (command != FormatCommand::link && command != FormatCommand::image &&
                command != FormatCommand::imageLink && command != FormatCommand::table) {
                all.push_back(command);
            }
        }
        return all;
    }();
    return commands;
}

// A temporary file counts only when both observations hold it: one that is new in this step may
// belong to a write still going on.
bool lingeringTemporary(const Observation& before, const Observation& after)
{
    return std::any_of(after.files.begin(), after.files.end(), [&](const auto& file) {
        return file.first.ends_with(".agendo-tmp") && before.files.contains(file.first);
    });
}

// The values go into the seed sequence, so reordering them turns a known seed into another walk.
enum class Stream : std::uint32_t { setUp, actions, answers };

// Each step's own stream for each purpose: what came before (a question that came or not, a
// moment the machine took) never shifts what a later step draws. seed_seq is defined to the bit,
// so a seed replays wherever it runs.
Rng stream(std::uint64_t seed, int step, Stream purpose)
{
    // seed_seq keeps 32 bits of each number, so the seed goes in as two halves. Seed 4294967297
    // gives 1 and 1, seed 1 gives 1 and 0; passed whole, both would start the same walk.
    std::seed_seq sequence{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(step),
                           std::uint32_t(purpose)};
    return Rng(sequence);
}

}  // namespace

// Step 0 is the set-up's own stream, as run() counts its steps from 1. The environment, the
// settings and the serving socket are in place before the delegate is made, and the launch is
// finished only once handed-over paths have a receiver.
RandomWalk::RandomWalk(WalkOptions options, std::ostream& log)
    : options_(options),
      log_(log),
      rng_(stream(options.seed, 0, Stream::setUp)),
      answers_(stream(options.seed, 0, Stream::answers))
{
    // Both ways a save can treat the `updated:` date are walked.
    settings_.setAutoUpdateDate(chance(rng_, 50));
    mock_ = std::make_unique<agendo::test::ScopedEnv>("AGENDO_SCOUTRY_AI_MOCK",
                                                      scripts_.put("mock.json", mockScript()).string());
    // Choosing a folder may give its items their ids, which must reach nothing but its items.
    settings_.setAutoAssignIDs(options.sidebar && chance(rng_, 60));
    // handOver derives its socket path from the same data folder; that is how its later launch
    // finds this instance.
    instance_ = std::make_unique<SingleInstance>(SingleInstance::socketPathFor(qPath(data_.path())));
    instance_->forwardOrServe({});
    LaunchFlags flags{{QStringLiteral("agendo-scoutry"), qPath(repos_.main())}};
    delegate_ = std::make_unique<AppDelegate>(ShellContext{*defaults_, settings_, repoLists_, dialogs_, clock_, flags,
                                                           std::nullopt, [] { return std::optional<QString>(); }});
    // The delegate is the receiver, so the connection ends with it: paths that come after its
    // reset reach nothing.
    QObject::connect(instance_.get(), &SingleInstance::pathsReceived, delegate_.get(), &AppDelegate::openPaths);
    delegate_->finishLaunching();
    settle();
}

RandomWalk::~RandomWalk()
{
    // Reset by hand, so that windows and documents go while the settings, dialogs and clock they
    // were given still exist, whatever the order of the members. Their deferred deletions are
    // delivered here because no event loop is sure to run afterwards.
    delegate_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Workers read files of the repos, which go next.
    QThreadPool::globalInstance()->waitForDone();
}

// Returns the faults of the first step that has any, each led by what is needed to replay it, as
// in "seed 7, step 12 (saved with Ctrl+S): ...", or nothing when the walk ends without one.
// Stopping there keeps the consequences of one fault from being reported as others.
std::vector<std::string> RandomWalk::run()
{
    log_ << "walk seed " << options_.seed << ": " << options_.steps << " steps" << std::endl;
    Observation before = observe();
    for (int number = 1; number <= options_.steps; ++number) {
        std::string what;
        // The record, the happenings and the mid-step observation belong to one step. The signal
        // handlers and the question hooks fill them while the step runs, so they are cleared
        // before anything can happen in it.
        record_ = {};
        record_.idsAssigned = settings_.autoAssignIDs();
        happened_.clear();
        midStep_.reset();
        rng_ = stream(options_.seed, number, Stream::actions);
        answers_ = stream(options_.seed, number, Stream::answers);
        if (chance(rng_, 15)) {
            try {
                what = repos_.changeFromOutside(rng_);
            } catch (const std::exception& error) {
                what = std::string("an outside change failed: ") + error.what();
            }
            record_.kind = StepKind::outside;
            log_ << "  " << number << " outside: " << what << std::endl;
            // Observed before the event loop runs again: the outside's change becomes the
            // baseline, and only what the application does about it in the wait below is judged as
            // this step's effect.
            Observation changed = observe();
            forgetUpkeep(before.files, changed.files);
            before = std::move(changed);
            // What the repo watcher reports comes at a fixed point of the walk, so a seed replays.
            QTest::qWait(watcherWait);
            settle();
        } else {
            // The action sets the kind through the reference when it is a save, a review or a
            // creation; otherwise the record's default stays.
            what = userStep(record_.kind);
            log_ << "  " << number << " user: " << what << std::endl;
            settle();
        }
        steps_.push_back(what);
        record_.answers = dialogs_.takeAnswers();
        // Appended, not assigned: sendChecked may already have put faults of its own into the
        // record during the step.
        for (std::string& fault : dialogs_.takeFaults()) record_.faults.push_back(std::move(fault));
        // Only the files are taken over from the middle of the step. The documents stay those of
        // its start, so text typed before the question still shows as a change of this step.
        if (midStep_) {
            forgetUpkeep(before.files, midStep_->files);
            before.files = midStep_->files;
            before.outside = midStep_->outside;
        }
        Observation after = observe();
        if (lingeringTemporary(before, after)) {
            // A worker's write under load can outlast a step: only one still there after the workers is left.
            QThreadPool::globalInstance()->waitForDone(10'000);
            settle();
            after = observe();
        }
        std::vector<std::string> faults = checkStep(before, after, record_);
        // Comes after checkStep and adds to the same list; it also brings upkeepWrote_ up to date
        // for the next step, so it must run once in each step.
        blameForUpkeep(before, after, faults);
        // Worked out and logged before the faults are looked at, so that the log of a failing step
        // also tells what came of it.
        outcomes_.push_back(outcome(before, after));
        for (const std::string& came : outcomes_.back()) log_ << "    came of it: " << came << std::endl;
        if (!faults.empty()) {
            for (std::string& fault : faults) fault = "seed " + std::to_string(options_.seed) + ", step " +
                                                      std::to_string(number) + " (" + what + "): " + fault;
            return faults;
        }
        before = std::move(after);
    }
    return {};
}

// Lists what the step led to, for the log and for outcomes_: the signals noted while it ran, then
// the questions, the edited documents and the written files. It takes happened_ by moving it out,
// so it can be called only once in a step.
std::vector<std::string> RandomWalk::outcome(const Observation& before, const Observation& after)
{
    std::vector<std::string> came = std::move(happened_);
    for (const Answer& answer : record_.answers) {
        came.push_back("asked \"" + answer.message.toStdString() + "\", answered " + answer.button.toStdString());
    }
    // Documents are matched by id, so one opened or closed during the step is not listed as
    // edited.
    for (const DocumentState& was : before.documents) {
        for (const DocumentState& is : after.documents) {
            if (is.id == was.id && is.text != was.text) came.push_back("edited " + is.path.toStdString());
        }
    }
    const std::set<std::string> upkeep = upkeepWrites(before, after, record_);
    // Goes through the files that exist afterwards: a new file counts as changed, a deleted one is
    // not listed.
    for (const auto& [path, bytes] : after.files) {
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        // The upkeep is asked first, so a reviewed file that the upkeep accounts for is put down
        // to the upkeep.
        if (upkeep.contains(path)) came.push_back("the upkeep wrote " + path);
        else if (record_.reviewed.contains(path)) came.push_back("the review wrote " + path);
        else came.push_back(path + " changed");
    }
    return came;
}

void RandomWalk::forgetUpkeep(const Files& before, const Files& after)
{
    // The outside wrote these last.
    std::erase_if(upkeepWrote_, [&](const std::string& path) {
        const auto old = before.find(path);
        const auto now = after.find(path);
        // A path missing from either observation is dropped as well: once a file was removed or
        // made anew outside, a question saying that it changed on disk is no longer wrong.
        return old == before.end() || now == after.end() || old->second != now->second;
    });
}

// Reports a question that lays the application's own write at another program's door, and upkeep
// that wrote where it must not. The questions are held against upkeepWrote_ as earlier steps left
// it; only the last loop adds this step's writes, so the order of the three parts matters.
void RandomWalk::blameForUpkeep(const Observation& before, const Observation& after, std::vector<std::string>& faults)
{
    for (const Answer& answer : record_.answers) {
        for (const std::string& path : upkeepWrote_) {
            // The message names a file by its path inside the repo, so the label goes:
            // "main/notes/b.md" is looked for as “notes/b.md” in curly quotes.
            const QString subject = QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(path.substr(path.find('/') + 1)));
            // The same path in the other repo is another file.
            const QString root = qPath(path.starts_with("main/") ? repos_.main() : repos_.other());
            // An answer that knows its repo is compared by root. Without one the message decides:
            // a path followed by “ in ” and a quoted name must name this repo's folder, and a path
            // with no such addition is taken to mean this repo.
            const bool sameRepo = answer.repoRoot.isEmpty()
                                      ? !answer.message.startsWith(subject + QStringLiteral(" in \u201C")) ||
                                            answer.message.startsWith(subject + QStringLiteral(" in \u201C%1\u201D")
                                                                                    .arg(QFileInfo(root).fileName()))
                                      : answer.repoRoot == root;
            if (sameRepo && answer.message.startsWith(subject) && answer.message.contains(QStringLiteral("changed on disk"))) {
                faults.push_back("the question \"" + answer.message.toStdString() + "\" blames another program for "
                                 "the application's own upkeep of " + path);
            }
        }
    }
    const std::set<std::string> upkeep = upkeepWrites(before, after, record_);
    for (const std::string& path : upkeep) {
        // A link in an instruction file's place leads to a file of the user's own: the upkeep leaves it.
        if (!isInstructionFile(path)) {
            // The link may be there in only one of the two observations, so its name is looked up
            // before the step first and after it second.
            const std::string name = instructionName(before, path);
            faults.push_back("the application's upkeep of " + (name.empty() ? instructionName(after, path) : name) +
                             " wrote through a link into " + path);
        }
    }
    // Keeps the last writer of each changed file: a change that is the upkeep's puts the path in,
    // any other change takes it out, and an unchanged file keeps its standing from earlier steps.
    for (const auto& [path, bytes] : after.files) {
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        if (upkeep.contains(path)) upkeepWrote_.insert(path);
        else upkeepWrote_.erase(path);
    }
}

// Takes the picture that the checks compare: files by labelled path with their bytes, and open
// documents with their text, their dirty state and the text they last shared with the file. It
// runs no event loop, so the application cannot move on between its parts.
Observation RandomWalk::observe()
{
    // First, so that a tab opened since the last look has its signals connected and, if clean, its
    // synced text noted before it is described below.
    followDocuments();
    Observation seen;
    // The label keeps equal paths of the two repos apart: notes/b.md can be there as
    // main/notes/b.md and as other/notes/b.md. Temporaries of the save are taken in too, since
    // lingeringTemporary looks for them.
    for (const auto& [label, root] : {std::pair{"main/", repos_.main()}, std::pair{"other/", repos_.other()}}) {
        for (auto& [path, bytes] : regularFiles(root)) {
            if (path.ends_with(".md") || path.ends_with(".agendo-tmp")) seen.files[label + path] = std::move(bytes);
        }
    }
    seen.outside = regularFiles(repos_.outside());
    for (const auto& [label, root] : {std::pair{"main/", repos_.main()}, std::pair{"other/", repos_.other()}}) {
        // Keyed by the file a link leads to, with the instruction file's name as the value, as
        // blameForUpkeep starts from the file that was written.
        for (const auto& [target, name] : instructionLinks(root)) seen.linkedInstructions[label + target] = name;
    }
    for (WorkspaceWindowController* window : delegate_->controllers()) {
        for (Document* document : window->workspace().tabs()) {
            const auto synced = synced_.find(document->id());
            // Ids are only ever added. A document that loses its id in a later edit is still
            // treated by the saved handler as one that had it.
            if (document->info().id) hadId_.insert(document->id());
            // No synced text is given for a document that was already dirty when first seen and
            // has been neither saved nor reloaded since: what its file held is not known here.
            seen.documents.push_back({document->id(), document->path(), document->displayName(), document->text(),
                                      document->isDirty(),
                                      synced == synced_.end() ? std::nullopt : std::optional(synced->second)});
        }
    }
    return seen;
}

// Connects each workspace and each document once, however often observe() calls it. Between calls
// the handlers keep synced_, happened_ and record_ up to date.
void RandomWalk::followDocuments()
{
    for (WorkspaceWindowController* window : delegate_->controllers()) {
        Workspace& workspace = window->workspace();
        // The mark is a property of the workspace itself, so it goes when the workspace does, and
        // a window opened later on the same repo is connected afresh.
        if (!workspace.property("walkFollowed").toBool()) {
            workspace.setProperty("walkFollowed", true);
            const std::string refreshed =
                "refreshed " + std::string(workspace.rootPath() == qPath(repos_.main()) ? "main" : "other");
            QObject::connect(&workspace, &Workspace::refreshed, &workspace, [this, refreshed] {
                // Several refreshes in one step are noted as one.
                if (std::find(happened_.begin(), happened_.end(), refreshed) == happened_.end()) {
                    happened_.push_back(refreshed);
                }
            });
        }
        for (Document* document : window->workspace().tabs()) {
            if (!followed_.insert(document->id()).second) continue;
            // Only a clean document is known to hold the text of its file; for a dirty one the
            // entry waits for its first save or reload.
            if (!document->isDirty()) synced_[document->id()] = document->text();
            // The handler holds a bare pointer. That works because the document is also the
            // context of both connections below, which end when it is destroyed.
            const auto follow = [this, document] { synced_[document->id()] = document->text(); };
            QObject::connect(document, &Document::saved, document, [this, document, follow] {
                // The save looks at the id as it starts; the document may read its info anew after it.
                const bool dated = settings_.autoUpdateDate() && (document->info().id || hadId_.contains(document->id()));
                const std::string saved =
                    "saved " + document->path().toStdString() + (dated ? ", its updated: date set" : "");
                log_ << "    " << saved << std::endl;
                follow();
                happened_.push_back(saved);
                // The text is copied as it stands when the signal comes; typing later in the step
                // does not change what this save is held to have written.
                record_.saves.push_back({document->id(), document->text(), dated});
            });
            QObject::connect(document, &Document::textReplaced, document, follow);
        }
    }
}

// Lets what a step set off run its course. processEvents does not see to deferred deletions here,
// so they are sent by hand; the rounds repeat because handling one event may post others, and a
// deletion may do so too.
void RandomWalk::settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Gives the active window in about 70 of 100 draws, and otherwise any open one, the active one
// included. Returns null when no window is open, which userStep handles first.
WorkspaceWindowController* RandomWalk::someWindow()
{
    const QList<WorkspaceWindowController*>& windows = delegate_->controllers();
    if (windows.isEmpty()) return nullptr;
    if (chance(rng_, 70) && delegate_->activeController()) return delegate_->activeController();
    return windows[qsizetype(pick(rng_, std::size_t(windows.size())))];
}

std::string RandomWalk::userStep(StepKind& kind)
{
    WorkspaceWindowController* window = someWindow();
    // With every window closed only two things are left to do; handing over a path is the one that
    // can bring a window back.
    if (!window) return chance(rng_, 70) ? handOver() : pause();
    if (options_.sidebar && chance(rng_, 10)) {
        switch (pick(rng_, 3)) {
        case 0:
            return selectFolder(*window);
        case 1:
            return createItem(*window, kind);
        default:
            return rightClickFolder(*window);
        }
    }
    // A user with nothing to type in opens a document or leaves the preview first, mostly.
    if (!window->selectedDocument() && chance(rng_, 60)) return openDocument(*window);
    if (window->mode() == EditorMode::preview && chance(rng_, 30)) return switchMode(*window);
    // The limits below add up, so an action's share is the distance to the limit before it: rolls
    // 10 to 25 type, which is 16 in 100, and rolls 94 to 99 fall through to the pause at the end.
    const int roll = int(pick(rng_, 100));
    if (roll < 10) return openDocument(*window);
    if (roll < 26) return type(*window, kind);
    if (roll < 31) return continueList(*window, kind);
    if (roll < 38) return paste(*window, kind);
    if (roll < 44) return undoOrRedo(*window, kind);
    if (roll < 50) return format(*window, kind);
    if (roll < 56) return switchTab(*window);
    if (roll < 61) return switchMode(*window);
    if (roll < 66) return findAndReplace(*window, kind);
    if (roll < 70) return save(*window, kind);
    if (roll < 74) return closeTab(*window, kind);
    if (roll < 76) return closeWindow(*window, kind);
    if (roll < 80) return handOver();
    if (roll < 82) return review(*window, kind);
    if (roll < 85) {
        delegate_->applicationWillResignActive();
        return "the application lost the focus";
    }
    if (roll < 91) return typeThroughProgramSave(*window);
    // Only one action can wait for a question. While one does, rolls 91 to 93 pause instead.
    if (roll < 94 && !dialogs_.hasActionWhileAsking()) {
        const bool outside = chance(rng_, 60);
        // Drawn now: the question may come in a later step, or not at all, and must shift no step's draws.
        const QStringList handed = handOverPaths();
        const std::uint64_t change = rng_();
        dialogs_.whileAsking([this, outside, handed, change] {
            if (!outside) {
                log_ << "    while asking: " << handOver(handed) << std::endl;
                return;
            }
            std::string what;
            try {
                // A generator of its own, started from the number drawn earlier: rng_ by now
                // belongs to whichever step the question came in, and must not be drawn from here.
                Rng changes(change);
                what = repos_.changeFromOutside(changes);
            } catch (const std::exception& error) {
                what = std::string("failed: ") + error.what();
            }
            log_ << "    while asking, outside: " << what << std::endl;
            // The step's changes so far count as the outside's.
            Observation now = observe();
            // run() takes only the two sets of files from this, so the documents are left empty.
            midStep_ = Observation{std::move(now.files), std::move(now.outside), {}};
        });
        return outside ? "the next question will be open while a file changes outside"
                       : "the next question will be open while a later launch hands over a path";
    }
    return pause();
}

// Draws from the repo's known documents and from the Markdown files on disk now, so that files
// made during the walk can be opened too. A path in both lists counts twice.
std::string RandomWalk::openDocument(WorkspaceWindowController& window)
{
    std::vector<std::string> paths = repos_.documents();
    for (const auto& [path, bytes] : regularFiles(repos_.main())) {
        if (path.ends_with(".md")) paths.push_back(path);
    }
    const std::string& path = oneOf(rng_, paths);
    window.openDocument(QString::fromStdString(path));
    return "opened " + path;
}

// Puts the caret at the start or the end in one draw of ten each, and otherwise anywhere, both
// ends included. characterCount() also counts the closing paragraph separator, hence the 1 taken
// off: a text of 5 characters has the positions 0 to 5.
void RandomWalk::placeCaret(WorkspaceWindowController& window)
{
    MarkdownTextView& view = window.selectedEditor()->textView();
    QTextCursor cursor = view.textCursor();
    const int length = view.document()->characterCount() - 1;
    const int roll = int(pick(rng_, 10));
    int position = roll == 0 ? 0 : roll == 1 ? length : int(pick(rng_, std::size_t(length) + 1));
    // A click or an arrow key never lands between the two halves of a character outside the BMP.
    if (view.document()->characterAt(position).isLowSurrogate()) --position;
    // setPosition also drops any selection, and sendChecked depends on that: it does not judge
    // typing that replaces selected text.
    cursor.setPosition(position);
    view.setTextCursor(cursor);
}

// The selected document when the user can type in it.
static Document* editable(WorkspaceWindowController& window)
{
    Document* document = window.selectedDocument();
    if (!document || document->tooLargeToEdit() || !window.selectedEditor() || window.mode() == EditorMode::preview) {
        return nullptr;
    }
    return document;
}

// Sends one to five keys from one caret position onwards: in ten draws about six tokens, two
// Returns, one Backspace and one Delete. Only the tokens go through sendChecked, whose rule is
// that the text sent is inserted as it is; a deletion cannot meet that.
std::string RandomWalk::type(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had nothing to type in";
    record_.edited = document->id();
    placeCaret(window);
    MarkdownTextView& view = window.selectedEditor()->textView();
    static const std::vector<QString> tokens{
        QStringLiteral("word"), QStringLiteral(" "), QStringLiteral("é"), QStringLiteral("\u00A0"),
        QStringLiteral("\U0001F600"), QStringLiteral("- "), QStringLiteral("*"), QStringLiteral("`"),
        QStringLiteral("["), QStringLiteral("|"), QStringLiteral("#"), QStringLiteral("\u2028"),
    };
    std::string typed;
    const std::size_t count = 1 + pick(rng_, 5);
    for (std::size_t i = 0; i < count; ++i) {
        const int roll = int(pick(rng_, 10));
        if (roll < 6) {
            const QString& token = oneOf(rng_, tokens);
            // A word gets a running number, w1, w2 and so on, so that a piece of text in a fault
            // or a file can be traced to the step that typed it.
            const QString text = token == QStringLiteral("word") ? QStringLiteral("w%1").arg(++typed_) : token;
            sendChecked(*document, view, text, [&] { sendText(view, text); });
            typed += " text";
        } else if (roll < 8) {
            QTest::keyClick(&view, Qt::Key_Return);
            typed += " Return";
        } else {
            QTest::keyClick(&view, roll == 8 ? Qt::Key_Backspace : Qt::Key_Delete);
            typed += roll == 8 ? " Backspace" : " Delete";
        }
    }
    return "typed" + typed + " in " + document->path().toStdString() + " at " +
           std::to_string(view.textCursor().position());
}

std::string RandomWalk::continueList(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had no list to continue";
    MarkdownTextView& view = window.selectedEditor()->textView();
    std::vector<int> ends;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // Trimming lets indented items count. It also takes the blank off an item without text, so
        // "- " becomes "-" and is passed over. Numbered items count with one digit only: "1. a"
        // does, "10. a" does not.
        const QString line = block.text().trimmed();
        if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")) ||
            (line.size() > 2 && line[0].isDigit() && line[1] == u'.')) {
            // A block's length includes its separator, so the end of its text is one less: "- one"
            // at position 10 has length 6 and ends at 15.
            ends.push_back(block.position() + block.length() - 1);
        }
    }
    if (ends.empty()) return "found no list in " + document->path().toStdString();
    record_.edited = document->id();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(oneOf(rng_, ends));
    view.setTextCursor(cursor);
    QTest::keyClick(&view, Qt::Key_Return);
    // The second Return falls on the line that the first one made, with nothing typed on it; the
    // other branch puts text there instead.
    const bool again = chance(rng_, 30);
    if (again) QTest::keyClick(&view, Qt::Key_Return);
    else sendText(view, QStringLiteral("next"));
    return "pressed Return at the end of a list line of " + document->path().toStdString() +
           (again ? ", twice" : ", then typed");
}

// Pastes one of five kinds of clipboard content in one of five ways. Only plain text, nothing and
// an unknown type have a result that can be foretold, and only when the clipboard and the focus
// were ready; the other pastes are sent without a check here and judged with the step.
std::string RandomWalk::paste(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had nothing to paste into";
    enum { empty, text, image, html, unknown };
    static const char* const names[] = {"nothing", "text", "only an image", "only HTML", "only an unknown type"};
    const int held = int(pick(rng_, 5));
    auto data = [held] {
        // Made anew for each call, because setMimeData takes ownership: one object given to both
        // clipboards would have two owners.
        auto* mime = new QMimeData;
        if (held == text) mime->setText(QStringLiteral("pasted line\r\nsecond\u00A0line"));
        if (held == image) {
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::red);
            mime->setImageData(picture);
        }
        if (held == html) mime->setHtml(QStringLiteral("<p><b>bold</b> and <a href=\"x.md\">a link</a></p><ul><li>one</li></ul>"));
        if (held == unknown) mime->setData(QStringLiteral("application/x-walk-unknown"), "bytes");
        return mime;
    };
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear(QClipboard::Clipboard);
    clipboard.clear(QClipboard::Selection);
    if (held != empty) {
        clipboard.setMimeData(data(), QClipboard::Clipboard);
        // The middle button pastes from the selection and the other ways from the clipboard, so
        // both get the same content.
        clipboard.setMimeData(data(), QClipboard::Selection);
    }
    // The display takes the clipboard in a round trip of its own; under load a paste can come first.
    const QString copied = held == text ? QStringLiteral("pasted line\r\nsecond\u00A0line") : QString();
    // Waits up to 2 seconds for both clipboards to read as expected. For contents other than text
    // the expected text is empty, so what is awaited is that text from an earlier paste is gone.
    const bool arrived = QTest::qWaitFor(
        [&] { return clipboard.text() == copied && clipboard.text(QClipboard::Selection) == copied; }, 2000);
    placeCaret(window);
    record_.edited = document->id();
    MarkdownTextView& view = window.selectedEditor()->textView();
    // A paste goes where the keyboard is: the user pasting into the editor has put it there, out
    // of the find bar, say.
    window.activateWindow();
    view.setFocus(Qt::MouseFocusReason);
    // Without the focus a shortcut or a menu action may act on another widget, so the paste is
    // then still sent but not judged.
    const bool focused = QTest::qWaitFor([&] { return QApplication::focusWidget() == &view; }, 1000);
    // The window's actions take in the focus moved there on the next pass of the event loop, which
    // a key the display sends always comes after: until then the shortcuts read the focus before.
    settle();
    std::string how;
    // The way is drawn inside the call, once on each of the three paths below, so the number of
    // draws does not depend on whether the paste is judged.
    const auto send = [&] {
        switch (pick(rng_, 5)) {
        case 0:
            QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
            how = "Ctrl+V";
            break;
        case 1:
            QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            how = "Ctrl+Shift+V";
            break;
        case 2:
            how = triggerAction(window, QStringLiteral("paste")) ? "Edit > Paste" : "Edit > Paste (disabled)";
            break;
        case 3:
            how = triggerAction(window, QStringLiteral("pasteAsPlainText")) ? "Edit > Paste as Plain Text"
                                                                            : "Edit > Paste as Plain Text (disabled)";
            break;
        default:
            // The middle button pastes where it is clicked: on the caret, which the user first
            // brings on screen (a switch from the preview may have left it below the view).
            view.ensureCursorVisible();
            QTest::mouseClick(view.viewport(), Qt::MiddleButton, Qt::NoModifier, view.cursorRect().center());
            how = "the middle button";
        }
    };
    // Plain text goes in as it was copied, its breaks the editor's; nothing, or a type no paste
    // takes, leaves the text as it was. An image or HTML becomes Markdown of the editor's making.
    const bool judged = arrived && focused;
    if (judged && held == text) sendChecked(*document, view, QStringLiteral("pasted line\nsecond\u00A0line"), send);
    else if (judged && (held == empty || held == unknown)) sendChecked(*document, view, QString(), send);
    else send();
    if (!arrived) how += " (the display had not taken the clipboard yet)";
    if (!focused) how += " (the editor did not get the keyboard)";
    return how + " with " + names[held] + " on the clipboard into " + document->path().toStdString();
}

// Triggers an action as a menu would. The states are validated first, since they may date from
// before the last change of focus or text. Returns false, having done nothing, when the window has
// no actions, the name is unknown or the action is disabled.
bool RandomWalk::triggerAction(WorkspaceWindowController& window, const QString& name)
{
    WindowActions* actions = WindowActions::of(&window);
    if (!actions) return false;
    actions->validate();
    QAction* action = actions->action(name);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

// Undoes or redoes one to three times, each time by the action or by the keys. Running out of
// steps is no fault: a disabled action is passed over, so the count in the description is of
// attempts.
std::string RandomWalk::undoOrRedo(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had nothing to undo";
    record_.edited = document->id();
    MarkdownTextView& view = window.selectedEditor()->textView();
    const bool undo = chance(rng_, 60);
    const int count = 1 + int(pick(rng_, 3));
    for (int i = 0; i < count; ++i) {
        if (chance(rng_, 50)) triggerAction(window, undo ? QStringLiteral("undo") : QStringLiteral("redo"));
        else QTest::keyClick(&view, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    }
    return std::string(undo ? "undid " : "redid ") + std::to_string(count) + " in " + document->path().toStdString();
}

std::string RandomWalk::format(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had nothing to format";
    record_.edited = document->id();
    placeCaret(window);
    MarkdownTextView& view = window.selectedEditor()->textView();
    if (chance(rng_, 50)) {
        QTextCursor cursor = view.textCursor();
        // Takes 0 to 29 characters after the caret, fewer near the end of the text; with 0 the
        // command works on the bare caret, as in the half of the draws that select nothing.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, int(pick(rng_, 30)));
        view.setTextCursor(cursor);
    }
    const FormatCommand command = oneOf(rng_, formatCommands());
    window.selectedEditor()->perform(command);
    return "formatted " + document->path().toStdString() + " with " + FormatCommands::rawValue(command).toStdString();
}

std::string RandomWalk::switchTab(WorkspaceWindowController& window)
{
    Workspace& workspace = window.workspace();
    // A copy, since selecting a tab may run a save and its question while the list is in use.
    const QList<Document*> tabs = workspace.tabs();
    if (tabs.isEmpty()) return "had no tab to switch to";
    if (chance(rng_, 50)) {
        workspace.selectNextTab(chance(rng_, 50) ? 1 : -1);
    } else {
        // May draw the tab already shown, which makes the step a selection that changes nothing.
        workspace.setSelectedID(tabs[qsizetype(pick(rng_, std::size_t(tabs.size())))]->id());
    }
    // Read after the switch, so the description names the tab that ended up selected, if there is
    // one.
    return "switched to the tab of " + (workspace.selected() ? workspace.selected()->path().toStdString() : "nothing");
}

std::string RandomWalk::switchMode(WorkspaceWindowController& window)
{
    static const char* const names[] = {"Source", "Split", "Preview"};
    // The drawn number serves both as the mode and as the index into names, so the names must stay
    // in the order of the enumeration's values.
    const auto mode = EditorMode(pick(rng_, 3));
    std::string where;
    // Checked before the mode changes: coming from the preview there is no caret to move, and the
    // step only switches.
    if (Document* document = editable(window)) {
        MarkdownTextView& view = window.selectedEditor()->textView();
        if (chance(rng_, 40)) {
            // A caret leaving a table re-aligns it: an edit of the user's.
            record_.edited = document->id();
            QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
            where = " from the end of " + document->path().toStdString();
        }
    }
    window.setMode(mode);
    return std::string("switched to ") + names[int(mode)] + where;
}

std::string RandomWalk::findAndReplace(WorkspaceWindowController& window, StepKind&)
{
    Document* document = editable(window);
    if (!document) return "had nothing to find in";
    static const std::vector<QString> queries{QStringLiteral("line"), QStringLiteral("item"), QStringLiteral("e"),
                                              QStringLiteral("Part 1"), QStringLiteral("task"), QStringLiteral("w1")};
    // The empty replacement deletes what was found.
    static const std::vector<QString> replacements{QStringLiteral("LINE"), QString(), QStringLiteral("ü"),
                                                   QStringLiteral("two words")};
    window.showFind(true);
    FindBarModel& find = window.findBar();
    const QString query = oneOf(rng_, queries);
    const QString replacement = oneOf(rng_, replacements);
    find.setQuery(query);
    find.setReplacement(replacement);
    // The matches of a long text come from a worker.
    QSignalSpy delivered(&find, &FindBarModel::matchesDelivered);
    // A count of 0 may mean that the worker has not delivered yet, so it gets up to 200 ms. A
    // query that matches nothing may use up that time and is then tried all the same.
    if (find.matchCount() == 0) (void)delivered.wait(200);
    // Set for all four rolls, so a step that only moves to the next match or closes the bar is
    // also recorded as touching this document.
    record_.edited = document->id();
    const int roll = int(pick(rng_, 4));
    std::string what = "found \"" + query.toStdString() + "\"";
    if (roll == 0) {
        find.next();
    } else if (roll == 1) {
        find.replaceCurrent();
        what += ", replaced one with \"" + replacement.toStdString() + "\"";
    } else if (roll == 2) {
        find.replaceAll();
        what += ", replaced all with \"" + replacement.toStdString() + "\"";
    } else {
        find.close();
        what += ", closed the bar";
    }
    return what + " in " + document->path().toStdString();
}

std::string RandomWalk::save(WorkspaceWindowController& window, StepKind& kind)
{
    // Set before the action is tried, so the step counts as a save even when Save is found
    // disabled.
    kind = StepKind::save;
    return triggerAction(window, QStringLiteral("saveDocument")) ? "saved with Ctrl+S" : "found Save disabled";
}

std::string RandomWalk::closeTab(WorkspaceWindowController& window, StepKind& kind)
{
    const QList<Document*> tabs = window.workspace().tabs();
    if (tabs.isEmpty()) return "had no tab to close";
    kind = StepKind::save;
    // Any tab may be closed, not only the one shown, so a document can be saved on closing without
    // being in front.
    Document* document = tabs[qsizetype(pick(rng_, std::size_t(tabs.size())))];
    // Copied first: the document may be gone once its tab is closed.
    const std::string path = document->path().toStdString();
    window.workspace().close(*document);
    return "closed the tab of " + path;
}

std::string RandomWalk::closeWindow(WorkspaceWindowController& window, StepKind& kind)
{
    kind = StepKind::save;
    // Copied before the close, after which the workspace may no longer be there to ask.
    const std::string root = window.workspace().rootPath().toStdString();
    // Text selected in the editor as its window goes down: the editor tells the window's actions
    // that copying has ended while the window takes its editors down.
    std::string selected;
    Document* document = editable(window);
    if (document && chance(rng_, 70)) {
        // Moving the caret out of a table formats it: an edit of the step's own.
        record_.edited = document->id();
        MarkdownTextView& view = window.selectedEditor()->textView();
        placeCaret(window);
        QTextCursor cursor = view.textCursor();
        // Selects 1 to 20 characters forwards, or backwards when the caret is at the end, where
        // there is nothing ahead. Only an empty document leaves the selection empty.
        cursor.movePosition(cursor.atEnd() ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                            QTextCursor::KeepAnchor, 1 + int(pick(rng_, 20)));
        view.setTextCursor(cursor);
        if (cursor.hasSelection()) selected = " with text selected";
    }
    window.close();
    return "closed the window of " + root + selected;
}

// Sets up a save that must ask, and types while it asks. It types a word, appends to the same file
// from outside, readies a window for the keyboard, hooks typeOn into the questions, and then
// causes the save by a pause, a switch of tabs or the loss of focus. Without a question the hook
// is not called and the step is plain typing.
std::string RandomWalk::typeThroughProgramSave(WorkspaceWindowController& window)
{
    // Unsaved typing in a document whose file then changes outside: the program's next save asks.
    Document* document = editable(window);
    if (!document) return "had nothing to type in before the program's save";
    record_.edited = document->id();
    placeCaret(window);
    MarkdownTextView& view = window.selectedEditor()->textView();
    const QString word = QStringLiteral("w%1").arg(++typed_);
    sendChecked(*document, view, word, [&] { sendText(view, word); });
    std::string what = "typed " + word.toStdString() + " in " + document->path().toStdString();
    what += ", then outside " + repos_.appendFromOutside(window.workspace().absolutePath(document->path()));
    // Taken before the event loop runs again, so that the appended text counts as the outside's
    // and only later writes as the application's.
    Observation now = observe();
    midStep_ = Observation{std::move(now.files), std::move(now.outside), {}};
    // The user types on in this window or, with several open, in another one.
    WorkspaceWindowController* typing = &window;
    const QList<WorkspaceWindowController*>& windows = delegate_->controllers();
    if (windows.size() > 1 && chance(rng_, 50)) typing = windows[qsizetype(pick(rng_, std::size_t(windows.size())))];
    if (!editable(*typing)) return what + ", and had nothing to type on in";
    // typeOn sends its keys to the window that has the keyboard, so that must be settled before
    // the question comes.
    typing->activateWindow();
    // The display may refuse the activation (one before carried a later time): the keys then go to
    // the window that has the keyboard.
    if (!QTest::qWaitForWindowActive(typing, 1000)) {
        const auto active = std::find_if(windows.begin(), windows.end(),
                                         [](WorkspaceWindowController* each) { return each->isActiveWindow(); });
        if (active == windows.end() || !editable(**active)) {
            return what + ", and no window had the keyboard to type on in";
        }
        typing = *active;
    }
    // typeOn reads these two. The document is noted now because a question may bring another tab
    // to the front, and the keys are still meant for this one.
    typingIn_ = typing;
    typedIn_ = editable(*typing);
    dialogs_.typeThroughQuestions([this](const QString& question) { return typeOn(question); });
    const int roll = int(pick(rng_, 3));
    if (roll == 0) {
        // The walk's own clock moves, so the autosave comes due without 1.1 seconds of waiting.
        clock_.advance(1100ms);
        what += ", paused for the autosave";
    } else if (roll == 1) {
        // Switches in the window with the unsaved word, even when the typing goes on in another:
        // leaving that tab is what saves it.
        window.workspace().selectNextTab(1);
        what += ", switched tabs";
    } else {
        delegate_->applicationWillResignActive();
        what += ", and the application lost the focus";
    }
    settle();
    // Unhooked before the pointers are cleared, so that a question in a later step does not type
    // into a window of this one.
    dialogs_.typeThroughQuestions({});
    typingIn_ = nullptr;
    typedIn_ = nullptr;
    return what + ", typing on in the window of " + typing->workspace().rootPath().toStdString();
}

// Runs while a question is up. It notes the text of each open document, types a few keys, and
// returns a fault if the question moved the keyboard to another window or if a document other than
// the one typed in was edited.
std::vector<std::string> RandomWalk::typeOn(const QString& question)
{
    std::vector<std::string> faults;
    if (!typingIn_) return faults;
    // Weak: a tab may close while the question is up.
    std::vector<std::pair<QPointer<Document>, QString>> texts;
    for (WorkspaceWindowController* window : delegate_->controllers()) {
        for (Document* document : window->workspace().tabs()) texts.emplace_back(document, document->text());
    }
    // The keys come as the display sends them: to the window it says has the keyboard. Some come
    // at once, as the question shows; the rest a moment later.
    const auto keys = [&](const QString& letters) {
        for (const QChar letter : letters) {
            // Asked again for each key, as the focus may move between two of them. When no window
            // has it, the key goes to the window the step chose.
            QWindow* focus = QGuiApplication::focusWindow();
            if (!focus) focus = typingIn_->windowHandle();
            if (letter == u'\n') QTest::keyClick(focus, Qt::Key_Return);
            else QTest::keyClick(focus, Qt::Key(letter.toUpper().unicode()), Qt::NoModifier);
        }
    };
    // Space and Return are among the keys because in a dialog they press the focused or the
    // default button.
    keys(QStringLiteral(" a"));
    QTest::qWait(150);
    keys(QStringLiteral("b \n"));
    QWindow* focus = QGuiApplication::focusWindow();
    for (WorkspaceWindowController* window : delegate_->controllers()) {
        // A dialog that takes the keyboard is no fault; only another workspace window having it
        // is.
        if (window != typingIn_ && focus && focus == window->windowHandle()) {
            faults.push_back("the question \"" + question.toStdString() + "\" took the keyboard from the window typed "
                             "in to the window of " + window->workspace().rootPath().toStdString());
        }
    }
    for (const auto& [document, text] : texts) {
        if (!document) continue;
        // The document typed in is the one the step began with, whichever tab a question showed since;
        // one that read its file anew meanwhile holds what it read.
        const auto read = synced_.find(document->id());
        // synced_ follows saves and reloads, so a text equal to its entry came from the file or
        // went to it, and not from these keys alone.
        const bool reloaded = read != synced_.end() && read->second == document->text();
        if (document != typedIn_ && document->text() != text && !reloaded) {
            faults.push_back("keys typed in the window of " + typingIn_->workspace().rootPath().toStdString() +
                             " while the question \"" + question.toStdString() + "\" was up edited " +
                             document->path().toStdString() + ": " + changeBetween(text, document->text()));
        }
    }
    return faults;
}

// Sends input and checks that the text afterwards is the old one with `typed` put in at the caret.
// An empty `typed` therefore means that nothing may change. A deviation goes into the step's
// record as a fault and does not stop the step.
void RandomWalk::sendChecked(Document& document, MarkdownTextView& view, const QString& typed,
                             const std::function<void()>& send)
{
    // Numbers, not a cursor, which would move with the edit.
    const int at = view.textCursor().position();
    const bool selected = view.textCursor().hasSelection();
    const QString before = document.text();
    const int asked = dialogs_.asked();
    // Weak, because sending may run an event loop in which the document's tab is closed.
    const QPointer<Document> alive(&document);
    send();
    // A question meanwhile may have reloaded the text; a selection is replaced, not kept.
    if (!alive || dialogs_.asked() != asked || selected) return;
    // An edit in or beside a table may have the formatter re-align it, a line typed below it joining it.
    if (const std::string why = typingKept(QString(before).insert(at, typed), alive->text()); !why.empty()) {
        record_.faults.push_back("what was " + std::string(typed.isEmpty() ? "pasted (nothing)" : "typed or pasted") +
                                 " at " + std::to_string(at) + " in " + alive->path().toStdString() +
                                 " is not what the text holds: " + why);
    }
}

// Has the scripted assistant rewrite the spec, then discards the proposal, accepts it whole or
// applies it with every hunk rejected. Each early return leaves the files as the assistant left
// them, with no path recorded as reviewed.
std::string RandomWalk::review(WorkspaceWindowController& window, StepKind& kind)
{
    if (!window.selectedDocument()) return "had no document for the assistant";
    kind = StepKind::review;
    AssistantModel& assistant = window.assistant();
    if (assistant.isRunning()) return "found the assistant busy";
    assistant.setDraft(QStringLiteral("Rewrite the spec."));
    assistant.send();
    QSignalSpy running(&assistant, &AssistantModel::isRunningChanged);
    // The state is tested before each wait, so a run already over is not waited for. A wait
    // without a signal for 20 seconds ends the loop, and the next line reports it.
    while (assistant.isRunning() && running.wait(20'000)) {
    }
    if (assistant.isRunning()) return "asked the assistant, which did not finish";
    if (!assistant.review()) return "asked the assistant, which proposed nothing";
    ReviewDecisions decisions(*assistant.review());
    const int roll = int(pick(rng_, 3));
    if (roll == 0) {
        assistant.discardReview();
        return "discarded the assistant's review";
    }
    const std::string repo = window.workspace().rootPath() == qPath(repos_.main()) ? "main/" : "other/";
    // Noted before the decisions are applied, while the review is still there to list its files.
    // The label makes the paths match the keys of observe(), as in "main/spec.md".
    for (const auto& file : assistant.review()->files) record_.reviewed.insert(repo + file.path.toStdString());
    decisions.setAll(roll == 1);
    assistant.apply(decisions.fileDecisions());
    return roll == 1 ? "accepted the assistant's review" : "applied the review with every hunk rejected";
}

// The folders of the sidebar, by path; nothing stands for the repo's top.
static std::vector<std::optional<QString>> sidebarFolders(Workspace& workspace)
{
    // The top comes first and is there in a repo without folders too, so the list is never empty
    // and oneOf can draw from it.
    std::vector<std::optional<QString>> folders{std::nullopt};
    for (const FolderNode& folder : workspace.folders()) folders.emplace_back(folder.relPath);
    return folders;
}

static std::string named(const std::optional<QString>& folder)
{
    return folder ? folder->toStdString() : "the repo's top";
}

std::string RandomWalk::selectFolder(WorkspaceWindowController& window)
{
    // Held by value: oneOf returns a reference into the list, which is a temporary gone at the end
    // of this statement.
    const std::optional<QString> folder = oneOf(rng_, sidebarFolders(window.workspace()));
    window.workspace().setSelectedFolder(folder);
    return "selected the folder " + named(folder);
}

std::string RandomWalk::createItem(WorkspaceWindowController& window, StepKind& kind)
{
    kind = StepKind::create;
    // In the folder chosen, or where the selected document or folder says.
    const std::optional<QString> guide = chance(rng_, 50) ? oneOf(rng_, sidebarFolders(window.workspace())) : std::nullopt;
    // Shares its counter with the typed words, so no title comes twice: after w3 the next item is
    // "Walk item 4".
    const QString title = QStringLiteral("Walk item %1").arg(++typed_);
    // The title must be waiting before newItem is called, which gets the name through the dialogs.
    dialogs_.nameNextItem(title);
    newItem(window.workspace(), std::nullopt, guide);
    return "created the item \"" + title.toStdString() + "\" guided by " + (guide ? guide->toStdString() : "the selection");
}

std::string RandomWalk::rightClickFolder(WorkspaceWindowController& window)
{
    QListView* rows = nullptr;
    for (QListView* view : window.findChildren<QListView*>()) {
        if (view->accessibleName() == u"Folders" && view->isVisible()) rows = view;
    }
    if (!rows) return "found no folder list to right-click";
    std::vector<QModelIndex> folders;
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        const QModelIndex index = rows->model()->index(row, 0);
        // The list has rows of other kinds too, which are left out of the draw.
        if (index.data(FolderListModel::rowKindRole).toInt() == int(FolderListModel::RowKind::folder)) {
            folders.push_back(index);
        }
    }
    if (folders.empty()) return "found no folder row to right-click";
    const QModelIndex index = oneOf(rng_, folders);
    // A row outside the visible part has no place in the viewport to click on, so it is brought
    // there before its rectangle is read.
    rows->scrollTo(index);
    // The user then closes the folder's menu with Escape.
    QTimer::singleShot(0, rows, [] {
        // Queued before the click, because a menu that runs its own event loop keeps the click
        // from returning until it is closed. If no popup came up, nothing is closed.
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QTest::mouseClick(rows->viewport(), Qt::RightButton, Qt::NoModifier, rows->visualRect(index).center());
    return "right-clicked the folder row " + index.data(FolderListModel::keyRole).toString().toStdString();
}

// Draws what a later launch may be given: a repo, a file in either repo, or a file that does not
// exist. One time in five a second path goes along, possibly the same one. It only draws, so
// userStep can call it long before the paths are used.
QStringList RandomWalk::handOverPaths()
{
    std::vector<QString> paths{qPath(repos_.main()), qPath(repos_.other()), qPath(repos_.other() / "notes/b.md"),
                               qPath(repos_.main() / "no-such-file.md")};
    for (const std::string& path : repos_.documents()) paths.push_back(qPath(repos_.main() / path));
    QStringList handed{oneOf(rng_, paths)};
    if (chance(rng_, 20)) handed.append(oneOf(rng_, paths));
    return handed;
}

std::string RandomWalk::handOver()
{
    return handOver(handOverPaths());
}

// Plays a later launch on a thread of its own. That launch blocks until the running instance
// answers, and the answer comes from this thread's event loop, so the wait here keeps processing
// events. The socket and the paths are captured by value for the other thread.
std::string RandomWalk::handOver(const QStringList& paths)
{
    const std::string named = paths.join(QStringLiteral(", ")).toStdString();
    const QString socket = SingleInstance::socketPathFor(qPath(data_.path()));
    std::future<bool> later =
        std::async(std::launch::async, [socket, paths] { return SingleInstance(socket).forwardOrServe(paths); });
    (void)QTest::qWaitFor([&] { return later.wait_for(0s) == std::future_status::ready; }, 10'000);
    const bool forwarded = later.get();
    // A false result means that the later launch found no instance to take its paths, which the
    // description tells and does not count as a fault.
    return "handed over " + named + (forwarded ? " as a later launch" : " (the later launch served itself)");
}

std::string RandomWalk::pause()
{
    switch (pick(rng_, 4)) {
    case 0:
        // The first three pauses move only the walk's clock and take no real time; 1.1 seconds is
        // also what typeThroughProgramSave uses to bring on the autosave.
        clock_.advance(300ms);
        return "paused 0.3 s";
    case 1:
        clock_.advance(1100ms);
        return "paused 1.1 s";
    case 2:
        clock_.advance(2500ms);
        return "paused 2.5 s";
    default:
        // The repo watcher runs in real time, which the walk's clock cannot hurry: its 300 ms fit
        // into this wait of 500 with 200 to spare.
        QTest::qWait(watcherWait);
        return "waited for the repo watcher";
    }
}

}  // namespace agendo::ui::test
