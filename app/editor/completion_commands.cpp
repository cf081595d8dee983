// What the completion list runs once an item is chosen.
#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <scrivlet/markdown_editing.h>

namespace agendo::ui {

void EditorController::runSlashCommand(const scrivlet::SlashCommand& command, const QString&)
{
    // The fence waits for its language, chosen in the same list.
    if (command.id == u"codeblock") completion_->openLanguages(textView_->textCursor().selectionStart());
}

void EditorController::insertCodeFence(const QString& language)
{
    QTextCursor cursor = textView_->textCursor();
    scrivlet::Range selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    apply(scrivlet::MarkdownEditing::codeBlock(textView_->toPlainText(), selection, language), u"Code Block"_qs);
}

}  // namespace agendo::ui
