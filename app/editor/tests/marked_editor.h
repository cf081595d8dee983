// Editor fixtures written as marked text: "‸" is the caret, "«" and "»" bound the selection.
#pragma once

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "testing/manual_clock.h"
#include "kit/desktop_hooks.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own
// namespace, the global one.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace agendo::ui {

struct Marked {
    QString text;
    scrivlet::Range selection;

    // Offsets count only the characters kept, not the marks: "a«bc»d" gives the text "abcd" and
    // the selection {1, 2}.
    static Marked parse(const QString& marked)
    {
        Marked result;
        qsizetype start = -1;
        for (QChar c : marked) {
            if (c == u'‸') {
                result.selection = {result.text.size(), 0};
            } else if (c == u'«') {
                start = result.text.size();
            } else if (c == u'»') {
                result.selection = {start, result.text.size() - start};
            } else {
                result.text += c;
            }
        }
        return result;
    }

    // The closing mark goes in first, because inserting the opening one would shift the end. For
    // "abcd" with {1, 2}, "»" goes in at 3 and then "«" at 1.
    QString written() const
    {
        if (selection.length == 0) return QString(text).insert(selection.location, u'‸');
        return QString(text).insert(selection.end(), u'»').insert(selection.location, u'«');
    }
};

// The members' order matters: the folder must exist before the store takes its path, and the
// settings need the store.
struct MarkedEditor {
    QTemporaryDir folder;
    DefaultsStore store{folder.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{store};
    ManualClock clock;
    std::unique_ptr<EditorController> controller;
    // The beeps sounded since the latest editor was made.
    int beeps = 0;

    explicit MarkedEditor(const QString& marked)
    {
        const Marked fixture = Marked::parse(marked);
        controller = std::make_unique<EditorController>(fixture.text, clock);
        settings.setSpellCheck(false);
        controller->observeSettings(settings);
        // The hook is shared by the whole program and holds this editor's address, so the
        // destructor must reset it. A newer editor takes the beeps over.
        desktopHooks().beep = [this] { ++beeps; };
        select(fixture.selection);
    }
    ~MarkedEditor()
    {
        controller.reset();
        resetDesktopHooks();
    }

    MarkdownTextView& view() const { return controller->textView(); }
    // The anchor goes to the start and the caret to the end, so a fixture's selection always runs
    // forwards.
    void select(scrivlet::Range range) const
    {
        QTextCursor cursor(view().document());
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }
    QString text() const { return view().toPlainText(); }
    // The text with the caret or selection marked.
    QString marked() const
    {
        QTextCursor cursor = view().textCursor();
        return Marked{text(), {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}}.written();
    }
    void show()
    {
        view().resize(600, 400);
        view().show();
        QCoreApplication::processEvents();
    }
};

}  // namespace agendo::ui
