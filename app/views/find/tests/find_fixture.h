// A workspace over the fixture repo, an editor over a text of the test's choosing as the
// selected editor, and the window's find model; beeps are counted.
#pragma once

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "kit/desktop_hooks.h"
#include "views/find/find_bar_model.h"
#include "workspace_fixtures.h"

namespace agendo::ui::test {

class FindFixture {
public:
    explicit FindFixture(const QString& text)
    {
        desktopHooks().beep = [this] { ++beeps; };
        editor = std::make_unique<EditorController>(text, fixture.clock());
        model = std::make_unique<FindBarModel>(*workspace, [this] { return editor.get(); });
    }
    ~FindFixture() { resetDesktopHooks(); }

    void selectText(qsizetype from, qsizetype to)
    {
        QTextCursor cursor(editor->textView().document());
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        editor->textView().setTextCursor(cursor);
    }
    scrivlet::Range selection() const
    {
        QTextCursor cursor = editor->textView().textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    // The bar open on `query`, its matches in place.
    void search(const QString& query)
    {
        model->setShown(true);
        model->setQuery(query);
        model->finishSearch();
    }

    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.open();
    std::unique_ptr<EditorController> editor;
    std::unique_ptr<FindBarModel> model;
    int beeps = 0;
};

}  // namespace agendo::ui::test
