// A one-line notice at the top of the sidebar: a symbol, a caption of at most
// two lines, one action button and a borderless "Hide" button, on a tinted
// background. SetupBanner and PlansMigrationBanner fill it in and decide when
// it shows.
#pragma once

#include "kit/palette_roles.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace agendo::ui {

class SidebarBanner : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString symbol;
        PaletteRole symbolColor;
        PaletteRole tint;
        double tintOpacity;
    };

    SidebarBanner(const Look& look, const QString& hideHelp, QWidget* parent = nullptr);

    QLabel& caption() const { return *caption_; }
    QPushButton& actionButton() const { return *action_; }
    QToolButton& hideButton() const { return *hide_; }

signals:
    void actionClicked();
    void hideClicked();

protected:
    // Whether the banner's condition holds. Applied once the banner has a
    // parent: a banner shown before that would open as a window of its own.
    void setShown(bool shown);
    void setTexts(const QString& caption, const QString& action, const QString& actionHelp);
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    void applyShown();

    Look look_;
    bool shown_ = false;
    QLabel* symbol_;
    QLabel* caption_;
    QPushButton* action_;
    QToolButton* hide_;
};

}  // namespace agendo::ui
