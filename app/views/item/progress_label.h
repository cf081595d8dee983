// The label of one of the item header's progress menus ("implementation: done"):
// a symbol that says whether that part of the work is done, with or without the text.
#pragma once

#include <QWidget>

class QLabel;

namespace agendo::ui {

class ProgressLabel : public QWidget {
    Q_OBJECT

public:
    ProgressLabel(const QString& text, bool done, bool compact, QWidget* parent = nullptr);

    void set(const QString& text, bool done, bool compact);
    const QString& text() const { return text_; }
    bool done() const { return done_; }
    bool compact() const { return compact_; }
    // "checkmark.circle.fill" when done, else "circle.dashed".
    static QString symbolName(bool done);

private:
    QString text_;
    bool done_ = false;
    bool compact_ = false;
    QLabel* symbol_;
    QLabel* label_;
};

}  // namespace agendo::ui
