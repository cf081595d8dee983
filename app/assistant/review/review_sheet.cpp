/*
 * Builds the review dialog and carries data between the model, the ReviewDecisions and the file
 * view. When the model's review changes, takeReview resets the decisions, showFiles rebuilds the
 * list, and showCurrent builds the diff view of the selected file, so one file at a time has hunk
 * widgets. A press on a hunk's button comes back to the decisions, from which the view and the
 * count are then refreshed. Writing and discarding are asked of the model, and the dialog ends
 * when the model reports that the review is no longer shown.
 */
#include "assistant/review/review_sheet.h"

#include "assistant/review/file_diff_view.h"
#include "icons/symbol_icons.h"
#include "kit/divider.h"
#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QPushButton* footerButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(title);
    // Keeps Return on the one button marked as default, even while another footer button has the
    // focus.
    button->setAutoDefault(false);
    return button;
}

// A file's row: the "NEW" badge, a warning when it changed on disk, its name;
// below, the whole path elided in the middle.
QWidget* fileRow(const FileReview& file)
{
    // Made without a parent; showFiles hands it to the list, which then owns it.
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    if (file.isNew) {
        auto* badge = new QLabel(QStringLiteral("NEW"), row);
        badge->setObjectName(QStringLiteral("newBadge"));
        QFont bold = scaledFont(*badge, 0.75);
        bold.setBold(true);
        badge->setFont(bold);
        setTextRole(*badge, PaletteRole::green);
        top->addWidget(badge);
    }
    if (file.changedOnDisk) {
        auto* warning = new QLabel(row);
        warning->setObjectName(QStringLiteral("changedOnDiskIcon"));
        warning->setAccessibleName(QStringLiteral("Changed on disk"));
        // The icon is a square as tall as a line of text, so it grows with the font.
        const int side = warning->fontMetrics().height();
        warning->setPixmap(tintedPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill")), QSize(side, side),
                                        warning->devicePixelRatioF(), paletteColor(PaletteRole::orange, row->palette())));
        top->addWidget(warning);
    }
    auto* name = new QLabel(reviewListName(file.path), row);
    name->setObjectName(QStringLiteral("fileName"));
    // Without this the label could read a name that contains markup as rich text.
    name->setTextFormat(Qt::PlainText);
    top->addWidget(name, 1);
    column->addLayout(top);
    auto* path = new MiddleElidedLabel(row);
    path->setFont(scaledFont(*path, 0.75));
    setTextRole(*path, PaletteRole::secondary);
    path->setFullText(file.path);
    column->addWidget(path);
    return row;
}

}  // namespace

ReviewSheet::ReviewSheet(AssistantModel& assistant, QWidget* parent) : QDialog(parent), assistant_(assistant)
{
    setObjectName(QStringLiteral("reviewSheet"));
    setWindowTitle(QStringLiteral("Review proposed changes"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    auto* title = new QLabel(QStringLiteral("Review proposed changes"), this);
    QFont bold = scaledFont(*title, 1.25);
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("reviewCount"));
    setTextRole(*count_, PaletteRole::secondary);
    header->addWidget(count_);
    column->addLayout(header);
    column->addWidget(divider(QFrame::HLine, this));

    auto* split = new QSplitter(Qt::Horizontal, this);
    files_ = new QListWidget(split);
    files_->setObjectName(QStringLiteral("reviewFiles"));
    files_->setAccessibleName(QStringLiteral("Files"));
    files_->setMinimumWidth(200);
    files_->setMaximumWidth(320);
    pane_ = new QScrollArea(split);
    pane_->setObjectName(QStringLiteral("reviewDiff"));
    // The diff view follows the pane's width, so long lines wrap to it and are fitted again when
    // the splitter moves.
    pane_->setWidgetResizable(true);
    pane_->setMinimumWidth(420);
    pane_->setFrameShape(QFrame::NoFrame);
    split->addWidget(files_);
    split->addWidget(pane_);
    // Extra width goes to the diff pane, at index 1; the list stops at its maximum of 320.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 580});
    column->addWidget(split, 1);
    column->addWidget(divider(QFrame::HLine, this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 14, 14, 14);
    QPushButton* rejectAll = footerButton(QStringLiteral("Reject All"), "rejectAll", this);
    QPushButton* acceptAll = footerButton(QStringLiteral("Accept All"), "acceptAll", this);
    QPushButton* discard = footerButton(QStringLiteral("Discard"), "discardReview", this);
    QPushButton* write = footerButton(QStringLiteral("Write Accepted Changes"), "applyReview", this);
    write->setDefault(true);
    footer->addWidget(rejectAll);
    footer->addWidget(acceptAll);
    footer->addStretch(1);
    footer->addWidget(discard);
    footer->addWidget(write);
    column->addLayout(footer);

    connect(rejectAll, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(acceptAll, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(discard, &QPushButton::clicked, this, &ReviewSheet::reject);
    connect(write, &QPushButton::clicked, this, &ReviewSheet::writeAccepted);
    // Rows and files share their indexes, as showFiles adds one row per file in review order. The
    // row is -1 when the list has no current item.
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= decisions_.review().files.size()) return;
        decisions_.select(decisions_.review().files[row].path);
        showCurrent();
    });
    connect(pane_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReviewSheet::showVisibleHunks);
    // The range changes when the content's height or the pane's does, for example when a
    // materialized hunk turns out taller than its spacer. That can move what is in sight without
    // any scrolling, so valueChanged alone would miss it.
    connect(pane_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ReviewSheet::showVisibleHunks);
    connect(&assistant, &AssistantModel::reviewChanged, this, &ReviewSheet::takeReview);
    // Ends the dialog through done and not through reject, which would ask for confirmation.
    connect(&assistant, &AssistantModel::showReviewChanged, this, [this](bool shown) {
        if (!shown) QDialog::done(QDialog::Accepted);
    });
    // The model may already hold a review, for which no reviewChanged will come.
    takeReview();
}

void ReviewSheet::takeReview()
{
    // The review the model holds is the one shown; none shows an empty sheet.
    if (!assistant_.review()) return;
    decisions_.reset(*assistant_.review());
    showFiles();
}

void ReviewSheet::showFiles()
{
    // Clearing the list and setting its current item would each emit currentRowChanged. The
    // handler would then select files and build diff views in the middle of the rebuild; blocked,
    // showCurrent runs just once, at the end.
    const QSignalBlocker quiet(files_);
    files_->clear();
    const QList<FileReview>& files = decisions_.review().files;
    for (const FileReview& file : files) {
        auto* item = new QListWidgetItem(files_);
        QWidget* row = fileRow(file);
        item->setData(Qt::AccessibleTextRole, file.path);
        // The list takes a row's height from its item and not from the widget laid over it, so the
        // size must be copied.
        item->setSizeHint(row->sizeHint());
        files_->setItemWidget(item, row);
        if (decisions_.selectedPath() == file.path) files_->setCurrentItem(item);
    }
    showCurrent();
}

void ReviewSheet::showCurrent()
{
    delete current_;
    // Cleared before the early return below, since showVisibleHunks and setAll test this pointer
    // to learn whether there is a view. An empty review leaves it null.
    current_ = nullptr;
    refreshCount();
    const FileReview* file = decisions_.current();
    if (!file) return;
    current_ = new FileDiffView(*file, decisions_);
    // The view is refreshed from the decisions and not from the pressed button, so a change that
    // set ignores isn't shown as made.
    connect(current_, &FileDiffView::decided, this, [this](std::uint32_t hunk, bool accepted) {
        decisions_.set(current_->path(), hunk, accepted);
        current_->showDecisions(decisions_);
        refreshCount();
    });
    connect(current_, &FileDiffView::runAgain, &assistant_, &AssistantModel::runAgain);
    // The scroll area owns the view from here on. Deleting the view directly, as above, is still
    // allowed: the area lets go of a widget that is destroyed.
    pane_->setWidget(current_);
    // Gives the view its size before the part in sight is worked out, as showVisible compares the
    // hunks' geometry.
    current_->adjustSize();
    showVisibleHunks();
}

void ReviewSheet::showVisibleHunks()
{
    if (!current_) return;
    // The scroll position is the view's first visible row, so a position of 300 in a pane 400 high
    // gives rows 300 to 699. The x of 0 doesn't matter, as hunks are compared by height alone.
    const QRect visible(QPoint(0, pane_->verticalScrollBar()->value()), pane_->viewport()->size());
    current_->showVisible(visible);
}

// Covers every file of the review, not just the one shown; the others pick up their state when
// showCurrent builds their view.
void ReviewSheet::setAll(bool accepted)
{
    decisions_.setAll(accepted);
    if (current_) current_->showDecisions(decisions_);
    refreshCount();
}

void ReviewSheet::refreshCount()
{
    count_->setText(decisions_.countText());
    count_->setAccessibleName(count_->text());
}

void ReviewSheet::writeAccepted()
{
    // Leaves the sheet open. It closes when showReviewChanged reports false, so a review the model
    // still shows stays in front of the user.
    assistant_.apply(decisions_.fileDecisions());
}

// The Discard button comes here as well. The base class's reject isn't called, so the dialog stays
// until the model has dropped the review.
void ReviewSheet::reject()
{
    // Pressing Escape again while the question is open mustn't stack a second one. The message box
    // deletes itself when closed, and the QPointer then turns null, which lets the next call ask
    // again.
    if (confirmation_) return;
    confirmation_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Discard all proposed changes?"),
                                    QStringLiteral("Discard all proposed changes?"), QMessageBox::NoButton, this);
    confirmation_->setObjectName(QStringLiteral("discardConfirmation"));
    confirmation_->setInformativeText(QStringLiteral("Nothing will be written."));
    confirmation_->setWindowModality(Qt::WindowModal);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discard = confirmation_->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("confirmDiscard"));
    QPushButton* cancel = confirmation_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDiscard"));
    // Return and Escape both keep the review; discarding takes a deliberate press.
    confirmation_->setDefaultButton(cancel);
    confirmation_->setEscapeButton(cancel);
    connect(discard, &QPushButton::clicked, &assistant_, &AssistantModel::discardReview);
    // Returns at once, so the answer arrives through the connection made above and not as a result
    // here.
    confirmation_->open();
}

}  // namespace agendo::ui
