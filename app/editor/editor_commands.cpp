// The format commands, the slash commands and the inserted templates.
#include "editor/anchored_panel.h"
#include "editor/editor_controller.h"
#include "editor/link_dialog.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"

#include <scrivlet/headings.h>
#include <scrivlet/image_references.h>
#include <scrivlet/markdown_editing.h>

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace agendo::ui {

namespace {

using scrivlet::Range;
using scrivlet::TextEdit;
namespace Editing = scrivlet::MarkdownEditing;

// textRewrite selects parts of these templates by fixed offsets, so a change to their text needs
// the offsets there changed too.
const QString mermaidTemplate = QStringLiteral(
    "```mermaid\nflowchart LR\n  A[Start] --> B{Decision}\n  B -->|Yes| C[Done]\n  B -->|No| A\n```");
const QString mathTemplate = QStringLiteral("$$\n\n$$");
const QString detailsTemplate =
    QStringLiteral("<details>\n<summary>Summary</summary>\n\nContent\n\n</details>");

struct InlineStyle {
    QString marker;
    QString placeholder;
};

// Gives none for commands that are not inline styles, which lets textRewrite try this and the next
// two lookups in turn.
std::optional<InlineStyle> inlineStyle(FormatCommand command)
{
    switch (command) {
    case FormatCommand::bold: return InlineStyle{QStringLiteral("**"), QStringLiteral("bold text")};
    case FormatCommand::italic: return InlineStyle{QStringLiteral("*"), QStringLiteral("italic text")};
    case FormatCommand::strikethrough: return InlineStyle{QStringLiteral("~~"), QStringLiteral("strikethrough")};
    case FormatCommand::inlineCode: return InlineStyle{QStringLiteral("`"), QStringLiteral("code")};
    default: return std::nullopt;
    }
}

// Level 0 stands for a plain paragraph and is a real result; only an empty optional means that the
// command sets no heading.
std::optional<int> headingLevel(FormatCommand command)
{
    switch (command) {
    case FormatCommand::heading1: return 1;
    case FormatCommand::heading2: return 2;
    case FormatCommand::heading3: return 3;
    case FormatCommand::heading4: return 4;
    case FormatCommand::heading5: return 5;
    case FormatCommand::heading6: return 6;
    case FormatCommand::paragraph: return 0;
    default: return std::nullopt;
    }
}

std::optional<Editing::LineStyle> lineStyle(FormatCommand command)
{
    switch (command) {
    case FormatCommand::bulletList: return Editing::LineStyle::Bullet;
    case FormatCommand::numberedList: return Editing::LineStyle::Numbered;
    case FormatCommand::taskList: return Editing::LineStyle::Task;
    case FormatCommand::blockquote: return Editing::LineStyle::Quote;
    default: return std::nullopt;
    }
}

// Spaces and tabs only: a line break typed into the address stays.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    // Text of nothing but spaces and tabs gives an empty string, for which insertLink puts in its
    // placeholder address.
    return text.mid(start, end - start);
}

QString today()
{
    // The ISO form, year-month-day, does not depend on the user's locale.
    return QDate::currentDate().toString(Qt::ISODate);
}

// What a command that only rewrites the text around the selection makes of it, and the undo
// step's name; none for the other commands, and for a line move with nowhere to go.
struct NamedEdit {
    TextEdit edit;
    QString name;
};

// Works only on its arguments and changes nothing itself; perform applies the result. The three
// lookups cover separate groups of commands, so their order does not matter, and the switch takes
// what is left.
std::optional<NamedEdit> textRewrite(FormatCommand command, const QString& current, Range selection,
                                     const QString& indentUnit)
{
    const QString name = FormatCommands::title(command);
    if (std::optional<InlineStyle> style = inlineStyle(command))
        return NamedEdit{Editing::toggleInline(current, selection, style->marker, style->placeholder), name};
    if (std::optional<int> level = headingLevel(command))
        return NamedEdit{Editing::setHeading(current, selection, *level), name};
    if (std::optional<Editing::LineStyle> style = lineStyle(command))
        return NamedEdit{Editing::toggleLineStyle(current, selection, *style), name};
    switch (command) {
    case FormatCommand::toggleTask:
        return NamedEdit{Editing::toggleTask(current, selection.location), QStringLiteral("Toggle Task")};
    case FormatCommand::codeBlock:
        return NamedEdit{Editing::codeBlock(current, selection, {}), QStringLiteral("Code Block")};
    case FormatCommand::horizontalRule:
        // Passes an empty range at the selection's start, not the selection, so the selected text
        // is not what the rule replaces.
        return NamedEdit{Editing::insertBlock(current, {selection.location, 0}, u"---"), QStringLiteral("Horizontal Rule")};
    case FormatCommand::indent:
    case FormatCommand::outdent:
        return NamedEdit{Editing::shiftLines(current, selection, command == FormatCommand::outdent, indentUnit), name};
    case FormatCommand::moveLineUp:
    case FormatCommand::moveLineDown:
        if (std::optional<TextEdit> edit = Editing::moveLines(current, selection, command == FormatCommand::moveLineUp))
            return NamedEdit{*edit, name};
        return std::nullopt;
    case FormatCommand::mermaid:
        // Selects "flowchart LR": the opening fence line with its line break takes 11 characters,
        // and the diagram's type is 12 long.
        return NamedEdit{Editing::insertBlock(current, selection, mermaidTemplate, Range{11, 12}), QStringLiteral("Mermaid")};
    case FormatCommand::math:
        // Offset 3 is the empty line between the dollar signs, after "$$" and a line break.
        return NamedEdit{Editing::insertBlock(current, selection, mathTemplate, Range{3, 0}), QStringLiteral("Math")};
    case FormatCommand::details:
        // Selects the word "Summary": the first line takes 10 characters and the opening summary
        // tag 9, which makes 19.
        return NamedEdit{Editing::insertBlock(current, selection, detailsTemplate, Range{19, 7}), QStringLiteral("Details")};
    case FormatCommand::toc: {
        QString contents = Editing::tableOfContents(current);
        // Without this comment, a document with no headings would get an empty block.
        if (contents.isEmpty()) contents = QStringLiteral("<!-- No headings yet -->");
        return NamedEdit{Editing::insertBlock(current, selection, contents), QStringLiteral("Table of Contents")};
    }
    case FormatCommand::imageLink: {
        const scrivlet::ImageReference::LinkTemplate linked =
            scrivlet::ImageReference::linkTemplate(QStringView(current).sliced(selection.location, selection.length));
        // The template's selection counts from the start of its own text, so the place where that
        // text goes in is added: an offset of 2 in a template put at 50 selects from 52.
        return NamedEdit{{selection, linked.text, {selection.location + linked.selection.location, linked.selection.length}},
                         QStringLiteral("Image Link")};
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// The entry point for format commands. Read-only text is refused here once, so the branches below
// need not check it for themselves. The cases that only rewrite text share textRewrite, and the
// others go to their own method, a signal or the table helper.
void EditorController::perform(FormatCommand command)
{
    if (textView_->isReadOnly()) {
        beep();
        return;
    }
    // No default: a command added to FormatCommand and performed nowhere stops the build.
    switch (command) {
    case FormatCommand::bold:
    case FormatCommand::italic:
    case FormatCommand::strikethrough:
    case FormatCommand::inlineCode:
    case FormatCommand::heading1:
    case FormatCommand::heading2:
    case FormatCommand::heading3:
    case FormatCommand::heading4:
    case FormatCommand::heading5:
    case FormatCommand::heading6:
    case FormatCommand::paragraph:
    case FormatCommand::bulletList:
    case FormatCommand::numberedList:
    case FormatCommand::taskList:
    case FormatCommand::blockquote:
    case FormatCommand::toggleTask:
    case FormatCommand::codeBlock:
    case FormatCommand::horizontalRule:
    case FormatCommand::indent:
    case FormatCommand::outdent:
    case FormatCommand::moveLineUp:
    case FormatCommand::moveLineDown:
    case FormatCommand::mermaid:
    case FormatCommand::math:
    case FormatCommand::details:
    case FormatCommand::toc:
    case FormatCommand::imageLink:
        // With no rewrite, such as a line move with nowhere to go, nothing is applied and no undo
        // step appears.
        if (std::optional<NamedEdit> rewrite = textRewrite(command, text(), selectionRange(), indentUnit()))
            apply(rewrite->edit, rewrite->name);
        return;
    case FormatCommand::alertNote:
    case FormatCommand::alertTip:
    case FormatCommand::alertImportant:
    case FormatCommand::alertWarning:
    case FormatCommand::alertCaution:
        insertAlert(command);
        return;
    case FormatCommand::link:
        showLinkDialog();
        return;
    case FormatCommand::image:
        // Only asks for a picture; the text is not changed here.
        emit pickImageRequested();
        return;
    case FormatCommand::footnote:
        insertFootnote();
        return;
    case FormatCommand::frontMatter:
        insertFrontMatter();
        return;
    case FormatCommand::date:
        replaceSelection(today());
        return;
    case FormatCommand::time:
        // The pattern fixes a 24-hour clock with two-digit hours, whatever the system's own time
        // format is.
        replaceSelection(QLocale::system().toString(QTime::currentTime(), QStringLiteral("HH:mm")));
        return;
    case FormatCommand::formatTable:
        tables_->performTableOp(TableOp::format);
        return;
    case FormatCommand::convertToTable:
        tables_->convertSelectionToTable();
        return;
    case FormatCommand::table:
        tables_->showGrid();
        return;
    }
}

// Leaves the caret behind the inserted text: replacing {10, 4} with a date of ten characters puts
// it at 20.
void EditorController::replaceSelection(const QString& inserted)
{
    const Range selection = selectionRange();
    apply({selection, inserted, {selection.location + inserted.size(), 0}});
}

// Handles three cases in order: selected text is wrapped in a new alert, an alert header on the
// caret's line gets the new type, and otherwise an alert with sample text is inserted.
void EditorController::insertAlert(FormatCommand command)
{
    const QString type = FormatCommands::alertType(command);
    const QString name = FormatCommands::title(command);
    const QString current = text();
    const Range selection = selectionRange();
    const QString header = QStringLiteral("> [!%1]\n").arg(type);
    if (selection.length > 0) {
        // Each selected line is quoted, empty ones too, because an unquoted blank line would end
        // the quote. With type NOTE, the lines a and b become "> [!NOTE]", "> a" and "> b".
        QStringList lines = current.mid(selection.location, selection.length).split(u'\n');
        for (QString& line : lines) line.prepend(QStringLiteral("> "));
        apply(Editing::insertBlock(current, selection, header + lines.join(u'\n')), name);
        return;
    }
    // The second group holds just the type word, so the rest of the line can stay as it is. Being
    // static, the pattern is compiled once.
    static const QRegularExpression existing(QStringLiteral("^(\\s*>\\s*\\[!)(NOTE|TIP|IMPORTANT|WARNING|CAUTION)(\\])"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only the caret's own line is looked at, so with the caret in an alert's body the header
    // above is not found.
    const Range line = Editing::lineRange(current, {selection.location, 0});
    const QRegularExpressionMatch match = existing.match(current.mid(line.location, line.length));
    if (match.hasMatch()) {
        // The match counts from the start of the line. For "> [!NOTE]" on a line starting at 100,
        // the word is at 104 with length 4.
        const Range word{line.location + match.capturedStart(2), match.capturedLength(2)};
        apply({word, type, {selection.location, 0}}, name);
        return;
    }
    const QString block = header + QStringLiteral("> Text");
    // Selects the final word "Text", four characters long, so that typing replaces it.
    apply(Editing::insertBlock(current, selection, block, Range{block.size() - 4, 4}), name);
}

void EditorController::insertFootnote()
{
    const QString current = text();
    const Editing::Footnote footnote = Editing::footnote(current, selectionRange());
    // The definition goes in first, at the end, so that the reference's range stays valid.
    const qsizetype end = current.size() + footnote.definitionAppend.size() + footnote.reference.replacement.size() -
                          footnote.reference.range.length;
    applyChanges({{{current.size(), 0}, footnote.definitionAppend},
                  {footnote.reference.range, footnote.reference.replacement}},
                 {end, 0}, QStringLiteral("Footnote"));
}

void EditorController::insertFrontMatter()
{
    // A document has a single front matter block, at its top, so a second one is refused.
    if (scan_.frontMatter) {
        beep();
        return;
    }
    const QString block = QStringLiteral("---\ntitle: \ndate: %1\ntags: []\n---\n").arg(today());
    // Offset 11 is right behind "title: ": four characters for the first line with its break, then
    // seven.
    apply({{0, 0}, block, {11, 0}}, QStringLiteral("Front Matter"));
}

void EditorController::insertCodeFence(const QString& language)
{
    // This method does not go through perform, so it has to refuse read-only text itself.
    if (textView_->isReadOnly()) {
        beep();
        return;
    }
    apply(Editing::codeBlock(text(), selectionRange(), language), QStringLiteral("Code Block"));
}

void EditorController::runSlashCommand(const scrivlet::SlashCommand& command)
{
    // The fence is not inserted yet: the language is asked for first, at the caret, and
    // insertCodeFence does the rest.
    if (command.id == u"codeblock") {
        emit languageListRequested(textView_->textCursor().position());
        return;
    }
    // Inserts a table directly, whereas the format command for tables shows the grid.
    if (command.id == u"table") {
        tables_->insertEmptyTable(1, 2);
        return;
    }
    // An id with no matching format command does nothing.
    if (std::optional<FormatCommand> mapped = FormatCommands::fromSlash(command.id)) perform(*mapped);
}

void EditorController::showLinkDialog()
{
    // Closed before the read-only check, so an open panel goes away even when no dialog follows.
    if (AnchoredPanel* panel = AnchoredPanel::current()) panel->close();
    if (textView_->isReadOnly()) {
        beep();
        return;
    }
    const Range selection = selectionRange();
    const QString proposedText = text().mid(selection.location, selection.length);
    const QString proposedUrl = LinkDialog::proposedUrl(QGuiApplication::clipboard()->text());
    auto* dialog = new LinkDialog(proposedText, proposedUrl, textView_->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The selection is tracked from this moment, before the dialog opens, so that edits made
    // meanwhile can move it. The dialog pointer is valid inside the slot because the dialog itself
    // sends the signal, and with this object as context the connection ends if the controller is
    // destroyed.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, at = track(selection)] {
                insertLink(at, dialog->textField()->text(), dialog->urlField()->text());
            });
    linkDialog_ = dialog;
    // open returns at once, so the link is inserted later, from the accepted signal, and not at
    // all if the dialog is cancelled.
    dialog->open();
}

void EditorController::insertLink(const TrackedRange& at, const QString& linkText, const QString& url)
{
    // The dialog blocks typing in the window, but not a reload from disk, nor edits made for the
    // user meanwhile: those moved the range along; after a reload it means nothing any more.
    const std::optional<Range> range = trackedRange(at);
    if (!range) {
        beep();
        status_->show(QStringLiteral("The text was reloaded while the link dialog was open; the link was not inserted."),
                      10);
        return;
    }
    const QString address = trimmedOfSpacesAndTabs(url);
    // An empty link text falls back to the typed address, and to a placeholder if that is empty
    // too.
    const QString label = !linkText.isEmpty() ? linkText : !url.isEmpty() ? url : QStringLiteral("link text");
    // Both values are filled in by one arg call; with two chained calls, a "%2" inside the label
    // would be replaced by the address.
    const QString markdown = QStringLiteral("[%1](%2)").arg(label, address.isEmpty() ? QStringLiteral("url") : address);
    // With no address the placeholder "url" is selected for typing over: it follows the bracket,
    // the label and "](", so a label of 9 characters puts it at offset 12. Otherwise the caret
    // goes behind the closing parenthesis.
    const Range selected = address.isEmpty() ? Range{range->location + label.size() + 3, 3}
                                             : Range{range->location + markdown.size(), 0};
    apply({*range, markdown, selected}, QStringLiteral("Link"));
    textView_->setFocus();
}

}  // namespace agendo::ui
