/*
 * Builds the header row and wires its buttons to the settings, the lists and the workspace. The
 * eye's click changes only the setting, whose signal brings the new icon back through refreshEye.
 * The git check goes from the main thread to a pool thread and back, numbered by gitGeneration_ so
 * that just the latest answer counts. Drags over the name label reach this class through an event
 * filter, which tints the label and passes the drop to the handler given at construction.
 */
#include "views/sidebar/sidebar_header.h"

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"
#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "model/app_settings.h"
#include "model/workspace.h"
#include "views/item/menu_entries.h"
#include "views/sidebar/favorite_button.h"
#include "views/sidebar/sidebar_texts.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

namespace agendo::ui {
namespace {

QPixmap symbolPixmap(const QWidget& widget, const char* symbol, PaletteRole color)
{
    const int size = widget.fontMetrics().height();
    return tintedPixmap(symbolIcon(QLatin1String(symbol)), QSize(size, size), widget.devicePixelRatioF(),
                        paletteColor(color, widget.palette()));
}

// Returned without a parent: the caller must add it to the row, whose layout then hands it to the
// header to own.
QToolButton* borderless(const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

SidebarHeader::SidebarHeader(Workspace& workspace, AppSettings& settings, RepoLists& lists, DropHandler dropOnTop,
                             QWidget* parent)
    : QWidget(parent), workspace_(workspace), settings_(settings), dropOnTop_(std::move(dropOnTop))
{
    setObjectName(QStringLiteral("sidebarHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    auto* box = new QLabel;
    box->setPixmap(symbolPixmap(*this, "shippingbox", PaletteRole::secondary));
    row->addWidget(box);

    const QString root = workspace.rootPath();
    name_ = new QLabel(QDir(root).dirName());
    name_->setObjectName(QStringLiteral("repoName"));
    QFont headline = name_->font();
    headline.setWeight(QFont::DemiBold);
    name_->setFont(headline);
    name_->setContentsMargins(3, 0, 3, 0);
    name_->setToolTip(repoNameTooltip(root));
    name_->setAccessibleName(QDir(root).dirName());
    // Both this and the filter are needed: a label gets no drag events until it accepts drops, and
    // the filter lets the header handle them without a QLabel subclass.
    name_->setAcceptDrops(true);
    name_->installEventFilter(this);
    name_->setAutoFillBackground(false);
    row->addWidget(name_, 0);

    gitWarning_ = new QLabel;
    gitWarning_->setObjectName(QStringLiteral("gitWarning"));
    gitWarning_->setPixmap(symbolPixmap(*this, "exclamationmark.triangle", PaletteRole::orange));
    gitWarning_->setToolTip(gitWarningTooltip);
    gitWarning_->setAccessibleName(gitWarningTooltip);
    // Stays hidden until the first check answers, so a git repo doesn't flash the warning.
    gitWarning_->hide();
    row->addWidget(gitWarning_);
    row->addStretch(1);

    favorite_ = new FavoriteButton(root, lists);
    row->addWidget(favorite_);

    eye_ = borderless("otherFolders");
    connect(eye_, &QToolButton::clicked, this, [this] { settings_.setShowOtherFolders(!settings_.showOtherFolders()); });
    connect(&settings, &AppSettings::showOtherFoldersChanged, this, &SidebarHeader::refreshEye);
    row->addWidget(eye_);
    refreshEye();

    rescan_ = borderless("rescanRepo");
    rescan_->setIcon(symbolIcon(QStringLiteral("arrow.clockwise")));
    rescan_->setToolTip(QStringLiteral("Rescan the Repo"));
    rescan_->setAccessibleName(QStringLiteral("Rescan the Repo"));
    connect(rescan_, &QToolButton::clicked, this, [this] {
        workspace_.reconcileTabs();
        workspace_.refresh();
    });
    row->addWidget(rescan_);

    new_ = borderless("newMenu");
    new_->setIcon(symbolIcon(QStringLiteral("plus")));
    new_->setToolTip(QStringLiteral("New"));
    new_->setAccessibleName(QStringLiteral("New"));
    new_->setPopupMode(QToolButton::InstantPopup);
    new_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu doesn't take ownership, so the menu needs the button as its parent.
    auto* menu = new QMenu(new_);
    // Built when it opens, from the repo as it is then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Without this each opening would add another set of entries below the old one.
        menu->clear();
        addEntries(*menu, newMenu(workspace_));
    });
    new_->setMenu(menu);
    row->addWidget(new_);

    connect(&workspace, &Workspace::refreshed, this, &SidebarHeader::checkGit);
    checkGit();
}

void SidebarHeader::checkGit()
{
    // Checks can overlap and finish out of order. With check 1 still running, a refresh starts
    // check 2 and sets gitGeneration_ to 2; an answer carrying 1 is then dropped, with no
    // gitChecked, even if it arrives last.
    const quint64 generation = ++gitGeneration_;
    // The worker uses just its captures and leaves the header alone; gitGeneration_ is compared
    // back on the main thread and so needs no lock.
    QThreadPool::globalInstance()->start([self = QPointer<SidebarHeader>(this), repo = workspace_.repo(), generation] {
        const bool git = repo->isGitRepo();
        postToMainThread(self, [git, generation](SidebarHeader& header) {
            if (generation != header.gitGeneration_) return;
            header.gitWarning_->setVisible(!git);
            emit header.gitChecked();
        });
    });
}

void SidebarHeader::refreshEye()
{
    const bool shown = settings_.showOtherFolders();
    eye_->setIcon(symbolIcon(shown ? QStringLiteral("eye") : QStringLiteral("eye.slash")));
    const QString label = shown ? QStringLiteral("Hide Other Folders") : QStringLiteral("Show Other Folders");
    eye_->setToolTip(label);
    eye_->setAccessibleName(label);
}

void SidebarHeader::setTargeted(bool targeted)
{
    if (targeted == targeted_) return;
    targeted_ = targeted;
    name_->setAutoFillBackground(false);
    // HexArgb keeps the colour's alpha in the style sheet; the plain name() would make the tint
    // opaque.
    name_->setStyleSheet(targeted ? QStringLiteral("QLabel { background: %1; border-radius: 4px; }")
                                        .arg(paletteColor(PaletteRole::accent, palette(), 0.25).name(QColor::HexArgb))
                                  : QString());
}

bool SidebarHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != name_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A drag without text gets neither an accept nor a tint.
        if (!drag->mimeData()->hasText()) return false;
        drag->acceptProposedAction();
        setTargeted(true);
        return true;
    }
    case QEvent::DragLeave: setTargeted(false); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // No DragLeave follows a drop, so the tint has to go here, whatever the handler answers.
        setTargeted(false);
        // The handler is tested first because calling an empty std::function throws.
        if (dropOnTop_ && dropOnTop_(*drop->mimeData())) drop->acceptProposedAction();
        else drop->ignore();
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

}  // namespace agendo::ui
