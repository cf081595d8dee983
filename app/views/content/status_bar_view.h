// The bar under the selected document: word, character and reading-time
// counts of the text or the selection, images being added, the transient
// message, the preview's diagram count and the caret's line and column
// ("Preview" in its place while only the preview shows).
#pragma once

#include "model/editor_mode.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace agendo::ui {

class EditorStatus;
class ElidedLabel;

class StatusBarView : public QWidget {
    Q_OBJECT

public:
    explicit StatusBarView(QWidget* parent = nullptr);

    // The status of the selected document's editor; none without a selected document.
    void setStatus(EditorStatus* status);
    // The diagrams the preview rendered last.
    void setDiagramCount(int count);
    void setMode(EditorMode mode);

    // The texts shown, left to right; hidden elements left out.
    QStringList shownTexts() const;

private:
    void refresh();

    EditorMode mode_ = EditorMode::source;
    QPointer<EditorStatus> status_;
    int diagramCount_ = 0;
    QLabel* selection_;
    QLabel* words_;
    QLabel* characters_;
    QLabel* minutes_;
    QWidget* busy_;
    QLabel* busyText_;
    QLabel* message_;
    QLabel* diagrams_;
    QLabel* position_;
};

}  // namespace agendo::ui
