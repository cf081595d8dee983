// The star that shows whether a repo is a favourite and toggles it; every
// window's star follows the shared lists.
#pragma once

#include <QToolButton>

namespace agendo::ui {

class RepoLists;

class FavoriteButton : public QToolButton {
    Q_OBJECT

public:
    FavoriteButton(const QString& path, RepoLists& lists, QWidget* parent = nullptr);

    bool isFavorite() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QString path_;
    RepoLists& lists_;
};

}  // namespace agendo::ui
