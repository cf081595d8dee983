// The small list shown under the caret while a slash command or the language of a new code fence
// is typed. It is an overlay inside the editor's window (built there on first show, never a
// window of its own) that never takes the focus, so the text view keeps the keyboard and offers
// it every key first (the view's keyOfferedFirst). The view opens it for a slash, the controller
// for a language. After every text change and caret move it checks its query again and closes
// once the query is no longer valid; hidden, it offers no rows. Confirming reports the chosen item
// with the range of the typed "/" and query; the editor controller, which owns the popup, removes
// that range and runs the slash command or inserts the fence.
#pragma once

#include "editor/completion_list.h"

#include <scrivlet/range.h>

#include <QFrame>
#include <QListView>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QKeyEvent;

namespace agendo::ui {

class CompletionModel;
class MarkdownTextView;

// Where the popup goes in its window: 8 px left of the character, 4 px below it, above it when
// it would pass the bottom of `room`, and always inside `room`, the part of the window the
// editor's overlays may use (kit/overlay_room.h). `character` and `room` are in window
// coordinates; the height is min(26 × rows + 8, 300).
QRect completionPopupGeometry(QRect character, int rows, QRect room);

class CompletionPopup : public QObject {
    Q_OBJECT
public:
    enum class Command { moveUp, moveDown, insertNewline, insertTab, cancel };

    explicit CompletionPopup(MarkdownTextView& view);
    ~CompletionPopup() override;

    // Sets the popup up for the slash typed at `anchor`, or for a language typed at `anchor`, and
    // refreshes it.
    void openSlash(qsizetype anchor);
    void openLanguages(qsizetype anchor);

    // Recomputes the query and the items, and shows, updates or hides the list.
    void refresh();
    // Hides the list when the caret left the query.
    void selectionChanged();
    // The command a key stands for while the list is shown: Up, Down, Return, Tab, Escape.
    static std::optional<Command> commandFor(const QKeyEvent& event);
    bool takesKey(const QKeyEvent& event) const { return isVisible() && commandFor(event); }
    // Runs the key's command while shown; true when it was consumed.
    bool handleKey(const QKeyEvent& event);
    bool handle(Command command);
    // Reports the selected item through `chosen` and hides the list.
    void confirm();
    void hide();

    bool isVisible() const;
    CompletionKind kind() const { return kind_; }
    qsizetype anchor() const { return anchor_; }
    const std::vector<CompletionItem>& items() const;
    // The selected row; -1 when none.
    int selectedRow() const;
    // The overlay, once it was first shown; its parent is the editor's window.
    QFrame* frame() const { return frame_; }
    QListView* list() const { return list_; }

signals:
    // `typed` is the slash or fence text typed so far, to be replaced by what `item` stands for.
    void chosen(CompletionKind kind, const CompletionItem& item, scrivlet::Range typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void build(QWidget* window);
    void selectRow(int row);
    std::optional<QString> query() const;

    QPointer<MarkdownTextView> view_;
    CompletionKind kind_ = CompletionKind::slash;
    qsizetype anchor_ = 0;
    CompletionModel* model_;
    QPointer<QFrame> frame_;
    QPointer<QListView> list_;
};

}  // namespace agendo::ui
