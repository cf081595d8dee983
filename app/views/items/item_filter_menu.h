// The item filter's button: an icon (filled and accent-coloured while a
// filter hides items) whose menu offers All, Open and Done with their counts
// and a check on the current one. Main thread only.
#pragma once

#include <QToolButton>

namespace agendo::ui {

class ItemListModel;
class Workspace;

class ItemFilterMenu : public QToolButton {
    Q_OBJECT

public:
    ItemFilterMenu(Workspace& workspace, const ItemListModel& rows, QWidget* parent = nullptr);

    // The menu's entries as they read now, in order.
    QStringList entryTitles() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildMenu();
    void refresh();

    Workspace& workspace_;
    const ItemListModel& rows_;
};

}  // namespace agendo::ui
