// The strip of open documents above the content: one tab per document in tab
// order, the selected one on the text background, the title struck through
// while the document's file is gone. A tab's slot shows the unsaved mark, or
// the close button while the pointer is over the tab or the tab is selected.
// Clicking a tab selects it; its context menu closes it or the others,
// exports, reveals or copies its path. The strip scrolls sideways without
// scroll bars and keeps the selected tab in view; when the tabs don't fit, a
// menu button at its end lists them all.
#pragma once

#include "views/item/menu_entries.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>


class QLabel;
class QToolButton;

namespace agendo::ui {

class Document;
class Workspace;

// The tab's context menu, read when it is opened.
QList<MenuEntry> tabMenu(Workspace& workspace, Document& document, const ExportPdf& exportPdf);
// Every open document in tab order, the selected one checked; choosing one selects it.
QList<MenuEntry> allTabsMenu(Workspace& workspace);

class TabItemView : public QWidget {
    Q_OBJECT

public:
    enum class Slot { empty, unsavedMark, closeButton };

    TabItemView(Workspace& workspace, Document& document, bool selected, ExportPdf exportPdf,
                QWidget* parent = nullptr);

    Slot slot() const;
    QToolButton& closeButton() const { return *close_; }
    QLabel& title() const { return *title_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Workspace& workspace_;
    QPointer<Document> document_;
    ExportPdf exportPdf_;
    const bool selected_;
    bool hovering_ = false;
    QWidget* unsavedMark_;
    QToolButton* close_;
    QLabel* title_;
};

class TabBarView : public QWidget {
    Q_OBJECT

public:
    TabBarView(Workspace& workspace, ExportPdf exportPdf, QWidget* parent = nullptr);

    QList<TabItemView*> items() const { return items_; }
    QScrollArea& strip() const { return *scroll_; }
    // Shown while the tabs are wider than the bar.
    QToolButton& allTabsButton() const { return *allTabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitStrip();

    Workspace& workspace_;
    ExportPdf exportPdf_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QToolButton* allTabs_;
    QList<TabItemView*> items_;
    QPointer<TabItemView> selected_;
};

}  // namespace agendo::ui
