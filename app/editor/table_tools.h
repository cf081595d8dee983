// The table toolbar over the editor, the size picker of Insert Table and the table editor dialog:
// when they show, where, and how what they report reaches the text. The editor owns them and
// lends them what they need of it through Hooks.
#pragma once

#include "editor/table_editor_dialog.h"
#include "editor/table_op.h"
#include "editor/table_toolbar.h"

#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace agendo::ui {

class MarkdownTextView;

// Text being composed in an input method at the view's caret.
bool isComposing(const QPlainTextEdit& view);

class TableTools : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Whether the user wants the toolbar at all.
        std::function<bool()> toolbarWanted;
        // The table around `index` (the selection's start when none), as the editor locates tables.
        std::function<std::optional<scrivlet::TableLocation>(std::optional<qsizetype>)> tableAt;
        // The viewport rectangle of the character at `index`.
        std::function<QRect(qsizetype)> characterRect;
        // Where the selection starts.
        std::function<qsizetype()> selectionStart;
        std::function<void(scrivlet::TableCommand)> runCommand;
        std::function<void(TableOp)> runOperation;
        std::function<void(qsizetype rows, qsizetype columns)> insertEmptyTable;
        // The text now, and where its line starts (none past the last line).
        std::function<QString()> text;
        std::function<std::optional<qsizetype>(qsizetype line)> lineStart;
        // Writes `table` over the one at `location` as an undo step named `actionName`.
        std::function<void(const scrivlet::TableLocation&, const scrivlet::MarkdownTable&, const QString& actionName)>
            replaceTable;
        // Beeps and shows `message` on the status bar.
        std::function<void(const QString& message)> refuse;
    };

    TableTools(MarkdownTextView& view, Hooks hooks, QObject* parent);

    // Shows the toolbar over the table at the caret, placed and showing its column's alignment,
    // or hides it: only while the preference is on, the view is editable and has the focus, and
    // no text is being composed.
    void updateToolbar();
    // The toolbar, once it was first shown.
    TableToolbar* toolbar() const { return toolbar_; }
    // The size picker of Insert Table, under the caret; a pick inserts the table there.
    void showGrid();
    void openEditor(const scrivlet::TableLocation& location);
    // The table editor dialog while it is open.
    TableEditorDialog* editor() const { return editor_; }

private:
    // What the table editor was opened on: the table's text and place.
    struct EditedTable {
        qsizetype headerLine = 0;
        qsizetype location = 0;
        QString original;
    };
    // Writes the table saved in the editor dialog over the table it was opened on. A change of
    // the text meanwhile (a reload) may have put another table there: only a table whose text
    // still is the original is replaced, at its line or found nearest to it; else the edit is
    // dropped with a beep and a status message.
    void saveEditedTable(const EditedTable& opened, scrivlet::MarkdownTable edited);
    std::optional<scrivlet::TableLocation> findEditedTable(const EditedTable& opened) const;
    // Focus changes, resizes and scrolling of the view re-place the toolbar.
    void watchToolbarTriggers();

    // The view may go first, with its window.
    QPointer<MarkdownTextView> view_;
    Hooks hooks_;
    QPointer<TableToolbar> toolbar_;
    QPointer<TableEditorDialog> editor_;
};

}  // namespace agendo::ui
