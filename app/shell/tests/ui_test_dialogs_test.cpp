/*
 * Checks which questions the UI-test dialogs answer by themselves and which they pass on to the
 * dialogs they wrap.
 */
#include "model_fixtures.h"
#include "shell/ui_test_dialogs.h"
#include "testing/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(UiTestDialogs, OnlyQuestionsForAPersonAreAnsweredUnseen)
{
    ScriptedDialogs shown;
    UiTestDialogs dialogs(shown);
    Alert confirmation{"Attach \u201Ctool.exe\u201D?", {}, {"Attach", "Cancel"}, std::nullopt};
    confirmation.skippedInUiTest = true;
    EXPECT_EQ(dialogs.runAlert(confirmation), 0);
    EXPECT_TRUE(shown.shownAlerts().isEmpty());

    // The scripted answer is 1 because an alert answered unseen gives 0: the result alone tells
    // that this one reached the wrapped dialogs.
    shown.answerAlert(1);
    EXPECT_EQ(dialogs.runAlert({"Discard the changes?", {}, {"Discard", "Cancel"}, 0}), 1);
    shown.answerTextPrompt("Renamed");
    EXPECT_EQ(dialogs.runTextPrompt({"Rename", "New name:", "Old"}), "Renamed");
    EXPECT_EQ(shown.shownAlerts().size(), 1);
    EXPECT_EQ(shown.shownTextPrompts().size(), 1);
}

}  // namespace
}  // namespace agendo::ui::test
