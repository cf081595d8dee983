/*
 * Checks what promptText makes of a typed answer, and the scripted dialogs that stand in for the
 * user in other tests. Answers are queued first, each question takes the next one, and the
 * questions shown are kept for the test to inspect.
 */
#include "model_fixtures.h"
#include "testing/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(PromptText, TrimsSpacesAndTabsAndTreatsAnEmptyAnswerAsCancel)
{
    struct Case {
        std::optional<QString> typed;
        bool allowEmpty;
        std::optional<QString> answer;
    };
    // A line feed stays, as just spaces and tabs are trimmed. allowEmpty turns a blank answer into
    // an empty string, but a real cancel stays a cancel.
    const Case cases[] = {
        {" \tnotes  ", false, "notes"},
        {"two words", false, "two words"},
        {"line\n", false, "line\n"},
        {" \t ", false, std::nullopt},
        {" \t ", true, ""},
        {"", true, ""},
        {std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerTextPrompt(c.typed);
        const TextPrompt prompt{"Describe “a.png”", "Agents read this description.", "old"};
        EXPECT_EQ(promptText(dialogs, prompt, c.allowEmpty), c.answer) << c.typed.value_or("(cancel)").toStdString();
        ASSERT_EQ(dialogs.shownTextPrompts().size(), 1);
        EXPECT_EQ(dialogs.shownTextPrompts()[0].initialText, "old");
    }
}

TEST(ScriptedDialogs, AnswersInOrderAndRefusesUnscriptedQuestions)
{
    ScriptedDialogs dialogs;
    dialogs.answerAlert(1);
    const Alert alert{"“a.md” changed on disk", "Keep your version?", {"Keep Mine", "Load from Disk"}, std::nullopt};
    EXPECT_EQ(dialogs.runAlert(alert), 1);
    EXPECT_EQ(dialogs.shownAlerts()[0].buttons, alert.buttons);
    EXPECT_THROW(dialogs.runAlert(alert), std::logic_error);
    dialogs.answerAlert(2);
    // Two buttons allow the answers 0 and 1.
    EXPECT_THROW(dialogs.runAlert(alert), std::logic_error) << "no third button";
    dialogs.answerAlert(0);
    EXPECT_THROW(dialogs.runTextPrompt({}), std::logic_error) << "an alert's answer is no text";
    // Of the two answers refused above, one still counts as unused.
    EXPECT_EQ(dialogs.unusedAnswers(), 1u);
}

}  // namespace
}  // namespace agendo::ui::test
