/*
 * Builds two groups of buttons, one for a repo with agendo folders and one for a repo without, and
 * shows one of them at a time. Refresh picks the group and words the headline and the Set Up
 * button; it runs at the end of the constructor and whenever the workspace's folders or specs
 * change. Clicks go straight to the workspace or to the item creation functions.
 */
#include "views/content/empty_state_view.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "model/item_creation.h"
#include "model/workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QPushButton* button(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    return button;
}

// Changes one colour in a copy of the label's palette and sets it back, since a widget's palette
// can't be edited in place. It returns the label it was given, so the constructor can use it in
// its initialiser list.
QLabel* tinted(QLabel* label, PaletteRole role)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, paletteColor(role, palette));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Members are initialised in the order the class declares them. setUp_ must stay declared before
// setUpButton_, which takes it as parent.
EmptyStateView::EmptyStateView(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      headline_(tinted(new QLabel(this), PaletteRole::secondary)),
      hint_(tinted(new QLabel(QStringLiteral("Set it up in one click, or create a folder named bugs, features, plans or "
                                             "issues, or any name you like."),
                              this),
                   PaletteRole::tertiary)),
      newItems_(new QWidget(this)),
      setUp_(new QWidget(this)),
      setUpButton_(button(QString(), setUp_))
{
    setObjectName(QStringLiteral("emptyState"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(tintedPixmap(symbolIcon(QStringLiteral("list.bullet.clipboard")), QSize(44, 44), devicePixelRatioF(),
                                   paletteColor(PaletteRole::tertiary, palette())));
    symbol->setAlignment(Qt::AlignCenter);
    // One and a half times the label's own size: 13 points become 19.5.
    QFont title3 = headline_->font();
    title3.setPointSizeF(title3.pointSizeF() * 1.5);
    headline_->setFont(title3);

    auto* itemRow = new QHBoxLayout(newItems_);
    itemRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, ItemType> types[] = {
        {"New Feature\u2026", ItemType::feature}, {"New Bug\u2026", ItemType::bug}, {"New Task\u2026", ItemType::task}};
    for (const auto& [title, type] : types) {
        QPushButton* create = button(QString::fromUtf8(title), newItems_);
        connect(create, &QPushButton::clicked, this, [this, type] { newItem(workspace_, type, std::nullopt); });
        itemRow->addWidget(create);
    }
    auto* setUpRow = new QHBoxLayout(setUp_);
    setUpRow->setContentsMargins(0, 0, 0, 0);
    setUpButton_->setDefault(true);
    connect(setUpButton_, &QPushButton::clicked, this, [this] { workspace_.initialize(std::nullopt); });
    QPushButton* folder = button(QStringLiteral("New Agendo Folder\u2026"), setUp_);
    connect(folder, &QPushButton::clicked, this, [this] { newFolder(workspace_, std::nullopt); });
    setUpRow->addWidget(setUpButton_);
    setUpRow->addWidget(folder);
    // Return presses the default button, as in a dialog.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The shortcut works while the focus is on this view or inside it. The check on setUp_ keeps
    // Return from setting up a repo that already has folders.
    connect(enter, &QShortcut::activated, this, [this] {
        if (!setUp_->isHidden()) setUpButton_->click();
    });

    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    // This stretch and the one at the end share the spare height, which centres the column.
    column->addStretch(1);
    column->addWidget(symbol);
    column->addWidget(headline_);
    column->addWidget(hint_);
    column->addWidget(newItems_, 0, Qt::AlignHCenter);
    column->addWidget(setUp_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(&workspace, &Workspace::foldersChanged, this, &EmptyStateView::refresh);
    connect(&workspace, &Workspace::specsChanged, this, &EmptyStateView::refresh);
    refresh();
}

void EmptyStateView::refresh()
{
    // The one flag decides everything shown: with folders the new-item row, without them the hint
    // and the set-up row. The two rows are never shown together.
    const bool hasFolders = !workspace_.agendoFolders().isEmpty();
    headline_->setText(hasFolders ? QStringLiteral("Choose an item in the sidebar, or create one")
                                  : QStringLiteral("This repo has no agendo folders yet"));
    hint_->setVisible(!hasFolders);
    newItems_->setVisible(hasFolders);
    setUp_->setVisible(!hasFolders);
    // The wording is set even while the row is hidden, so it is right when the row appears. The
    // button was made with an empty title, so its accessible name has to be copied after the text
    // is set.
    const bool needsSpec = workspace_.setupNeedsSpec();
    setUpButton_->setText(needsSpec ? QStringLiteral("Set Up Repo (spec.md and plans)") : QStringLiteral("Set Up Repo (plans)"));
    setUpButton_->setAccessibleName(setUpButton_->text());
    setUpButton_->setToolTip(needsSpec ? QStringLiteral("Creates spec.md at the top of the repo and .plans/ with features, "
                                                        "bugs and tasks folders and agent instructions")
                                       : QStringLiteral("Creates .plans/ with features, bugs and tasks folders and agent "
                                                        "instructions"));
}

// isVisibleTo asks whether a button would show if this view did, so the result holds even while
// the view itself is hidden. Children come in the order they were made: three new-item buttons
// with folders, else Set Up followed by New Agendo Folder.
QList<QPushButton*> EmptyStateView::buttons() const
{
    QList<QPushButton*> shown;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isVisibleTo(const_cast<EmptyStateView*>(this))) shown.append(button);
    }
    return shown;
}

}  // namespace agendo::ui
