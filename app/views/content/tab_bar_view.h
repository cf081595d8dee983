// The strip of open documents above the content: one tab per document in tab
// order, the selected one on the text background. A tab's slot shows the
// unsaved mark, or the close button while the pointer is over the tab or the
// tab is selected. Clicking a tab selects it; its context menu closes it or
// the others, exports, reveals or copies its path. The strip scrolls
// sideways without scroll bars.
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

class TabBarView : public QScrollArea {
    Q_OBJECT

public:
    TabBarView(Workspace& workspace, ExportPdf exportPdf, QWidget* parent = nullptr);

    QList<TabItemView*> items() const { return items_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();

    Workspace& workspace_;
    ExportPdf exportPdf_;
    QWidget* strip_;
    QList<TabItemView*> items_;
};

}  // namespace agendo::ui
