#include "dialogs/widget_dialogs.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"
#include "other_program_window.h"
#include "shown_question.h"
#include "window_fixtures.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Keys as the keyboard sends them: to the window that has the focus, through
// the window system, where a window a question blocks drops them.
void typeOnKeyboard(const char* text)
{
    for (const char* key = text; *key; ++key) {
        if (QWindow* focused = QGuiApplication::focusWindow()) QTest::keyClick(focused, *key);
    }
}

constexpr const char* outsideText = "# An idea\nFrom outside.\n";

// What the question found while keys kept coming, before a click answered it.
struct WhileAsked {
    bool asked = false;
    bool stillAsking = false;
    QWindow* keyboardWith = nullptr;
    std::string onDisk;
};

// Lets the autosave run. Once its question shows: a moment for any activation
// to land, keys typed on, and then a click on `answer`.
WhileAsked typeOnWhileTheAutosaveAsks(WindowFixture& fixture, const std::filesystem::path& file, const char* keys,
                                      const QString& answer, QWindow* typedIn)
{
    WhileAsked seen;
    QTimer::singleShot(0, [&seen, file, keys, answer, typedIn] {
        QMessageBox* box = shownQuestion();
        if (!box) return;
        seen.asked = true;
        // The window system's activation of the shown question comes late on a
        // busy machine: wait for it to be drawn, and the keyboard to be handed back.
        QTest::qWaitFor([box] { return box->windowHandle() && box->windowHandle()->isExposed(); }, 5000);
        QTest::qWait(300);
        QTest::qWaitFor([typedIn] { return QGuiApplication::focusWindow() == typedIn; }, 5000);
        typeOnKeyboard(keys);
        QTest::qWait(100);
        seen.stillAsking = box->isVisible();
        seen.keyboardWith = QGuiApplication::focusWindow();
        seen.onDisk = agendo::test::slurp(file);
        if (box->isVisible()) click(*box, answer);
    });
    fixture.clock().advance(Document::autosaveDelay);
    return seen;
}

void expectOnlyTheClickAnswered(const WhileAsked& seen, const QWindow* typedIn)
{
    ASSERT_TRUE(seen.asked);
    EXPECT_TRUE(seen.stillAsking) << "a key answered the question";
    EXPECT_EQ(seen.keyboardWith, typedIn) << "the question took the keyboard";
    EXPECT_EQ(seen.onDisk, outsideText);
}

// The user types, another program appends to the file, and the autosave asks
// while keys keep coming: none of them answers the question or takes the
// keyboard, and the outside text stays on disk until a click answers.
TEST(UnbiddenQuestion, KeysTypedOnInTheSameWindowAnswerNothing)
{
    WidgetDialogs dialogs;
    WindowFixture fixture;
    fixture.askThrough(dialogs);
    TestRepo repo;
    const auto file = repo.folder.path() / "notes/idea.md";
    WorkspaceWindowController& window = *fixture.open(repo.root(), "notes/idea.md");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, windowLimitMs));
    window.selectedEditor()->textView().moveCursor(QTextCursor::End);
    typeOnKeyboard("first part");
    ASSERT_EQ(window.selectedDocument()->text(), "# An idea\nfirst part");
    repo.folder.put("notes/idea.md", outsideText);

    const WhileAsked seen = typeOnWhileTheAutosaveAsks(fixture, file, " and the rest of my sentence", "Keep Mine",
                                                     window.windowHandle());
    expectOnlyTheClickAnswered(seen, window.windowHandle());
    EXPECT_EQ(agendo::test::slurp(file), "# An idea\nfirst part") << "the click answered";
}

// The same while the user types in another window: the question asks over its
// own window without raising it, and every key lands in the window typed in.
TEST(UnbiddenQuestion, KeysTypedInAnotherWindowStayThere)
{
    WidgetDialogs dialogs;
    WindowFixture fixture;
    fixture.askThrough(dialogs);
    TestRepo first;
    TestRepo second;
    const auto firstFile = first.folder.path() / "notes/idea.md";
    WorkspaceWindowController& asking = *fixture.open(first.root(), "notes/idea.md");
    WorkspaceWindowController& typedIn = *fixture.open(second.root(), "notes/idea.md");
    asking.selectedEditor()->textView().moveCursor(QTextCursor::End);
    QTest::keyClicks(&asking.selectedEditor()->textView(), "first part");
    first.folder.put("notes/idea.md", outsideText);
    typedIn.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typedIn, windowLimitMs));
    typedIn.selectedEditor()->textView().moveCursor(QTextCursor::End);

    const WhileAsked seen = typeOnWhileTheAutosaveAsks(fixture, firstFile, "typed for the second window", "Load from Disk",
                                                     typedIn.windowHandle());
    expectOnlyTheClickAnswered(seen, typedIn.windowHandle());
    EXPECT_EQ(typedIn.selectedDocument()->text(), "# An idea\ntyped for the second window");
    EXPECT_EQ(asking.selectedDocument()->text(), outsideText) << "the click answered";
    EXPECT_EQ(agendo::test::slurp(firstFile), outsideText);
}

// The user types, another program appends to the file, and the user switches to a
// window of another program: the save that leaving starts asks without taking the
// keyboard from it, for no moment, whether the window's deactivation asks or the
// application's, as its delegate saves every window when another program is chosen.
TEST(UnbiddenQuestion, AQuestionAskedWhileAnotherProgramHasTheKeyboardLeavesItThere)
{
    for (const bool byTheApplication : {false, true}) {
        SCOPED_TRACE(byTheApplication ? "the application resigns" : "the window deactivates");
        WidgetDialogs dialogs;
        WindowFixture fixture;
        fixture.askThrough(dialogs);
        TestRepo repo;
        const auto file = repo.folder.path() / "notes/idea.md";
        WorkspaceWindowController& window = *fixture.open(repo.root(), "notes/idea.md");
        if (byTheApplication) {
            QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &window,
                             [&window](Qt::ApplicationState state) {
                                 if (state != Qt::ApplicationActive) window.saveAll();
                             });
        }
        OtherProgramWindow other;
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, windowLimitMs));
        window.selectedEditor()->textView().moveCursor(QTextCursor::End);
        typeOnKeyboard("first part");
        repo.folder.put("notes/idea.md", outsideText);

        bool asked = false;
        bool exposed = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QMessageBox* box = shownQuestion();
            if (!box) return;
            watch.stop();
            asked = true;
            // As in the tests above: a moment for any activation to land once it is drawn.
            QTest::qWaitFor([box] { return box->windowHandle() && box->windowHandle()->isExposed(); }, 5000);
            QTest::qWait(300);
            exposed = QTest::qWaitFor([box] { return box->windowHandle()->isExposed(); }, 5000);
            click(*box, "Keep Mine");
        });
        watch.start(10);
        other.takeKeyboard();
        ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked; }, windowLimitMs)) << "the save asked nothing";
        EXPECT_TRUE(exposed);
        EXPECT_FALSE(other.lostKeyboard()) << "the question took the keyboard";
        EXPECT_TRUE(other.hasKeyboard());
        EXPECT_EQ(agendo::test::slurp(file), "# An idea\nfirst part") << "the click answered";
    }
}

}  // namespace
}  // namespace agendo::ui::test
