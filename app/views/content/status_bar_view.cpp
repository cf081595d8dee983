/*
 * Shows the state of one editor in a row of labels that are created once and then only updated.
 * Each setter stores its value and calls refresh(), which derives every label's text and
 * visibility from the status, the mode and the diagram count together. A change signal from the
 * attached status takes the same path.
 */
#include "views/content/status_bar_view.h"

#include "editor/editor_status.h"
#include "kit/eliding_label.h"
#include "kit/palette_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace agendo::ui {
namespace {

// Returns the label it was given, so that it can wrap a `new` in the constructor's initializer
// list.
QLabel* secondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, paletteColor(PaletteRole::secondary, palette));
    label->setPalette(palette);
    return label;
}

}  // namespace

// `busy_` is the parent of `busyText_`, so it must stay declared before it: members are
// initialized in the order of their declaration.
StatusBarView::StatusBarView(QWidget* parent)
    : QWidget(parent),
      selection_(secondary(new QLabel(QStringLiteral("Selection:"), this))),
      words_(new QLabel(this)),
      characters_(new QLabel(this)),
      minutes_(new QLabel(this)),
      busy_(new QWidget(this)),
      busyText_(secondary(new QLabel(QStringLiteral("Adding image\u2026"), busy_))),
      message_(secondary(new ElidingLabel(Qt::ElideMiddle, this))),
      diagrams_(secondary(new QLabel(this))),
      position_(new QLabel(this))
{
    setObjectName(QStringLiteral("statusBar"));
    setAccessibleName(QStringLiteral("Status"));
    setFixedHeight(22);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    diagrams_->setObjectName(QStringLiteral("diagramCount"));
    message_->setObjectName(QStringLiteral("statusMessage"));
    // Ignoring the width hint keeps a long message from widening the window; the label elides it
    // in the middle instead.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* spinner = new QProgressBar(busy_);
    // An empty range makes the bar show endless activity instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(32, 8);
    spinner->setAccessibleName(busyText_->text());
    auto* busyRow = new QHBoxLayout(busy_);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->setSpacing(4);
    busyRow->addWidget(spinner);
    busyRow->addWidget(busyText_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(14);
    for (QWidget* part : {static_cast<QWidget*>(selection_), static_cast<QWidget*>(words_),
                          static_cast<QWidget*>(characters_), static_cast<QWidget*>(minutes_)}) {
        row->addWidget(part);
    }
    row->addStretch(1);
    row->addWidget(busy_);
    // With 100 against the 1 of the spacer, the message gets nearly all the spare width. When it
    // is hidden, the spacer alone keeps the parts after it on the right.
    row->addWidget(message_, 100);
    row->addWidget(diagrams_);
    row->addWidget(position_);
    refresh();
}

void StatusBarView::setStatus(EditorStatus* status)
{
    // The old status is disconnected first, or its changes would go on refreshing the bar.
    // `status_` is already null if that object was destroyed.
    if (status_) disconnect(status_, nullptr, this, nullptr);
    status_ = status;
    if (status) connect(status, &EditorStatus::changed, this, &StatusBarView::refresh);
    refresh();
}

void StatusBarView::setDiagramCount(int count)
{
    diagramCount_ = count;
    refresh();
}

void StatusBarView::setMode(EditorMode mode)
{
    mode_ = mode;
    refresh();
}

void StatusBarView::refresh()
{
    if (!status_) return;
    const EditorStatus& status = *status_;
    selection_->setVisible(status.showsCounts() && status.isSelection());
    for (QLabel* count : {words_, characters_, minutes_}) count->setVisible(status.showsCounts());
    // Always the plural, also for 1: the words stand as column headings would.
    words_->setText(QString::number(status.words()) + QStringLiteral(" words"));
    characters_->setText(QString::number(status.characters()) + QStringLiteral(" characters"));
    minutes_->setText(QString::number(status.readingMinutes()) + QStringLiteral(" min read"));
    busy_->setVisible(status.busyCount() >= 1);
    message_->setVisible(status.hasMessage());
    message_->setText(status.message());
    message_->setToolTip(status.message());
    message_->setAccessibleName(status.message());
    // The count is kept while only the source shows, so it reappears when the mode changes back.
    diagrams_->setVisible(mode_ != EditorMode::source && diagramCount_ >= 1);
    diagrams_->setText(QString::number(diagramCount_) + (diagramCount_ == 1 ? QStringLiteral(" diagram") : QStringLiteral(" diagrams")));
    if (mode_ == EditorMode::preview) {
        position_->setText(QStringLiteral("Preview"));
        secondary(position_);
    } else {
        position_->setText(QStringLiteral("Ln %1, Col %2").arg(status.line()).arg(status.column()));
        // Takes back the secondary colour that preview mode put on this label.
        position_->setPalette(palette());
    }
}

QStringList StatusBarView::shownTexts() const
{
    QStringList texts;
    for (const QLabel* label : {selection_, words_, characters_, minutes_, busyText_, message_, diagrams_, position_}) {
        // Asks about visibility relative to the bar, so the answer also holds while the window
        // itself is not shown. The busy text counts as hidden when its parent `busy_` is.
        if (label->isVisibleTo(const_cast<StatusBarView*>(this))) texts.append(label->text());
    }
    return texts;
}

}  // namespace agendo::ui
