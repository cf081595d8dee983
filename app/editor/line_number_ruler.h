// The column of line numbers left of the editor text. Only the lines on screen are numbered, and
// a paragraph that wraps over several rows gets one number, beside its first row.
#pragma once

#include <QWidget>

#include <vector>

namespace agendo::ui {

class EditorController;
class MarkdownTextView;

class LineNumberRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 44;

    LineNumberRuler(EditorController& controller, MarkdownTextView& view);

    struct Label {
        qsizetype number;  // counted from 1
        QRectF rect;       // in ruler coordinates
    };
    // The labels drawn for the current scroll position.
    std::vector<Label> visibleLabels() const;
    QFont labelFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorController& controller_;
    MarkdownTextView& view_;
};

}  // namespace agendo::ui
