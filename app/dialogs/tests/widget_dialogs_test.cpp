#include "dialogs/new_item_dialog.h"
#include "dialogs/widget_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

// Escape never picks the choice that throws the user's text away.
TEST(WidgetDialogs, EscapeAnswersCancelElseTheDefaultButton)
{
    const struct {
        Alert alert;
        qsizetype answer;
    } cases[] = {
        {{"Convert?", "", {"Convert", "Cancel"}, std::nullopt}, 1},
        {{"Remove?", "", {"Remove", "Cancel"}, 0}, 1},
        {{"Changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt}, 0},
        {{"Unsaved edits", "", {"Keep My Edits", "Reload"}, 1}, 0},
    };
    WidgetDialogs dialogs;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.alert.message.toStdString());
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(dialogs.runAlert(test.alert), test.answer);
    }
}

// Typing on while the save asks about an outside edit: the keys answer "Keep Mine", never
// "Load from Disk", which would throw the typed text away; the question sits over the window.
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
        EXPECT_EQ(dialogs.runAlert(changed), 0);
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
    EXPECT_EQ(dialogs->runAlert({"“a.md” changed on disk", "", {"Keep Mine", "Load from Disk"}, std::nullopt}), 0);
    EXPECT_EQ(alertParent, &asking);

    QApplication::setActiveWindow(&active);
    QWidget* promptParent = nullptr;
    parentOfNext(promptParent);
    EXPECT_EQ(dialogs->runTextPrompt({"Rename", "New name:", "a"}), std::nullopt);
    EXPECT_EQ(promptParent, &asking);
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
