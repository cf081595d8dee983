// The review sheet over the window's model, offscreen: what it shows, how a
// decision shows, Escape asking before discarding, Return writing only the
// accepted hunks (also after the assistant asked a question first), and a
// write that failed part-way keeping the rest open.
#include "assistant/panel/assistant_panel_view.h"
#include "assistant/panel/question_cards.h"
#include "assistant/review/file_diff_view.h"
#include "assistant/review/hunk_view.h"
#include "assistant/review/review_sheet.h"
#include "assistant_fixtures.h"
#include "review_fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace agendo::ui::test {
namespace {

// Drives the sheet through the panel, as the window does. A test either feeds a made-up review
// with present() or lets the mock service propose one with completeTheFeature(); both end in
// sheet(), which hands over the sheet the panel opened.
class ReviewSheetTest : public AssistantFixture {
protected:
    void TearDown() override
    {
        // A run still going could send events to the panel, so it is waited out before the panel
        // is dropped. The check covers a test that never opened a model.
        if (assistant) waitUntilIdle();
        panel.reset();
    }

    // The panel, shown, presents the sheet when the model shows a review.
    ReviewSheet& present(const Review& review)
    {
        // A model or panel the test has already set up is kept, so present() can be called on its
        // own or after open().
        if (!assistant) open();
        showPanel();
        feed(AssistantEvent::ReviewReady{review});
        return sheet();
    }
    void showPanel()
    {
        if (panel) return;
        panel = std::make_unique<AssistantPanelView>(*assistant, *store_, clock_, [] {});
        panel->resize(360, 700);
        panel->show();
    }
    ReviewSheet& sheet()
    {
        ReviewSheet* shown = panel->reviewSheet();
        EXPECT_TRUE(shown && shown->isVisible());
        // The sheet must be the active window before the tests set focus in it and press keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        return *shown;
    }
    // Complete with AI on the demo's feature: the sheet of its three proposed files.
    ReviewSheet& completeTheFeature()
    {
        open();
        showPanel();
        // The feature is opened before the run because complete works on the open document. Once
        // the run is idle, its review has arrived and the sheet is up.
        EXPECT_TRUE(workspace->open(featurePath, true));
        assistant->run(QuickAction::complete);
        waitUntilIdle();
        return sheet();
    }
    // The decisions' keys as the user presses them.
    void press(QWidget& target, Qt::Key key)
    {
        target.setFocus();
        QTest::keyClick(&target, key);
    }

    std::unique_ptr<AssistantPanelView> panel;
};

TEST_F(ReviewSheetTest, ANewFileShowsItsBadgeAndTheCount)
{
    ReviewSheet& shown = present(Review{{reviewedFile(QStringLiteral(".plans/tasks/TASK-a/README.md"), 2, true)}});
    // The sheet keeps its own least size, although the panel that opens it is only 360 pixels
    // wide.
    EXPECT_GE(shown.width(), 820);
    EXPECT_GE(shown.height(), 560);
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.count().text(), QStringLiteral("2 of 2 changes accepted"));
    QWidget* row = shown.files().itemWidget(shown.files().item(0));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("newBadge"))->text(), QStringLiteral("NEW"));
    // The path ends in README.md, so the row is named after its folder.
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("fileName"))->text(), QStringLiteral("TASK-a"));
    EXPECT_TRUE(shown.currentFile()->findChild<QLabel*>(QStringLiteral("newFile")));
    ASSERT_EQ(shown.currentFile()->hunks().size(), 2u);
    // A hunk's text box is made only when needed, so lines() can be null for a hunk out of sight.
    QPlainTextEdit* lines = shown.currentFile()->hunks()[0]->lines();
    ASSERT_TRUE(lines) << "a hunk in sight has its lines";
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("  kept\n- old 0\n+ new 0"));
    EXPECT_TRUE(lines->isReadOnly());
}

// The transcript that explains the changes stays in sight beside the sheet.
TEST_F(ReviewSheetTest, TheSheetStandsLeftOfThePanelInItsWindow)
{
    open();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // Without margins, and with the stretch on its left, the panel sits flush at the window's
    // right edge. That leaves 1140 of the 1500 pixels for the sheet.
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The window owns this panel as its child, so the fixture's own panel member stays null in
    // this test.
    auto* side = new AssistantPanelView(*assistant, *store_, clock_, [] {}, &window);
    side->setFixedWidth(360);
    row->addWidget(side);
    window.setGeometry(40, 40, 1500, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    feed(AssistantEvent::ReviewReady{Review{{reviewedFile(QStringLiteral("spec.md"), 1)}}});
    ReviewSheet* shown = side->reviewSheet();
    ASSERT_TRUE(shown && shown->isVisible());
    // Both sides are compared in screen coordinates: the sheet is a window of its own, while the
    // panel's position is relative to its parent until mapped.
    EXPECT_LT(shown->frameGeometry().right(), side->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GE(shown->frameGeometry().left(), window.geometry().left());
}

TEST_F(ReviewSheetTest, RejectingOneHunkOfThreeDimsItAndLowersTheCount)
{
    ReviewSheet& shown = present(Review{{reviewedFile(QStringLiteral("spec.md"), 3)}});
    HunkView& hunk = *shown.currentFile()->hunks()[1];
    EXPECT_EQ(hunk.objectName(), QStringLiteral("hunk:1"));
    hunk.rejectButton().click();
    EXPECT_EQ(shown.count().text(), QStringLiteral("2 of 3 changes accepted"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&hunk)->text(QAccessible::Value), QStringLiteral("rejected"));
    // The button of the decision in force carries the colour and the other has none, so the two
    // can't both look chosen.
    EXPECT_EQ(hunk.rejectButton().property("tint").toString(), QStringLiteral("red"));
    EXPECT_EQ(hunk.acceptButton().property("tint").toString(), QString());
    ASSERT_TRUE(hunk.lines());
    // The fading sits on the viewport of the lines, not on the hunk, so the accept and reject
    // buttons keep their full strength.
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect*>(hunk.lines()->viewport()->graphicsEffect())->opacity(), 0.45);
    // The neighbouring hunk must be untouched by the rejection.
    HunkView& other = *shown.currentFile()->hunks()[0];
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&other)->text(QAccessible::Value), QStringLiteral("accepted"));
    EXPECT_EQ(other.acceptButton().property("tint").toString(), QStringLiteral("green"));
}

// Long lines wrap: every hunk is as tall as its wrapped lines, at the sheet's
// width and after the sheet narrows, and the wheel never scrolls a hunk's
// lines inside their box.
TEST_F(ReviewSheetTest, EveryHunkShowsAllItsWrappedLines)
{
    // 340 characters, enough to wrap even in the wide sheet.
    const QString longLine = QStringLiteral("- [ ] A pin colour per note type, ").repeated(10);
    FileReview file{QStringLiteral("spec.md"), false, false, {}, {}};
    for (std::uint32_t i = 0; i < 6; ++i) {
        file.hunks.append(Hunk{i, QStringLiteral("@@ -%1 +%1 @@").arg(i + 1),
                               {{QStringLiteral(" "), longLine},
                                {QStringLiteral("-"), QStringLiteral("old")},
                                {QStringLiteral("+"), longLine},
                                {QStringLiteral(" "), QStringLiteral("last context line")}}});
    }
    ReviewSheet& shown = present(Review{{file}});
    const auto expectEveryLineShown = [&](const char* when) {
        // All hunks get their text boxes before the first is measured, since each one added
        // changes the layout of the rest.
        for (HunkView* hunk : shown.currentFile()->hunks()) hunk->materialize();
        for (HunkView* hunk : shown.currentFile()->hunks()) {
            QPlainTextEdit& lines = *hunk->lines();
            // The layout settles over several passes of the event loop, so the check waits for it,
            // for up to five seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return hunk->rect().contains(lines.geometry()); }, 5'000))
                << when << ": the box holds the lines of " << hunk->objectName().toStdString();
            QTextCursor end(lines.document());
            end.movePosition(QTextCursor::End);
            const QRect last = lines.cursorRect(end);
            // Four unwrapped lines would put the top of the last one about three line heights
            // down. More than four proves that the long lines wrapped.
            EXPECT_GT(last.top(), 4 * lines.fontMetrics().lineSpacing()) << when << ": the long lines wrap";
            // The end of the text lies within the viewport, so no line is cut off. The cursor's
            // position is relative to the viewport, so the scroll value must also be zero for this
            // to mean anything.
            EXPECT_LE(last.bottom(), lines.viewport()->height()) << when << ": " << hunk->objectName().toStdString();
            EXPECT_EQ(lines.verticalScrollBar()->value(), 0) << when;
        }
    };
    shown.resize(1300, 700);
    expectEveryLineShown("wide");
    // Narrowing the same sheet wraps the lines further, so each box has to grow again after it was
    // first laid out.
    shown.resize(ReviewSheet::minimumSheetSize.width(), 700);
    expectEveryLineShown("narrowed");

    QPlainTextEdit& lines = *shown.currentFile()->hunks()[1]->lines();
    const QPoint inside(10, 10);
    // One notch of the wheel downwards, sent straight to the lines' viewport. If the box took it
    // as its own scrolling, the value below would move from zero.
    QWheelEvent wheel(inside, lines.viewport()->mapToGlobal(inside), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(lines.viewport(), &wheel);
    EXPECT_EQ(lines.verticalScrollBar()->value(), 0);
}

TEST_F(ReviewSheetTest, AFileChangedOnDiskCanNotBeAccepted)
{
    ReviewSheet& shown = present(Review{{reviewedFile(QStringLiteral("a.md"), 1),
                                         reviewedFile(QStringLiteral("b.md"), 2, false, true)}});
    // The two hunks of b.md count towards the total of 3 but start out not accepted.
    EXPECT_EQ(shown.count().text(), QStringLiteral("1 of 3 changes accepted"));
    shown.files().setCurrentRow(1);
    ASSERT_EQ(shown.currentFile()->path(), QStringLiteral("b.md"));
    EXPECT_TRUE(shown.currentFile()->findChild<QPushButton*>(QStringLiteral("runAgain")));
    EXPECT_FALSE(shown.currentFile()->hunks()[0]->acceptButton().isEnabled());
    // Accepting everything passes over the changed file, so the count stays the same.
    shown.findChild<QPushButton*>(QStringLiteral("acceptAll"))->click();
    EXPECT_EQ(shown.count().text(), QStringLiteral("1 of 3 changes accepted"));
}

TEST_F(ReviewSheetTest, EscapeAsksBeforeDiscardingAndCancelKeepsTheReview)
{
    ReviewSheet& shown = present(Review{{reviewedFile(QStringLiteral("spec.md"), 1)}});
    press(shown.files(), Qt::Key_Escape);
    // The question opens without blocking, so the key press returns and the test can inspect the
    // box and click its buttons.
    QMessageBox* asking = shown.discardConfirmation();
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->text(), QStringLiteral("Discard all proposed changes?"));
    EXPECT_EQ(asking->informativeText(), QStringLiteral("Nothing will be written."));
    // While the question is open the review is still there; only the confirming button drops it.
    EXPECT_TRUE(assistant->showReview());
    asking->findChild<QPushButton*>(QStringLiteral("cancelDiscard"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(assistant->review());

    shown.close();
    asking = shown.discardConfirmation();
    ASSERT_TRUE(asking) << "the close button asks too";
    // Becomes null when the sheet is deleted, which lets the last check look at it without
    // touching freed memory.
    QPointer<ReviewSheet> watched(&shown);
    asking->findChild<QPushButton*>(QStringLiteral("confirmDiscard"))->click();
    EXPECT_FALSE(assistant->review());
    EXPECT_FALSE(assistant->showReview());
    // Deferred deletions are not carried out by processing events here, so they are sent
    // explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched) << "the sheet is gone";
}

// The mock service proposes an edit of the feature, a new task and an edit
// of the spec; the user rejects the spec's hunk and presses Return.
TEST_F(ReviewSheetTest, ReturnWritesOnlyTheAcceptedHunks)
{
    ReviewSheet& shown = completeTheFeature();
    ASSERT_EQ(shown.files().count(), 3);
    // The files keep the order of the proposal: the feature, the new task, then the spec at row 2.
    shown.files().setCurrentRow(2);
    ASSERT_EQ(shown.currentFile()->path(), QStringLiteral("spec.md"));
    shown.currentFile()->hunks()[0]->rejectButton().click();
    press(shown.files(), Qt::Key_Return);

    EXPECT_FALSE(assistant->showReview());
    // The accepted edit must be in the file on disk and the rejected one must not, which shows
    // that the decisions reached the write.
    EXPECT_NE(read(featurePath).find("a short note (up to 500 characters)"), std::string::npos);
    EXPECT_EQ(read(QStringLiteral("spec.md")).find("Notes stay on the phone."), std::string::npos);
}

// The scenario's script: one question, then changes to two files.
TEST_F(ReviewSheetTest, AnAnsweredQuestionLeadsToTheSheetAndReturnWritesTheAcceptedFileOnly)
{
    open("ask_then_review.json");
    showPanel();
    ASSERT_TRUE(workspace->open(featurePath, true));
    assistant->run(QuickAction::complete);
    // The cards may already be there when the spy starts, so the loop looks for them before it
    // waits. Each inserted row triggers another look, and a wait without any row fails the test.
    QSignalSpy rows(&assistant->transcript(), &QAbstractItemModel::rowsInserted);
    while (!panel->findChild<QuestionCards*>()) ASSERT_TRUE(rows.wait(workerLimitMs)) << "no question came";
    QApplication::processEvents();
    auto* cards = panel->findChild<QuestionCards*>();
    for (auto* radio : cards->findChildren<QRadioButton*>())
        if (radio->text() == QStringLiteral("500 characters")) radio->click();
    ASSERT_TRUE(cards->answerButton().isEnabled());
    cards->answerButton().click();
    // The run goes on after the answer, and the sheet is there only once it has ended.
    waitUntilIdle();

    ReviewSheet& shown = sheet();
    ASSERT_EQ(shown.files().count(), 2);
    ASSERT_EQ(shown.currentFile()->path(), featurePath);
    // The reverse of the test above: here the feature's hunk is rejected and the spec's change
    // stays accepted.
    shown.currentFile()->hunks()[0]->rejectButton().click();
    press(shown.files(), Qt::Key_Return);
    EXPECT_EQ(read(featurePath).find("(up to 500 characters)"), std::string::npos);
    EXPECT_NE(read(QStringLiteral("spec.md")).find("# Trail Notes\n\nNotes stay on the phone."), std::string::npos);
}

TEST_F(ReviewSheetTest, AWriteThatFailedPartWayKeepsTheSheetOpenOnTheRestWithDecisionsReset)
{
    // A plain file where the new task's folder would go.
    std::filesystem::remove_all(file(QStringLiteral(".plans/tasks")));
    // A file of this name keeps the folder from being created. The feature, first in order, is
    // written and the new task then fails, which leaves the task and the spec.
    repo_.put(".plans/tasks", "in the way\n");
    ReviewSheet& shown = completeTheFeature();
    shown.files().setCurrentRow(2);
    // The rejection is made before the write so that the reset shows: had it been kept, the
    // accepted count would be below the total afterwards.
    shown.currentFile()->hunks()[0]->rejectButton().click();
    shown.writeAccepted();

    EXPECT_TRUE(shown.isVisible());
    ASSERT_EQ(shown.files().count(), 2) << "the feature was written";
    EXPECT_EQ(shown.decisions().acceptedCount(), shown.decisions().totalCount()) << "decisions start over";
    // The spec was selected at row 2 of three and is now in a list of two, so the selection
    // follows the path, not the row number.
    EXPECT_EQ(shown.currentFile()->path(), QStringLiteral("spec.md")) << "the selection stays on a file still shown";
}

}  // namespace
}  // namespace agendo::ui::test
