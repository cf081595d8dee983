/*
 * Judges a slash by its offset, the character and the last word before it and the block scan; an
 * offset outside the text gets no popup.
 */
#include "editor/slash_trigger.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <QRegularExpression>
#include <QTextBlock>

namespace agendo::ui {

bool slashOpensPopup(const EditorController& editor, qsizetype slash)
{
    const QTextDocument& document = *editor.textView().document();
    // characterCount() includes the final block separator, which is no place for a slash.
    if (slash < 0 || slash >= document.characterCount() - 1) return false;
    const QTextBlock block = document.findBlock(int(slash));
    const qsizetype column = slash - block.position();
    const QString line = block.text();
    // At a line's start the character before is a line break.
    if (column > 0 && line[column - 1] != u' ' && line[column - 1] != u'\t') return false;
    if (editor.scan().isInCodeOrFrontMatter(block.blockNumber()) || editor.isInInlineCode(slash)) return false;
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    const QStringList words = line.left(column).split(blanks, Qt::SkipEmptyParts);
    return words.isEmpty() || !words.back().contains(u"://");
}

}  // namespace agendo::ui
