// The window's content area: the editor alone, the editor beside the preview,
// or the preview alone. In split mode the preview follows the editor's text
// and scrolling; a document or mode newly shown starts the preview at the
// editor's place. The divider's place is kept as a fraction for all windows.
#pragma once

#include "model/debouncer.h"
#include "model/editor_mode.h"
#include "model/timer_clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QSplitter;

namespace agendo::ui {

class DefaultsStore;
class EditorController;
class MarkdownTextView;
class PreviewController;

class EditorPreviewContainer : public QWidget {
    Q_OBJECT

public:
    static inline const QString splitFractionKey = QStringLiteral("editorPreviewSplitFraction");
    static constexpr int minimumPaneWidth = 200;
    static constexpr std::chrono::milliseconds renderDelay{200};
    static constexpr std::chrono::milliseconds scrollSyncInterval{50};

    EditorPreviewContainer(PreviewController& preview, DefaultsStore& defaults, TimerClock& clock,
                           QWidget* parent = nullptr);
    ~EditorPreviewContainer() override;

    // The editor of the selected document, or none. The preview shows its text as saved, and a
    // task box clicked there is toggled by it, as a click in the editor would.
    void setEditor(EditorController* editor);
    EditorController* editor() const;
    void setMode(EditorMode mode);
    EditorMode mode() const { return mode_; }
    QSplitter& splitter() const { return *split_; }
    // The panes shown now, left to right: the editor, the preview, or both.
    QList<QWidget*> panes() const;

    // The 0-based source line at the top of the editor's visible area.
    int editorTopLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void applySavedSplit();
    void saveSplit();
    void textChanged();
    void editorScrolled();
    void sendScroll();
    // Where the preview shown in `shownIn` takes up the editor's document: beside the editor its
    // top line; alone the caret's line while the caret is on screen, else the top line.
    int editorPlace(EditorMode shownIn) const;
    // The line the preview follows while the editor shows beside it, none otherwise.
    std::optional<int> followedLine() const;
    void renderNow(std::optional<int> line);
    void toggleTask(int line);
    MarkdownTextView* view() const;

    PreviewController& preview_;
    DefaultsStore& defaults_;
    QPointer<EditorController> editor_;
    QSplitter* split_;
    EditorMode mode_ = EditorMode::source;
    bool restoreSplit_ = false;
    Debouncer render_;
    std::unique_ptr<ClockTimer> scrollThrottle_;
    QMetaObject::Connection textConnection_;
    QMetaObject::Connection scrollConnection_;
};

}  // namespace agendo::ui
