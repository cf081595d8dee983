/*
 * Shows a warning strip while the workspace has items with the same id, with a button that
 * resolves them. The workspace's signal drives it: each change of the duplicates rewrites the text
 * and tooltip and decides whether the strip is visible. The button changes nothing in the banner
 * itself; it acts on the workspace, whose signal then brings the new state back here.
 */
#include "views/sidebar/duplicates_banner.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "model/item_moves.h"
#include "model/workspace.h"
#include "views/item/status_chip.h"
#include "views/sidebar/sidebar_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace agendo::ui {

DuplicatesBanner::DuplicatesBanner(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("duplicatesBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    auto* warning = new QLabel;
    // Sized from the font, so the symbol keeps in proportion to the text.
    const int size = fontMetrics().height();
    warning->setPixmap(tintedPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill")), QSize(size, size),
                                    devicePixelRatioF(), paletteColor(PaletteRole::orange, palette())));
    row->addWidget(warning);
    text_ = new QLabel;
    text_->setFont(captionFont(font()));
    row->addWidget(text_);
    row->addStretch(1);
    fix_ = new QPushButton(QStringLiteral("New ID for Newer"));
    fix_->setFont(captionFont(font()));
    fix_->setToolTip(QStringLiteral("Give the newer item of each pair the next free id (and rename its folder)"));
    connect(fix_, &QPushButton::clicked, this, [this] { fixDuplicates(workspace_); });
    row->addWidget(fix_);
    connect(&workspace, &Workspace::duplicatesChanged, this, &DuplicatesBanner::refresh);
    // The signal reports later changes only; this call takes in duplicates that are already there.
    refresh();
}

void DuplicatesBanner::refresh()
{
    const QList<DuplicateId>& duplicates = workspace_.duplicates();
    text_->setText(duplicatesBannerText(duplicates));
    text_->setToolTip(duplicatesBannerTooltip(duplicates));
    // An empty list hides the whole strip, the button included.
    setVisible(!duplicates.isEmpty());
}

void DuplicatesBanner::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each paint, so the background follows the current palette.
    QPainter(this).fillRect(rect(), paletteColor(PaletteRole::orange, palette(), 0.12));
}

}  // namespace agendo::ui
