// The bar that offers three quick actions: its labels give way when narrow and
// its buttons follow the run.
#include "assistant_fixtures.h"

#include "assistant/quick_action_bar.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"

#include <QToolButton>

namespace agendo::ui::test {
namespace {

using QuickActionBarTest = AssistantFixture;

TEST_F(QuickActionBarTest, TheBarDropsItsLabelsWhenNarrowAndFollowsTheRun)
{
    AssistantModel& assistant = open();
    workspace->open(featurePath, true);
    // With a feature open but no folder selected, complete is enabled and checkFolder is not, as
    // checked further down.
    workspace->setSelectedFolder(std::nullopt);
    QuickActionBar bar(assistant);
    bar.show();
    for (QuickAction action : quickActionBarCases) {
        QToolButton* button = bar.findChild<QToolButton*>(QStringLiteral("quick:") + rawValue(action));
        ASSERT_TRUE(button) << rawValue(action).toStdString();
        EXPECT_EQ(button->accessibleName(), title(action));
    }
    QToolButton* complete = bar.button(QuickAction::complete);
    // The natural widths run from the labelled form, first, to the icons alone, last.
    const int labelledWidth = bar.naturalWidths().front();
    ASSERT_GT(labelledWidth, bar.naturalWidths().back());
    const QSize natural = bar.sizeHint();

    // The labels stay down to exactly their natural width and go one pixel below it. The order
    // crosses that limit in both directions, so a bar that stayed stuck in its narrow form would
    // fail at the fourth step.
    const std::pair<int, int> widths[] = {
        {labelledWidth + 40, QuickActionBar::labelled}, {labelledWidth, QuickActionBar::labelled},
        {labelledWidth - 1, QuickActionBar::iconOnly},  {labelledWidth, QuickActionBar::labelled},
        {labelledWidth - 1, QuickActionBar::iconOnly},  {60, QuickActionBar::iconOnly},
    };
    for (const auto& [width, form] : widths) {
        bar.resize(width, bar.sizeHint().height());
        EXPECT_EQ(bar.currentForm(), form) << width;
        EXPECT_EQ(bar.sizeHint(), natural) << "the hints never follow the form shown";
        EXPECT_EQ(complete->toolButtonStyle(),
                  form == QuickActionBar::labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // The tooltip begins with the action's title only while the button shows no label.
        EXPECT_EQ(complete->toolTip().startsWith(QStringLiteral("Complete with AI: ")),
                  form == QuickActionBar::iconOnly);
    }

    EXPECT_TRUE(complete->isEnabled());
    EXPECT_FALSE(bar.button(QuickAction::checkFolder)->isEnabled());
    // The buttons are off between Started and Finished and return afterwards.
    feed(AssistantEvent::Started{"chat"});
    EXPECT_FALSE(complete->isEnabled());
    feed(AssistantEvent::Finished{false});
    EXPECT_TRUE(complete->isEnabled());
    complete->click();
    EXPECT_TRUE(assistant.isRunning());
    // The click began a real run, which has to end before the bar and the model go away.
    waitUntilIdle();
}

}  // namespace
}  // namespace agendo::ui::test
