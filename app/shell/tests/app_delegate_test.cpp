/*
 * Drives the application delegate through whole launches: which window a path opens in, how a
 * window switches repos, and what quitting saves, asks and stores. Most tests take a shell with
 * scripted dialogs and a clock moved by hand, launch it with arguments, then look at the windows,
 * the alerts, the files on disk and the session store. Scripted answers are queued before the call
 * that asks, because the question comes up inside that call. Windows go by deferred deletion, so
 * deletions are flushed before the window list is compared.
 */
#include "dialogs/widget_dialogs.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/session_store.h"
#include "model/workspace.h"
#include "shell_fixtures.h"
#include "shown_question.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace agendo::ui::test {
namespace {

// The mock service streams one word every ten minutes: a run goes on until it is stopped.
const char* const slowAnswer = R"({"models":{"data":[
    {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
     "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
    "responses":[{"text":"Still thinking"}], "chunk_delay_ms":600000})";

// The warnings written while it lives.
class WarningLog {
public:
    // The handler goes in before the list is published; a message arriving in between finds a null
    // list and is dropped. The list member is declared ahead of the handler member, so it already
    // exists when recording starts.
    WarningLog() : previous_(qInstallMessageHandler(record)) { log = &messages_; }
    ~WarningLog()
    {
        // The old handler returns before the pointer is cleared, so no later message can reach a
        // list that is about to be destroyed.
        qInstallMessageHandler(previous_);
        log = nullptr;
    }
    // Matches any part of a message, case-sensitively, and returns the whole messages.
    QStringList containing(const QString& text) const { return messages_.filter(text); }

private:
    // Qt takes a plain function pointer here, so the function has no object and finds its list
    // through the static pointer. Only one log can therefore record at a time. Messages of other
    // types are swallowed, as nothing is passed on to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && log) log->append(message);
    }
    static inline QStringList* log = nullptr;
    QStringList messages_;
    QtMessageHandler previous_;
};

// A missing window and a window without a selected document both give a null string, which
// compares equal to "". Tests can thus pass a controller that may be null and get a failed
// comparison instead of a crash.
QString shownPath(const WorkspaceWindowController* controller)
{
    const Document* document = controller ? controller->selectedDocument() : nullptr;
    return document ? document->path() : QString();
}

TEST(AppDelegate, EverySpellingOfAnOpenRepoReusesItsWindow)
{
    ShellFixture shell;
    TestRepo repo;
    TempFolder links{"links"};
    // The link lies in a folder of its own, so the linked spelling has no common beginning with
    // the repo's path that a plain text comparison could use.
    std::filesystem::create_directory_symlink(repo.folder.path(), links.path() / "linked");
    AppDelegate& delegate = shell.launch({repo.root()});
    ASSERT_EQ(delegate.controllers().size(), 1);
    WorkspaceWindowController* window = delegate.controllers().first();

    // Three ways to name the same repo: its root through the link, its root with dot-dot steps,
    // and a folder inside it, which must lead up to the root.
    for (const QString& spelling : {qPath(links.path() / "linked"), repo.file("notes/../notes/.."), repo.file("notes")}) {
        EXPECT_EQ(delegate.openRepo(spelling, std::nullopt), window) << spelling.toStdString();
    }
    EXPECT_EQ(delegate.openRepo(qPath(links.path() / "linked" / "notes" / "idea.md"), std::nullopt), window);
    EXPECT_EQ(shownPath(window), "notes/idea.md") << "a file spelled through the link opens by its path in the repo";
    EXPECT_EQ(delegate.controllers().size(), 1);
}

TEST(AppDelegate, AMarkdownFileOpensInItsReposWindowAndOtherFilesOnlyBringItForward)
{
    ShellFixture shell;
    TestRepo repo;
    repo.folder.put("notes/data.txt", "x");
    // The capitals check that the extension is compared without regard to case.
    repo.folder.put("notes/upper.MARKDOWN", "# Upper\n");
    AppDelegate& delegate = shell.launch({repo.file("notes/idea.md")});
    // Yields null instead of failing when no window opened, which the path check below then
    // reports.
    WorkspaceWindowController* window = delegate.controllers().value(0);
    EXPECT_EQ(shownPath(window), "notes/idea.md");

    // The same window comes back, but its selected document stays idea.md: a text file that isn't
    // Markdown opens no document.
    EXPECT_EQ(delegate.openRepo(repo.file("notes/data.txt"), std::nullopt), window);
    EXPECT_EQ(shownPath(window), "notes/idea.md");
    EXPECT_EQ(delegate.openRepo(repo.file("notes/upper.MARKDOWN"), std::nullopt), window);
    EXPECT_EQ(shownPath(window), "notes/upper.MARKDOWN");
}

TEST(AppDelegate, LaunchOpensTheExistingPathsAndShowsThePanelWhenNoneOpened)
{
    ShellFixture shell;
    TestRepo repo;
    // Of three arguments only the repo counts: the unknown flag and the missing path are passed
    // over, so one window opens and the panel isn't needed.
    EXPECT_EQ(shell.launch({"--flag", "/no/such/path", repo.root()}).controllers().size(), 1);
    EXPECT_EQ(shell.panelsShown(), 0);

    // The panel will return no choice, so the next launch ends up without a window.
    shell.chooseInPanel(std::nullopt);
    EXPECT_TRUE(shell.launch({"/no/such/path"}).controllers().isEmpty());
    EXPECT_EQ(shell.panelsShown(), 1);
    EXPECT_TRUE(shell.dialogs().shownAlerts().isEmpty()) << "a missing path is skipped without a message";

    // The repo is given here as a bare path, which a UI test launch ignores. The panel count below
    // stays at 1 from the launch before.
    EXPECT_TRUE(shell.launch({"--ui-test", repo.root()}).controllers().isEmpty())
        << "a UI test without --repo opens nothing and asks nothing";
    EXPECT_EQ(shell.panelsShown(), 1);
    EXPECT_EQ(shell.launch({"--ui-test", "--repo", repo.root()}).controllers().size(), 1);
}

// A symbolic link that leads nowhere opens nothing, as a missing path, but says why: the file
// the user handed over is there to see.
TEST(AppDelegate, ALinkLeadingNowhereOpensNothingAndSaysWhy)
{
    ShellFixture shell;
    TestRepo repo;
    // The target is relative to the notes folder, where no missing.md exists. The next two links
    // each name themselves, one as a file and one as a folder, so following them never ends.
    std::filesystem::create_symlink("missing.md", repo.folder.path() / "notes" / "gone.md");
    std::filesystem::create_symlink("loop.md", repo.folder.path() / "notes" / "loop.md");
    std::filesystem::create_directory_symlink("round", repo.folder.path() / "round");
    const struct {
        const char* path;
        // Only the end of the message, since it begins with the path of a temporary folder that
        // the table can't know.
        const char* said;
    } cases[] = {
        {"notes/gone.md", "/notes/gone.md\u201D leads nowhere (through a symlink to \u201Cmissing.md\u201D, which doesn't exist)."},
        {"notes/loop.md", "/notes/loop.md\u201D leads nowhere (through symlinks that go round in a loop)."},
        {"round/spec.md", "/round/spec.md\u201D leads nowhere (through symlinks that go round in a loop)."},
    };
    shell.chooseInPanel(std::nullopt);
    for (const auto& c : cases) {
        // Queued before the launch, because the alert comes up while the launch is still running.
        shell.dialogs().answerAlert(0);
        EXPECT_TRUE(shell.launch({repo.file(c.path)}).controllers().isEmpty()) << c.path;
        ASSERT_FALSE(shell.dialogs().shownAlerts().isEmpty()) << c.path;
        EXPECT_TRUE(shell.dialogs().shownAlerts().last().message.endsWith(QString::fromUtf8(c.said)))
            << shell.dialogs().shownAlerts().last().message.toStdString();
    }
    // The alerts add up over the launches, one for each case.
    EXPECT_EQ(shell.dialogs().shownAlerts().size(), 3);
}

TEST(AppDelegate, AUiTestLaunchSkipsTheWorkspacesConfirmations)
{
    ShellFixture shell;
    TestRepo repo;
    repo.folder.put("dump.bin", "bytes");
    const QString dump = repo.file("dump.bin");
    // The plain launch comes first and leaves one alert. The UI test launch must add none, so the
    // same count of 1 holds in both passes.
    for (const bool uiTest : {false, true}) {
        const QStringList args = uiTest ? QStringList{"--ui-test", "--repo", repo.root()} : QStringList{repo.root()};
        WorkspaceWindowController& window = *shell.launch(args).controllers().value(0);
        ASSERT_TRUE(waitForRefreshes(window.workspace()));  // spec.md is known as a spec, which takes files without conversion
        Document& spec = *window.openDocument("spec.md");
        // No answer is queued for the UI test pass, as no question is expected there.
        if (!uiTest) shell.dialogs().answerAlert(1);  // Cancel the question about an unreadable type
        // Cancelling attaches nothing, hence 0; with the question skipped the file is attached,
        // hence 1.
        EXPECT_EQ(addAttachments(window.workspace(), {dump}, spec, false, false).size(), uiTest ? 1 : 0);
        EXPECT_EQ(shell.dialogs().shownAlerts().size(), 1) << "asked only without --ui-test";
    }
}

TEST(AppDelegate, WhichWindowAChosenRepoOpensIn)
{
    struct Case {
        // An explicit choice, true for a new window and false for the same one. Without a value
        // the preference and the Alt key decide.
        std::optional<bool> newWindow;
        bool altHeld;
        bool preferSameWindow;
        bool sameWindow;
    };
    // Without an explicit choice, Alt reverses the preference: preferring the same window with Alt
    // held gives a new one, and preferring a new window with Alt held gives the same one. An
    // explicit choice overrides both, so {true, true, false} is a new window although Alt would
    // have reversed the preference.
    const Case cases[] = {
        {std::nullopt, false, true, true},  {std::nullopt, true, true, false},
        {std::nullopt, false, false, false}, {std::nullopt, true, false, true},
        {true, false, true, false},          {true, true, false, false},
        {false, false, false, true},         {false, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opensInSameWindow(c.newWindow, c.altHeld, c.preferSameWindow), c.sameWindow)
            << c.newWindow.has_value() << c.newWindow.value_or(false) << c.altHeld << c.preferSameWindow;
    }
}

TEST(AppDelegate, ASameWindowChoiceSwitchesTheWindowAndANewWindowChoiceAddsOne)
{
    ShellFixture shell;
    TestRepo first, second, third;
    AppDelegate& delegate = shell.launch();
    EXPECT_EQ(shell.panelsShown(), 1);
    ASSERT_TRUE(delegate.openRepoFromUser(first.root(), std::nullopt, false)) << "no window yet: a new one";
    ASSERT_EQ(delegate.controllers().size(), 1);

    WorkspaceWindowController* switched = delegate.openRepoFromUser(second.root(), std::nullopt, false);
    // The window that was switched away from is deleted only when deferred deletions run; after
    // this the list must hold the new window alone.
    ShellFixture::flushDeletions();
    ASSERT_EQ(delegate.controllers(), QList{switched});
    EXPECT_EQ(switched->workspace().rootPath(), second.root());

    // The explicit true asks for a new window, so the second repo's window stays and the count
    // goes from 1 to 2.
    delegate.openRepoFromUser(third.root(), true, false);
    EXPECT_EQ(delegate.controllers().size(), 2);
}

TEST(AppDelegate, SwitchingKeepsEachReposStateAndBringsItBack)
{
    ShellFixture shell;
    TestRepo first, second;
    AppDelegate& delegate = shell.launch({first.file("notes/idea.md")});
    WorkspaceWindowController* window = delegate.controllers().first();
    // Hidden before the switch, so that a repo seen for the first time can be told apart from one
    // that gets default panes.
    window->setSidebarVisible(false);

    // A switch can return another controller, so the variable is assigned anew each time; the old
    // pointer must not be used after the flush.
    window = delegate.switchRepo(*window, second.root());
    ShellFixture::flushDeletions();
    ASSERT_TRUE(window);
    EXPECT_EQ(shownPath(window), "");
    EXPECT_FALSE(window->sidebarVisible()) << "a repo without stored state takes the sidebar from the old window";

    // The first repo's state was kept when its window went, so its document comes back although
    // nothing names it here.
    window = delegate.switchRepo(*window, first.root());
    ShellFixture::flushDeletions();
    ASSERT_TRUE(window);
    EXPECT_EQ(shownPath(window), "notes/idea.md");
    EXPECT_EQ(delegate.controllers(), QList{window});
}

TEST(AppDelegate, SwitchToTheSameRepoOrToAMissingPath)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.root()});
    WorkspaceWindowController* window = delegate.controllers().first();
    // The path lies in the repo already shown, so the same window is returned at once and the file
    // opens in it. There is nothing to flush.
    EXPECT_EQ(delegate.switchRepo(*window, repo.file("notes/idea.md")), window);
    EXPECT_EQ(shownPath(window), "notes/idea.md");

    shell.dialogs().answerAlert(0);
    // Null means that no switch took place. The window that was to be switched stays open, as the
    // last check shows.
    EXPECT_EQ(delegate.switchRepo(*window, repo.file("gone")), nullptr);
    ASSERT_EQ(shell.dialogs().shownAlerts().size(), 1);
    EXPECT_TRUE(shell.dialogs().shownAlerts()[0].message.endsWith("/gone\u201D no longer exists."));
    EXPECT_EQ(delegate.controllers(), QList{window});
}

TEST(AppDelegate, ARunningAssistantAsksFirstAndCancelKeepsTheWindowAndTheRun)
{
    // Before the window: it may make its assistant, which takes the service it finds then, while it opens.
    TempFolder scripts{"mock"};
    ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", scripts.put("mock.json", slowAnswer).string()};
    ShellFixture shell;
    TestRepo first, second;
    AppDelegate& delegate = shell.launch({first.root()});
    WorkspaceWindowController* window = delegate.controllers().first();
    AssistantHandle& handle = window->workspace().assistantHandle();
    // Starts a run that can't end by itself within the test, because of the delay between words in
    // the mock script.
    handle.assistant().send("Hi");
    ASSERT_TRUE(handle.isRunning());

    // Answers count the buttons from 0, in the order checked below: 1 is "Cancel", 0 is "Stop and
    // Switch".
    shell.dialogs().answerAlert(1);
    EXPECT_EQ(delegate.switchRepo(*window, second.root()), nullptr);
    EXPECT_TRUE(handle.isRunning());
    EXPECT_EQ(delegate.controllers(), QList{window});
    const Alert& asked = shell.dialogs().shownAlerts().at(0);
    EXPECT_EQ(asked.message, QString("The assistant is still working in %1.").arg(first.folder.path().filename().c_str()));
    EXPECT_EQ(asked.buttons, (QStringList{"Stop and Switch", "Cancel"}));
    // The question belongs to the window being switched, which matters once several are open.
    EXPECT_EQ(shell.dialogs().windowsAskedOver().at(0), static_cast<QObject*>(window));

    shell.dialogs().answerAlert(0);
    WorkspaceWindowController* switched = delegate.switchRepo(*window, second.root());
    ASSERT_TRUE(switched);
    // The run ends on the assistant's thread. No event may run meanwhile: the closed window would go, and its
    // assistant with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handle.isRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_FALSE(handle.isRunning()) << "the run stops before the window moves";
    // From here on the old window may be gone and its assistant with it, so the handle must not be
    // read any more.
    ShellFixture::flushDeletions();
    EXPECT_EQ(delegate.controllers(), QList{switched});
}

TEST(AppDelegate, AFailedSaveAbortsTheSwitch)
{
    ShellFixture shell;
    TestRepo first, second;
    AppDelegate& delegate = shell.launch({first.file("notes/idea.md")});
    WorkspaceWindowController* window = delegate.controllers().first();
    // Unsaved text forces the switch to save first; without it the blocked folder would go
    // unnoticed.
    window->selectedDocument()->setText("# Changed\n");
    // A file where the folder was: the save can't make its folder, even as root.
    std::filesystem::remove_all(first.folder.path() / "notes");
    first.folder.put("notes", "in the way");

    // Answers the alert about the failed save.
    shell.dialogs().answerAlert(0);
    EXPECT_EQ(delegate.switchRepo(*window, second.root()), nullptr);
    EXPECT_TRUE(shell.dialogs().shownAlerts().at(0).message.startsWith("Couldn't save"));
    EXPECT_EQ(delegate.controllers(), QList{window});
    // Still dirty, so the text that couldn't be written remains in the window and can be saved
    // later.
    EXPECT_TRUE(window->selectedDocument()->isDirty());
}

TEST(AppDelegate, TwoWindowsSurviveQuitAndRelaunch)
{
    ShellFixture shell;
    TestRepo first, second;
    {
        // The scope keeps this reference from being used after the second launch below.
        AppDelegate& delegate = shell.launch({first.file("notes/idea.md"), second.root()});
        ASSERT_EQ(delegate.controllers().size(), 2);
        delegate.controllers()[0]->setGeometry(30, 40, 900, 700);
        delegate.controllers()[1]->setChatVisible(true);
        // Nothing saves this text explicitly, so finding it on disk later shows that the quit did.
        delegate.controllers()[0]->selectedDocument()->setText("# Unsaved\n");
        // Comes before the windows close, as in a real quit. The closes that follow must not take
        // the windows out of the stored session, or the relaunch would find fewer than two.
        ASSERT_TRUE(delegate.applicationShouldTerminate());
        // Walks over a copy, because closing windows changes the delegate's own list.
        for (WorkspaceWindowController* window : QList(delegate.controllers())) window->close();
        ShellFixture::flushDeletions();
        EXPECT_TRUE(delegate.controllers().isEmpty());
    }
    EXPECT_EQ(agendo::test::slurp(first.folder.path() / "notes/idea.md"), "# Unsaved\n") << "quitting saves";

    // Launched without paths, so the windows come from the stored session and the panel isn't
    // shown.
    AppDelegate& relaunched = shell.launch();
    EXPECT_EQ(shell.panelsShown(), 0);
    ASSERT_EQ(relaunched.controllers().size(), 2);
    EXPECT_EQ(relaunched.controllers()[0]->workspace().rootPath(), first.root());
    EXPECT_EQ(shownPath(relaunched.controllers()[0]), "notes/idea.md");
    EXPECT_EQ(relaunched.controllers()[0]->geometry(), QRect(30, 40, 900, 700));
    EXPECT_EQ(relaunched.controllers()[1]->workspace().rootPath(), second.root());
    EXPECT_TRUE(relaunched.controllers()[1]->chatVisible());
}

TEST(AppDelegate, QuitIsRefusedWhileADocumentCannotBeSavedAndTheSessionStays)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.file("notes/idea.md")});
    delegate.controllers().first()->selectedDocument()->setText("# Changed\n");
    std::filesystem::remove_all(repo.folder.path() / "notes");
    // A file takes the folder's place, so the document's path can't be written.
    repo.folder.put("notes", "in the way");

    shell.dialogs().answerAlert(0);  // sessionState's save
    EXPECT_FALSE(delegate.applicationShouldTerminate());
    // A refused quit must be taken back in full: were the delegate still terminating, the
    // application would go on as if it were about to end.
    EXPECT_FALSE(delegate.isTerminating());
    // The window is still in the stored session although the quit failed.
    EXPECT_EQ(SessionStore(shell.defaults()).load().size(), 1);
    // The session's save asked, and the quit ended with that answer: the window's save asks nothing more.
    EXPECT_EQ(shell.dialogs().shownAlerts().size(), 1);
}

// Quitting is a save the user asked for, as Ctrl+S is, the session's save at its start
// too: the question comes up with the keyboard, and Return answers it.
TEST(AppDelegate, TheQuestionOfASaveTheUserAskedForHasTheKeyboard)
{
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quit" : "Ctrl+S");
        // Real message boxes instead of scripted answers, since keyboard focus is what is tested.
        // Declared before the shell, so they outlive it.
        WidgetDialogs dialogs;
        ShellFixture shell;
        shell.askThrough(dialogs);
        TestRepo repo;
        AppDelegate& delegate = shell.launch({repo.file("notes/idea.md")});
        WorkspaceWindowController& window = *delegate.controllers().first();
        window.activateWindow();
        // Key events go to the active window, so the shortcut would get lost if it were sent
        // earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, windowLimitMs));
        window.selectedDocument()->setText("# Mine\n");
        // Changed on disk after the edit in the window, which makes the save ask which text to
        // keep.
        repo.folder.put("notes/idea.md", "# Theirs\n");

        bool asked = false;
        bool answeredByKey = false;
        QTimer watch;
        // The save doesn't return until its question is answered, so the test can't act after
        // calling it. This timer fires inside the question's own event loop and looks for the box
        // every 10 ms.
        QObject::connect(&watch, &QTimer::timeout, [&asked, &answeredByKey, &watch] {
            QMessageBox* box = shownQuestion();
            if (!box) return;
            // Stopped first, because the wait below runs events and a further timeout would enter
            // this function again.
            watch.stop();
            asked = true;
            // The result isn't checked here: without the focus, Return goes to another window, the
            // box stays visible and the test fails on that.
            QTest::qWaitFor([box] { return QGuiApplication::focusWindow() == box->windowHandle(); }, 5000);
            if (QWindow* focused = QGuiApplication::focusWindow()) QTest::keyClick(focused, Qt::Key_Return);
            answeredByKey = !box->isVisible();
            // Closes a box that Return didn't reach, so the save can return and the test fails
            // instead of hanging.
            if (box->isVisible()) click(*box, "Keep Mine");
        });
        watch.start(10);
        if (quitting) EXPECT_TRUE(delegate.applicationShouldTerminate());
        else QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(asked);
        EXPECT_TRUE(answeredByKey) << "the question didn't have the keyboard";
        // Return must have chosen "Keep Mine", so the window's text replaces the one on disk.
        EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "notes/idea.md"), "# Mine\n");
    }
}

// The signal arrives in the nested event loop of a save's question. The
// answer the question then returns, "Keep Mine" or "OK" as for a box closed
// unanswered, no longer counts. The loss is written once, though the quit
// saves the document again for the session, the quit and the window's close.
TEST(AppDelegate, ATerminationSignalDuringASaveQuestionQuitsWithoutAskingAgainOrWriting)
{
    const struct {
        const char* name;
        // Run after the edit, to make the save of idea.md ask. A plain function pointer is enough
        // as the lambdas capture nothing.
        void (*change)(const TestRepo&);
        // What the file below holds after the quit: the outside change, untouched by the edits.
        const char* left;
        // Differs per case, because in the second one the folder itself has become the file to
        // read.
        std::filesystem::path file;
        const char* loss;
    } cases[] = {
        {"changed on disk", [](const TestRepo& repo) { repo.folder.put("notes/idea.md", "# Theirs\n"); }, "# Theirs\n",
         "notes/idea.md",
         "\u201Cnotes/idea.md\u201D changed on disk; a termination signal came, and the quit asks nothing: the edits "
         "here were not saved."},
        {"unwritable",
         [](const TestRepo& repo) {
             std::filesystem::remove_all(repo.folder.path() / "notes");
             repo.folder.put("notes", "in the way");
         },
         "in the way", "notes", "Couldn't save \u201Cnotes/idea.md\u201D: "},
    };
    for (const auto& c : cases) {
        WarningLog warnings;
        ShellFixture shell;
        TestRepo repo;
        AppDelegate& delegate = shell.launch({repo.file("spec.md"), repo.file("notes/idea.md")});
        WorkspaceWindowController* window = delegate.controllers().first();
        Document& asking = *window->workspace().documentFor("notes/idea.md");
        asking.setText("# Mine\n");
        // A second document without any conflict, to show that the quit still saves what it can.
        window->workspace().documentFor("spec.md")->setText("# Saved at quit\n");
        c.change(repo);

        // Runs while the question of the next save is open, so the termination arrives inside that
        // save.
        shell.dialogs().whileAsking([&] { delegate.terminate(); });
        shell.dialogs().answerAlert(0);
        // False even though the scripted answer was the first button, since the answer no longer
        // counts once the quit has begun.
        EXPECT_FALSE(asking.save(SavePurpose::asked)) << c.name;
        // A step of zero runs what is already due, without letting time pass.
        shell.clock().advance(std::chrono::milliseconds(0));  // the quit waiting for the question to end
        EXPECT_TRUE(delegate.isTerminating()) << c.name;
        ShellFixture::flushDeletions();
        EXPECT_TRUE(delegate.controllers().isEmpty()) << c.name;
        // Only the question that was open before the signal; the quit's own saves added none.
        EXPECT_EQ(shell.dialogs().shownAlerts().size(), 1) << c.name;
        EXPECT_EQ(agendo::test::slurp(repo.folder.path() / c.file), c.left) << c.name;
        EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "spec.md"), "# Saved at quit\n") << c.name;
        ASSERT_EQ(SessionStore(shell.defaults()).load().size(), 1) << c.name;
        // The unsaved document keeps its tab, so the next launch opens it again.
        EXPECT_EQ(SessionStore(shell.defaults()).load()[0].tabs, (QStringList{"spec.md", "notes/idea.md"})) << c.name;
        const QStringList losses = warnings.containing("notes/idea.md");
        ASSERT_EQ(losses.size(), 1) << c.name << ": " << losses.join('\n').toStdString();
        EXPECT_TRUE(losses[0].startsWith(c.loss)) << losses[0].toStdString();
    }
}

// The save of a window losing the focus asks in a nested event loop, where a path handed over
// opens a window of its own: the walk over the windows goes on over those it started with.
TEST(AppDelegate, AWindowOpenedWhileADeactivationSaveAsksLeavesTheWalkOverTheWindowsWhole)
{
    ShellFixture shell;
    TestRepo first;
    TestRepo second;
    TestRepo third;
    AppDelegate& delegate = shell.launch({first.file("notes/idea.md"), second.file("notes/idea.md")});
    ASSERT_EQ(delegate.controllers().size(), 2);
    // Edited here and changed on disk, so the first window's save asks. The second window has a
    // plain edit, which is saved without a question.
    delegate.controllers()[0]->selectedDocument()->setText("# Mine\n");
    first.folder.put("notes/idea.md", "# Theirs\n");
    delegate.controllers()[1]->selectedDocument()->setText("# Second\n");

    // Adds a third window to the delegate's list while the walk stands at the first one.
    shell.dialogs().whileAsking([&] { delegate.openPaths({third.root()}); });
    shell.dialogs().answerAlert(0);  // Keep Mine
    delegate.applicationWillResignActive();

    EXPECT_EQ(delegate.controllers().size(), 3);
    EXPECT_EQ(shell.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(agendo::test::slurp(first.folder.path() / "notes/idea.md"), "# Mine\n");
    // Shows that the walk went on to the second window after the question had ended.
    EXPECT_EQ(agendo::test::slurp(second.folder.path() / "notes/idea.md"), "# Second\n");
    EXPECT_EQ(SessionStore(shell.defaults()).load().size(), 3);
}

TEST(AppDelegate, RestoreClampsTheSelectionDropsMissingFilesAndOpensEachRootOnce)
{
    ShellFixture shell;
    TestRepo repo;
    WindowSession stored;
    stored.root = repo.root();
    // The file gone.md doesn't exist, so two tabs remain: spec.md and notes/idea.md. An index of 7
    // then selects the last of them, and -3 the first.
    stored.tabs = {"gone.md", "spec.md", "notes/idea.md"};
    stored.selectedIndex = 7;
    WindowSession again = stored;
    again.selectedIndex = -3;
    // Both entries name the same root. One window opens, and it shows notes/idea.md, the selection
    // of the first entry.
    SessionStore(shell.defaults()).save({stored, again});

    AppDelegate& delegate = shell.launch();
    ASSERT_EQ(delegate.controllers().size(), 1);
    EXPECT_EQ(shownPath(delegate.controllers().first()), "notes/idea.md");
    EXPECT_FALSE(delegate.isSessionSavePending()) << "restoring schedules no save";

    // Stored alone this time, so that the negative index is the one that counts.
    stored.selectedIndex = -3;
    SessionStore(shell.defaults()).save({stored});
    EXPECT_EQ(shownPath(shell.launch().controllers().first()), "spec.md");
}

TEST(AppDelegate, ChangesWithinASecondCauseOneSessionSave)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.root()});
    // Lets a save scheduled by the launch run now. Otherwise it could fill the store again after
    // it is emptied on the next line.
    shell.clock().advance(std::chrono::seconds(2));
    SessionStore(shell.defaults()).save({});

    WorkspaceWindowController* window = delegate.controllers().first();
    window->openDocument("spec.md");
    shell.clock().advance(std::chrono::milliseconds(400));
    window->openDocument("notes/idea.md");
    // Each change starts the second anew: the tabs open at 0 and 400 ms, so at 1399 ms nothing is
    // stored yet, though more than a second has passed since the first. The save comes at 1400 ms.
    shell.clock().advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(SessionStore(shell.defaults()).load().isEmpty());
    shell.clock().advance(std::chrono::milliseconds(1));
    const QList<WindowSession> saved = SessionStore(shell.defaults()).load();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].tabs, (QStringList{"spec.md", "notes/idea.md"}));
    // Index 1 is notes/idea.md, the document opened last.
    EXPECT_EQ(saved[0].selectedIndex, 1);
}

// What a crash would otherwise lose: the window's mode and panes, stored like its tabs.
TEST(AppDelegate, TheModeAndThePanesAreStoredASecondAfterTheyChange)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.root()});
    WorkspaceWindowController* window = delegate.controllers().first();
    window->openDocument("spec.md");
    // Gets the save for the opened tab out of the way, so that the one below comes from the mode
    // and the panes.
    shell.clock().advance(std::chrono::seconds(2));

    window->setMode(EditorMode::split);
    window->setSidebarVisible(false);
    window->setChatVisible(true);
    // The clock stood still during the three changes, so one step of a second covers them all.
    shell.clock().advance(std::chrono::seconds(1));
    const QList<WindowSession> saved = SessionStore(shell.defaults()).load();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].mode, EditorMode::split);
    EXPECT_FALSE(saved[0].sidebarVisible);
    EXPECT_TRUE(saved[0].chatVisible);
}

TEST(AppDelegate, ClosingTheLastWindowKeepsItInTheSession)
{
    ShellFixture shell;
    TestRepo first, second;
    AppDelegate& delegate = shell.launch({first.root(), second.root()});
    // Another window is still open, so this is an ordinary close, which removes the window from
    // the session.
    delegate.controllers()[1]->close();
    ShellFixture::flushDeletions();
    EXPECT_EQ(SessionStore(shell.defaults()).load().size(), 1) << "a window closed while others stay leaves the session";
    // Nothing else is open, so this close becomes a quit, and the session keeps the window for the
    // next launch.
    delegate.controllers()[0]->close();
    ShellFixture::flushDeletions();
    EXPECT_TRUE(delegate.isTerminating());
    ASSERT_EQ(SessionStore(shell.defaults()).load().size(), 1) << "the last window ends the application";
    EXPECT_EQ(SessionStore(shell.defaults()).load()[0].root, first.root());
}

// A termination signal asks nothing, also when no question is open yet: what the quit's saves
// would have asked about stays unsaved, and standard error says so.
TEST(AppDelegate, ATerminationSignalQuitsWithoutAskingWhatTheQuitsSavesWouldAsk)
{
    const struct {
        const char* name;
        void (*change)(const TestRepo&);
        // The start of the one warning expected for the lost edits.
        const char* loss;
    } cases[] = {
        {"deleted outside",
         [](const TestRepo& repo) { std::filesystem::remove(repo.folder.path() / "notes/idea.md"); },
         "\u201Cnotes/idea.md\u201D was moved or deleted outside Agendo Scoutry; a termination signal came"},
        {"changed on disk", [](const TestRepo& repo) { repo.folder.put("notes/idea.md", "# Theirs\n"); },
         "\u201Cnotes/idea.md\u201D changed on disk; a termination signal came"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WarningLog warnings;
        ShellFixture shell;
        TestRepo repo;
        AppDelegate& delegate = shell.launch({repo.file("notes/idea.md")});
        delegate.controllers().first()->selectedDocument()->setText("# Mine\n");
        c.change(repo);

        // No question is open, so the quit goes through within this call and, unlike the quit
        // during a question, needs no step of the clock.
        delegate.terminate();
        EXPECT_TRUE(delegate.isTerminating());
        ShellFixture::flushDeletions();
        EXPECT_TRUE(delegate.controllers().isEmpty());
        EXPECT_TRUE(shell.dialogs().shownAlerts().isEmpty());
        const QStringList losses = warnings.containing("notes/idea.md");
        // The quit may try to save the document more than once, yet the loss must be reported a
        // single time.
        ASSERT_EQ(losses.size(), 1) << losses.join('\n').toStdString();
        EXPECT_TRUE(losses[0].startsWith(c.loss)) << losses[0].toStdString();
    }
}

}  // namespace
}  // namespace agendo::ui::test
