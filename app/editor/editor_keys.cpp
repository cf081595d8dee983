// What Return, Tab, Shift-Tab, Escape and the paired characters mean in Markdown, and the links
// and images under a position.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"
#include "kit/desktop_hooks.h"
#include "model/document_text.h"

#include <scrivlet/image_references.h>
#include <scrivlet/markdown_editing.h>

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::Range;
namespace Editing = scrivlet::MarkdownEditing;

QChar closingPartner(QChar opening)
{
    switch (opening.unicode()) {
    case u'`': return u'`';
    case u'*': return u'*';
    case u'_': return u'_';
    case u'(': return u')';
    case u'[': return u']';
    case u'"': return u'"';
    default: return {};
    }
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The lines list continuation reads: the caret's, and after an ordered item those that may be
// its siblings or lie between them, which it renumbers. Every such line starts with a digit or
// with white space, and an empty line ends the list: the rest of the text is never needed.
QString listAround(const QTextBlock& caretBlock)
{
    QString lines = caretBlock.text();
    const auto marker = std::find_if_not(lines.cbegin(), lines.cend(), [](QChar c) { return c.isSpace(); });
    if (marker == lines.cend() || !isAsciiDigit(*marker)) return lines;
    for (QTextBlock block = caretBlock.next(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (line.isEmpty() || !(isAsciiDigit(line.front()) || line.front().isSpace())) break;
        lines.append(u'\n').append(line);
    }
    return lines;
}

// Whether Tab indents: the selection covers more than one line, or its line is a list item. Only
// the selection's own blocks are read, so Tab costs the same in any size of document.
bool selectsListOrLines(const QTextDocument& document, Range selection)
{
    const QTextBlock block = document.findBlock(int(selection.location));
    const QTextBlock last = selection.length > 0 ? document.findBlock(int(selection.end() - 1)) : block;
    if (block != last) return true;
    const QString line = block.text();
    const Range lines = Editing::lineRange(line, {selection.location - block.position(), selection.length});
    return Editing::isListLine(QStringView(line).sliced(lines.location, lines.length));
}

}  // namespace

bool EditorController::insertNewline()
{
    const Range selection = selectionRange();
    if (textView_->isReadOnly() || selection.length > 0 || scan_.lineStarts.empty()) return false;
    if (tables_->tableEnter()) return true;
    if (scan_.isInCodeOrFrontMatter(scan_.line(selection.location))) return false;
    const QTextBlock block = textView_->document()->findBlock(int(selection.location));
    const qsizetype start = block.position();
    std::optional<scrivlet::TextEdit> edit = Editing::listContinuation(listAround(block), selection.location - start);
    if (!edit) return false;
    edit->range.location += start;
    edit->selection.location += start;
    apply(*edit, QStringLiteral("Typing"));
    return true;
}

bool EditorController::insertTab()
{
    if (textView_->isReadOnly()) return false;
    if (tables_->moveTableCell(true) || tables_->expandTableShortcut()) return true;
    const Range selection = selectionRange();
    if (selectsListOrLines(*textView_->document(), selection)) {
        perform(FormatCommand::indent);
        return true;
    }
    const QString unit = indentUnit();
    QTextCursor cursor = textView_->textCursor();
    cursor.insertText(unit);
    textView_->setTextCursor(cursor);
    return true;
}

void EditorController::insertBacktab()
{
    if (textView_->isReadOnly() || tables_->moveTableCell(false)) return;
    perform(FormatCommand::outdent);
}

bool EditorController::autoPair(const QString& typed)
{
    const Range selection = selectionRange();
    if (textView_->isReadOnly() || !autoPairs() || selection.length == 0 || typed.size() != 1) return false;
    const QChar closing = closingPartner(typed[0]);
    if (closing.isNull()) return false;
    const QString selected = savedFormOfSelection(textView_->textCursor());
    apply({selection, typed + selected + closing, {selection.location + 1, selection.length}}, QStringLiteral("Typing"));
    return true;
}

bool EditorController::cancelOperation()
{
    return closeFindBar && closeFindBar();
}

std::optional<scrivlet::LinkFinder::Link> EditorController::link(qsizetype index) const
{
    if (index < 0 || index > textLength()) return std::nullopt;
    const QTextBlock block = textView_->document()->findBlock(int(index));
    if (!block.isValid()) return std::nullopt;
    const QString line = block.text();
    // The index before, within the line, too: a click just after a link's last character, or
    // past a link that ends its line, lands there.
    for (qsizetype inLine : {index - block.position(), index - block.position() - 1}) {
        if (inLine < 0) break;
        if (std::optional<scrivlet::LinkFinder::Link> found = scrivlet::LinkFinder::link(line, inLine)) {
            found->range.location += block.position();
            return found;
        }
    }
    return std::nullopt;
}

bool EditorController::openLink(qsizetype index)
{
    std::optional<scrivlet::LinkFinder::Link> found = link(index);
    if (!found) return false;
    // Web and mail links go on with their scheme ("www." gets one): the window opens them.
    if (std::optional<QUrl> url = scrivlet::LinkFinder::externalURL(found->target)) {
        emit openLinkRequested(url->toString());
        return true;
    }
    if (found->isImage) {
        const std::optional<ImageRef> image = imageReference(found->range.location);
        if (image && image->file && QFileInfo::exists(*image->file)) {
            // Never a program: a cloned repo's link must not start one.
            if (!desktopHooks().openWithDefaultApplication(*image->file)) beep();
            return true;
        }
    }
    emit openLinkRequested(found->target);
    return true;
}

std::optional<EditorController::ImageRef> EditorController::imageReference(qsizetype index) const
{
    const qsizetype length = textLength();
    if (index < 0 || index > length || scan_.lineStarts.empty()) return std::nullopt;
    const qsizetype line = scan_.line(std::min(index, std::max<qsizetype>(length - 1, 0)));
    if (scan_.isInCodeOrFrontMatter(line)) return std::nullopt;
    const QString lineText = this->lineText(line);
    const qsizetype start = scan_.lineStarts[line];
    for (const scrivlet::ImageReferenceScanner::Match& match : scrivlet::ImageReferenceScanner::matches(lineText)) {
        if (index < start + match.range.location || index >= start + match.range.end()) continue;
        ImageRef ref{{start + match.range.location, match.range.length}, match.path, match.alt, std::nullopt, false};
        ref.pathRange = {start + match.destinationRange.location, match.destinationRange.length};
        ref.raw = lineText.mid(match.destinationRange.location, match.destinationRange.length);
        ref.isTag = match.isHTML;
        ref.isRemote = ref.path.startsWith(u"http://") || ref.path.startsWith(u"https://");
        if (ref.isRemote || !resolveLink) return ref;
        // Absolute paths too stay inside the repo.
        const QUrl url(ref.path);
        ref.file = resolveLink(ref.path.startsWith(u"file://") ? url.toLocalFile() : ref.path);
        return ref;
    }
    return std::nullopt;
}

}  // namespace agendo::ui
