/*
 * Checks the New Folder dialog in two ways. The first tests build it directly, change its controls
 * and compare the hint, the layout and the choice. The last one goes through promptNewFolder()
 * with a real modal dialog, three times over one store, so each run starts from what the runs
 * before it left there.
 */
#include "dialogs/new_folder_dialog.h"
#include "dialogs/widget_dialogs.h"
#include "model/creation_prompts.h"
#include "model/defaults_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

namespace agendo::ui {
namespace {

// Runs `drive` on the New Folder dialog once it is shown modally by `run`.
template <class Run>
auto whileNewFolderShows(const std::function<void(NewFolderDialog&)>& drive, Run run)
{
    // run() blocks until the dialog closes, so the timer fires inside the dialog's own event loop,
    // while the captured references are still alive. `drive` has to close the dialog, or run()
    // doesn't return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NewFolderDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no New Folder dialog is shown";
            return;
        }
        drive(*dialog);
    });
    return run();
}

TEST(NewFolderDialog, TheHintFollowsTheNameTheCheckboxAndTheKind)
{
    NewFolderDialog dialog(NewFolderPrompt{std::nullopt, true});
    EXPECT_EQ(dialog.subfoldersBox()->text(), "Create plans, bugs and tasks sub-folders");
    EXPECT_EQ(dialog.hintLabel()->text(), "Creates the folder with plans (features), bugs and tasks inside it.");
    EXPECT_FALSE(dialog.kindPopUp()->isEnabled());

    // The blanks around the name are typed on purpose: the hint quotes it without them.
    QTest::keyClicks(dialog.nameField(), " work ");
    EXPECT_EQ(dialog.hintLabel()->text(), "Creates \u201Cwork\u201D with plans (features), bugs and tasks inside it.");

    dialog.subfoldersBox()->click();
    EXPECT_TRUE(dialog.kindPopUp()->isEnabled());
    EXPECT_EQ(dialog.hintLabel()->text(), "Will hold: Mixed");
    // The kind list is still on its first row, which names no kind, so the expected kind follows
    // from the name.
    dialog.nameField()->setText("bugs");
    EXPECT_EQ(dialog.hintLabel()->text(), "Will hold: Bugs");
    // A kind picked by hand wins over the name: the choice holds tasks although the folder is
    // called "bugs".
    dialog.kindPopUp()->setCurrentIndex(3);
    EXPECT_EQ(dialog.kindPopUp()->currentText(), "Tasks");
    EXPECT_EQ(dialog.hintLabel()->text(), "");
    EXPECT_EQ(dialog.choice(), (NewFolderChoice{"bugs", FolderKind::tasks, false}));
}

// However long the hint grows as the name is typed, the dialog shows all of it.
TEST(NewFolderDialog, TheHintIsShownWhole)
{
    NewFolderDialog dialog(NewFolderPrompt{QString("work/plans"), true});
    dialog.show();
    for (const char* name : {"", "work", "the plans of the next big release, its bugs and its tasks and more"}) {
        dialog.nameField()->setText(name);
        const QLabel& hint = *dialog.hintLabel();
        // The window system applies the dialog's new size as an event of its own.
        (void)QTest::qWaitFor([&] { return hint.height() >= hint.heightForWidth(hint.width()); }, 2000);
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // lower label would cut lines off.
        EXPECT_GE(hint.height(), hint.heightForWidth(hint.width())) << name;
        // mapTo() puts the label's corner in the dialog's coordinates, so a label that is tall
        // enough but runs past the dialog's edge fails too.
        EXPECT_TRUE(dialog.rect().contains(QRect(hint.mapTo(&dialog, QPoint()), hint.size()))) << name;
        EXPECT_GE(hint.width(), dialog.nameField()->width()) << name;
    }
}

TEST(NewFolderDialog, TheParentFollowsTheConventionsAfterABlankLine)
{
    NewFolderDialog dialog(NewFolderPrompt{QString("app/docs"), true});
    // Searches all labels, as it matters only that one of them ends with this text.
    const auto labels = dialog.findChildren<QLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text().endsWith("hold both.\n\nInside \u201Capp/docs\u201D.");
    });
    EXPECT_TRUE(shown);
}

TEST(NewFolderDialog, TheCheckboxIsRememberedOnlyWhenAFolderIsCreated)
{
    QTemporaryDir folder;
    // The store's file lies in a temporary folder, so the test starts with no remembered value and
    // the box starts checked.
    DefaultsStore store(folder.filePath("defaults.json"));
    WidgetDialogs dialogs;

    const auto blankName = whileNewFolderShows(
        [](NewFolderDialog& dialog) {
            EXPECT_TRUE(dialog.subfoldersBox()->isChecked());
            dialog.subfoldersBox()->click();
            // The box was just cleared, but a name of blanks creates no folder, so the store must
            // still hold nothing afterwards.
            dialog.nameField()->setText("   ");
            dialog.acceptButton()->click();
        },
        [&] { return promptNewFolder(dialogs, store, std::nullopt); });
    EXPECT_EQ(blankName, std::nullopt);
    EXPECT_EQ(store.boolValue("newFolder.subfolders"), std::nullopt);

    const auto created = whileNewFolderShows(
        [](NewFolderDialog& dialog) {
            // The first run stored nothing, so the box is checked again and this click clears it.
            dialog.subfoldersBox()->click();
            QTest::keyClicks(dialog.nameField(), "notes");
            dialog.acceptButton()->click();
        },
        [&] { return promptNewFolder(dialogs, store, std::nullopt); });
    // The kind is empty because the list was left on its first row.
    EXPECT_EQ(created, (NewFolderChoice{"notes", std::nullopt, false}));
    EXPECT_EQ(store.boolValue("newFolder.subfolders"), false);

    bool startedUnchecked = true;
    const auto cancelled = whileNewFolderShows(
        [&](NewFolderDialog& dialog) {
            // The false stored by the second run must show here as a cleared box, before the
            // dialog is rejected.
            startedUnchecked = !dialog.subfoldersBox()->isChecked();
            dialog.reject();
        },
        [&] { return promptNewFolder(dialogs, store, std::nullopt); });
    EXPECT_TRUE(startedUnchecked);
    EXPECT_EQ(cancelled, std::nullopt);
}

}  // namespace
}  // namespace agendo::ui
