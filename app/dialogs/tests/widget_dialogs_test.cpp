#include "dialogs/new_item_dialog.h"
#include "dialogs/widget_dialogs.h"

#include <QApplication>
#include <QComboBox>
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
