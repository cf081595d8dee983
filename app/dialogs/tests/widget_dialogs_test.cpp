#include "dialogs/new_item_dialog.h"
#include "dialogs/widget_dialogs.h"
#include "kit/desktop_hooks.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace agendo::ui {
namespace {

// Escape, or closing the question, picks no choice that writes or throws away: "Cancel" where
// there is one, a notice's "OK", else no button at all; the buttons shown are the alert's.
TEST(WidgetDialogs, EscapeOrClosingAnswersCancelElseNoButton)
{
    const struct {
        Alert alert;
        qsizetype answer;
    } cases[] = {
        {{"Convert?", "", {"Convert", "Cancel"}, std::nullopt}, 1},
        {{"Remove?", "", {"Remove", "Cancel"}, 0}, 1},
        {{"Couldn't save", "", {"OK"}, std::nullopt}, 0},
        {{"Couldn't save", "", {"Cancel", "Don't Save"}, std::nullopt}, 0},
        {{"Changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt}, dismissedAlert},
        {{"Unsaved edits", "", {"Keep My Edits", "Reload"}, 1}, dismissedAlert},
    };
    WidgetDialogs dialogs;
    for (const bool escape : {true, false}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(test.alert.message.toStdString() + (escape ? " (Escape)" : " (closed)"));
            QStringList shown;
            QTimer::singleShot(0, [&shown, escape] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                for (QPushButton* button : box->findChildren<QPushButton*>()) {
                    if (button->isVisible()) shown.append(button->text());
                }
                if (escape) QTest::keyClick(box, Qt::Key_Escape);
                else box->close();
            });
            EXPECT_EQ(dialogs.runAlert(test.alert), test.answer);
            EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()),
                      QSet<QString>(test.alert.buttons.begin(), test.alert.buttons.end()));
        }
    }
}

// Typing on while the save asks about an outside edit: the keys answer "Keep Mine", the
// default, or put the question away, never "Load from Disk", which would throw the typed text
// away; the question sits over the window.
TEST(WidgetDialogs, StrayKeysKeepTheUserTextAndTheAlertSitsOverTheActiveWindow)
{
    QWidget window;
    window.show();
    const Alert changed{"“a.md” changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt};
    WidgetDialogs dialogs;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QApplication::setActiveWindow(&window);
        QWidget* parent = nullptr;
        bool answered = false;
        QTimer::singleShot(0, [&parent, &answered, key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
            answered = !box->isVisible();
            box->close();
        });
        EXPECT_EQ(dialogs.runAlert(changed), key == Qt::Key_Escape ? dismissedAlert : 0);
        EXPECT_TRUE(answered);
        EXPECT_EQ(parent, &window);
    }
}

// A window's dialogs ask over that window, not over the one the user has just moved to: an
// alert and a prompt alike.
TEST(WidgetDialogs, AWindowsDialogsAskOverItWhileAnotherIsActive)
{
    QWidget asking;
    QWidget active;
    asking.show();
    active.show();
    const std::unique_ptr<Dialogs> dialogs = WidgetDialogs().forWindow(asking);
    const auto parentOfNext = [](QWidget*& parent) {
        QTimer::singleShot(0, [&parent] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            box->close();
        });
    };
    QApplication::setActiveWindow(&active);
    QWidget* alertParent = nullptr;
    parentOfNext(alertParent);
    EXPECT_EQ(dialogs->runAlert({"“a.md” changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt}), dismissedAlert);
    EXPECT_EQ(alertParent, &asking);

    QApplication::setActiveWindow(&active);
    QWidget* promptParent = nullptr;
    parentOfNext(promptParent);
    EXPECT_EQ(dialogs->runTextPrompt({"Rename", "New name:", "a"}), std::nullopt);
    EXPECT_EQ(promptParent, &asking);
}

// A question of a save the program started may come while the user types: it leaves the
// keyboard with their window, keys on its heels or typed on answer nothing, and only a key
// after a quiet moment, or a click, does.
TEST(WidgetDialogs, AnUnbiddenQuestionTakesNoKeyboardAndOnlyAQuietKeyOrAClickAnswersIt)
{
    QWidget window;
    window.show();
    std::chrono::steady_clock::time_point now{};
    const std::unique_ptr<Dialogs> dialogs = WidgetDialogs(nullptr, [&now] { return now; }).forWindow(window);
    Alert changed{"“a.md” changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt};
    changed.unbidden = true;
    const auto keyTo = [](QWidget* box, Qt::Key key) { QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key); };

    QApplication::setActiveWindow(&window);
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(QApplication::activeWindow(), &window) << "the question took the keyboard";
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Space}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            now += DeliberateAnswerGate::quietMoment - std::chrono::milliseconds(1);
            keyTo(box, key);
            EXPECT_TRUE(box->isVisible());
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == "Load from Disk") QTest::mouseClick(button, Qt::LeftButton);
        }
        if (box->isVisible()) box->close();
    });
    EXPECT_EQ(dialogs->runAlert(changed), 1);

    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        now += DeliberateAnswerGate::quietMoment;
        keyTo(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible()) << "a key after a quiet moment answers";
        box->close();
    });
    EXPECT_EQ(dialogs->runAlert(changed), 0);
}

// Keys typed in a window a question blocks reach nothing: the first sounds the beep; keys in
// the question, or in a window it doesn't block, don't.
TEST(WidgetDialogs, TheFirstKeyTypedInTheWindowAQuestionBlocksBeeps)
{
    QWidget blocked;
    QWidget other;
    blocked.show();
    other.show();
    int beeps = 0;
    desktopHooks().beep = [&beeps] { ++beeps; };
    const auto press = [](QWidget& window) {
        xcb_key_press_event_t event{};
        event.response_type = XCB_KEY_PRESS;
        event.event = xcb_window_t(window.winId());
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
    };
    Alert changed{"“a.md” changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt};
    changed.unbidden = true;
    const std::unique_ptr<Dialogs> dialogs = WidgetDialogs().forWindow(blocked);
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        press(*box);
        press(other);
        EXPECT_EQ(beeps, 0);
        press(blocked);
        press(blocked);
        EXPECT_EQ(beeps, 1);
        box->close();
    });
    dialogs->runAlert(changed);
    resetDesktopHooks();
}

TEST(NewItemDialog, OneTypeShowsNoPopUpAndAllTypesPreselectTheFeature)
{
    NewItemDialog bug(NewItemPrompt{QString("work/bugs"), {ItemType::bug}, ItemType::bug});
    EXPECT_EQ(bug.windowTitle(), "New Bug");
    EXPECT_EQ(bug.typePopUp(), nullptr);
    EXPECT_EQ(bug.titleField()->objectName(), "newItemTitle");
    bug.titleField()->setText("  \t ");
    EXPECT_EQ(bug.choice(), std::nullopt);
    bug.titleField()->setText(" Crash ");
    ASSERT_TRUE(bug.choice());
    EXPECT_EQ(bug.choice()->title, "Crash");
    EXPECT_EQ(bug.choice()->type, ItemType::bug);

    NewItemDialog any(NewItemPrompt{std::nullopt, {ItemType::feature, ItemType::bug, ItemType::task}, std::nullopt});
    EXPECT_EQ(any.windowTitle(), "New Item");
    ASSERT_NE(any.typePopUp(), nullptr);
    EXPECT_EQ(any.typePopUp()->currentText(), "Feature");
    any.typePopUp()->setCurrentIndex(2);
    any.titleField()->setText("Tidy up");
    EXPECT_EQ(any.choice()->type, ItemType::task);
}

}  // namespace
}  // namespace agendo::ui
