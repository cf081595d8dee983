/*
 * Stacks one reviewed file's path, notices and hunk views in a column and keeps the hunk views in
 * a vector in the same order. A press on a hunk's button goes out as decided with that hunk's
 * index. Nothing is stored here: the owner records the decision and calls showDecisions, which
 * sets every hunk from the ReviewDecisions it is given. The owner also passes the part in sight to
 * showVisible, which has the hunks that meet it make their line views.
 */
#include "assistant/review/file_diff_view.h"

#include "assistant/review/hunk_view.h"
#include "assistant/review/review_decisions.h"
#include "kit/row_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {

FileDiffView::FileDiffView(const FileReview& file, const ReviewDecisions& decisions, QWidget* parent)
    : QWidget(parent),
      path_(file.path)
{
    setObjectName(QStringLiteral("fileDiff"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* path = new QLabel(file.path, this);
    path->setObjectName(QStringLiteral("reviewPath"));
    path->setTextFormat(Qt::PlainText);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headline = path->font();
    headline.setBold(true);
    path->setFont(headline);
    column->addWidget(path);

    if (file.changedOnDisk) {
        auto* row = new QHBoxLayout;
        auto* warning = new QLabel(QStringLiteral("This file changed on disk after the run started, so its changes "
                                                  "can't be accepted. Run the request again to start from the new text."),
                                   this);
        warning->setObjectName(QStringLiteral("changedOnDisk"));
        warning->setWordWrap(true);
        auto* label = symbolRow(QStringLiteral("exclamationmark.triangle.fill"), warning, PaletteRole::orange);
        row->addLayout(label, 1);
        auto* again = new QPushButton(QStringLiteral("Run Again"), this);
        again->setObjectName(QStringLiteral("runAgain"));
        again->setAccessibleName(QStringLiteral("Run Again"));
        again->setAutoDefault(false);
        connect(again, &QPushButton::clicked, this, &FileDiffView::runAgain);
        row->addWidget(again, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    if (file.isNew) {
        auto* isNew = new QLabel(QStringLiteral("New file"), this);
        isNew->setObjectName(QStringLiteral("newFile"));
        isNew->setFont(scaledFont(*isNew, captionScale));
        setTextRole(*isNew, PaletteRole::secondary);
        column->addWidget(isNew);
    }
    // The views are children of this widget, which deletes them; the vector just points at them.
    // Its order must stay the layout's order, since showVisible bisects on it.
    hunks_.reserve(std::size_t(file.hunks.size()));
    for (const Hunk& hunk : file.hunks) {
        auto* view = new HunkView(hunk, file.changedOnDisk, this);
        // The index is captured by value, so the handler doesn't depend on the caller's FileReview
        // living as long as the view.
        connect(view, &HunkView::decided, this,
                [this, index = hunk.index](bool accepted) { emit decided(index, accepted); });
        column->addWidget(view);
        hunks_.push_back(view);
    }
    column->addStretch(1);
    // Replaces the state each hunk view started with by the recorded one, so a file opened again
    // shows the earlier choices.
    showDecisions(decisions);
}

void FileDiffView::showDecisions(const ReviewDecisions& decisions)
{
    for (HunkView* hunk : hunks_) hunk->setAccepted(decisions.isAccepted(path_, hunk->index()));
}

void FileDiffView::showVisible(const QRect& visible)
{
    // Hunks lie top to bottom: skip those above by bisection, stop at the first below.
    auto first = std::partition_point(hunks_.begin(), hunks_.end(),
                                      [&](HunkView* hunk) { return hunk->geometry().bottom() < visible.top(); });
    // QRect's bottom() is its last row, so a hunk that begins on the last visible row still counts
    // as in sight.
    for (auto it = first; it != hunks_.end() && (*it)->geometry().top() <= visible.bottom(); ++it) (*it)->materialize();
}

}  // namespace agendo::ui
