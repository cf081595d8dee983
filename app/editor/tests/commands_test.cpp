/*
 * Runs formatting commands, slash commands and the link dialog on short marked texts, and checks
 * the text, the caret or selection and the undo step they leave. In the strings ‸ is the caret and
 * «» encloses the selection; MarkedEditor starts from such a string and reports its state in the
 * same form. The command and link cases each get an editor of their own, so no text or undo
 * history carries over. The clipboard is shared by the whole process, so a test whose result hangs
 * on it fills it first.
 */
#include "editor/format_command.h"
#include "editor/link_dialog.h"
#include "marked_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

QString marked(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(FormatCommand, CatalogueRoundTripsAndMapsSlashIdentifiers)
{
    // Adding or removing a command means changing this count.
    ASSERT_EQ(FormatCommands::all().size(), 41u);
    for (FormatCommand command : FormatCommands::all()) {
        EXPECT_EQ(FormatCommands::fromRawValue(FormatCommands::rawValue(command)), command);
        // A command without a slash identifier gives an empty string and is left out of the round
        // trip.
        const QString slash = FormatCommands::slash(command);
        if (!slash.isEmpty()) {
            EXPECT_EQ(FormatCommands::fromSlash(slash), command);
        }
        // No Super key on Linux.
        const QKeySequence key = FormatCommands::shortcut(command);
        if (!key.isEmpty()) {
            EXPECT_FALSE(key[0].keyboardModifiers() & Qt::MetaModifier);
        }
    }
    // The table has a slash command but no format command behind it; the slash test below runs it
    // by its own path.
    EXPECT_FALSE(FormatCommands::fromSlash(u"table"));
    // "Bold" is the command's undo name, not its raw value, and must not be taken for one.
    EXPECT_FALSE(FormatCommands::fromRawValue(u"Bold"));
    EXPECT_EQ(FormatCommands::title(FormatCommand::alertCaution), QStringLiteral("Caution Alert"));
    EXPECT_EQ(FormatCommands::shortcut(FormatCommand::moveLineUp), QKeySequence(QStringLiteral("Alt+Up")));
}

// The texts before and after are marked strings; %DATE% in the latter stands for today's date. An
// empty undo name means the step is expected to have none.
struct CommandCase {
    FormatCommand command;
    const char* before;
    const char* after;
    const char* undoName;
};

TEST(FormatCommand, EachCommandIsOneNamedUndoStep)
{
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // Without a selection a wrapping command inserts a placeholder and selects it, so "x ‸"
    // becomes "x `«code»`"; with one, it wraps the selected word and keeps it selected. The rule
    // after "ab" needs its blank line, as "---" right under text makes that text a heading in
    // Markdown. In the table of contents each deeper heading level is indented by two spaces, and
    // a text without headings gets a comment in its place.
    const CommandCase cases[] = {
        {FormatCommand::bold, "a ‸b", "a **«bold text»**b", "Bold"},
        {FormatCommand::italic, "«word»", "*«word»*", "Italic"},
        {FormatCommand::inlineCode, "x ‸", "x `«code»`", "Inline Code"},
        {FormatCommand::heading2, "ti‸tle", "## ti‸tle", "Heading 2"},
        {FormatCommand::bulletList, "a‸", "- a‸", "Bullet List"},
        {FormatCommand::toggleTask, "- [ ] a‸", "- [x] a‸", "Toggle Task"},
        {FormatCommand::horizontalRule, "ab‸", "ab\n\n---‸\n", "Horizontal Rule"},
        {FormatCommand::indent, "- a‸", "    - a‸", "Indent"},
        {FormatCommand::outdent, "    - a‸", "- a‸", "Outdent"},
        {FormatCommand::moveLineDown, "a‸\nb", "b\na‸", "Move Line Down"},
        {FormatCommand::mermaid, "‸",
         "```mermaid\n«flowchart LR»\n  A[Start] --> B{Decision}\n  B -->|Yes| C[Done]\n  B -->|No| A\n```\n", "Mermaid"},
        {FormatCommand::math, "‸", "$$\n‸\n$$\n", "Math"},
        {FormatCommand::details, "‸", "<details>\n<summary>«Summary»</summary>\n\nContent\n\n</details>\n", "Details"},
        {FormatCommand::toc, "# A\n## B\n‸", "# A\n## B\n\n- [A](#a)\n  - [B](#b)‸\n", "Table of Contents"},
        {FormatCommand::toc, "x‸", "x\n\n<!-- No headings yet -->‸\n", "Table of Contents"},
        {FormatCommand::alertNote, "«a\nb\nc»", "> [!NOTE]\n> a\n> b\n> c‸\n", "Note Alert"},
        // On an alert's first line the type changes in place; elsewhere a new alert comes.
        {FormatCommand::alertTip, "> [‸!NOTE]\n> body", "> [‸!TIP]\n> body", "Tip Alert"},
        {FormatCommand::alertWarning, "> [!NOTE]\n> body‸",
         "> [!NOTE]\n> body\n\n> [!WARNING]\n> «Text»\n", "Warning Alert"},
        {FormatCommand::imageLink, "«cat»", "![cat](«https://»)", "Image Link"},
        {FormatCommand::frontMatter, "body‸", "---\ntitle: ‸\ndate: %DATE%\ntags: []\n---\nbody", "Front Matter"},
        {FormatCommand::date, "on ‸", "on %DATE%‸", ""},
    };
    for (const CommandCase& c : cases) {
        const QString before = marked(c.before);
        MarkedEditor editor(before);
        editor.controller->perform(c.command);
        EXPECT_EQ(editor.marked(), marked(c.after).replace(QStringLiteral("%DATE%"), date))
            << FormatCommands::rawValue(c.command).toStdString();
        // The name is read before the undo, which takes the step off the stack.
        EXPECT_EQ(editor.controller->undoActionName(), QString::fromUtf8(c.undoName));
        editor.view().undo();
        // A single undo must bring back the whole text; a command that edited in two steps would
        // fail here. Only the text is compared, not the caret.
        EXPECT_EQ(editor.text(), Marked::parse(before).text) << FormatCommands::rawValue(c.command).toStdString();
    }
}

TEST(FormatCommand, TimeIsHoursAndMinutes)
{
    MarkedEditor editor(QStringLiteral("‸"));
    editor.controller->perform(FormatCommand::time);
    // The clock moves on, so only the shape of the result is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(editor.text()).hasMatch()) << editor.text().toStdString();
}

TEST(FormatCommand, FootnoteIsUndoneAtOnce)
{
    MarkedEditor editor(QStringLiteral("See‸ more\n\n[^1]: old"));
    editor.controller->perform(FormatCommand::footnote);
    // The label 1 is taken, so the new note is 2. The reference goes in at the caret and the
    // definition at the end of the text, where the caret moves to.
    EXPECT_EQ(editor.marked(), QStringLiteral("See[^2] more\n\n[^1]: old\n\n[^2]: ‸"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Footnote"));
    editor.view().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("See more\n\n[^1]: old"));
    // Nothing may be left to undo: both insertions have to be one step, though they lie apart.
    EXPECT_FALSE(editor.view().document()->isUndoAvailable());
}

TEST(FormatCommand, FrontMatterOnlyOnceAndReadOnlyBeeps)
{
    MarkedEditor editor(QStringLiteral("---\ntitle: x\n---\nbody‸"));
    editor.controller->perform(FormatCommand::frontMatter);
    // The beep is how a refused command shows itself. The counter runs on through the test, so the
    // refusal in the read-only view below makes it 2.
    EXPECT_EQ(editor.beeps, 1);
    EXPECT_EQ(editor.text(), QStringLiteral("---\ntitle: x\n---\nbody"));

    editor.view().setReadOnly(true);
    editor.controller->perform(FormatCommand::bold);
    EXPECT_EQ(editor.beeps, 2);
    EXPECT_EQ(editor.text(), QStringLiteral("---\ntitle: x\n---\nbody"));
}

TEST(SlashCommands, TableCodeFenceAndMappedCommands)
{
    const auto command = [](const char* name) {
        for (const scrivlet::SlashCommand& c : scrivlet::SlashCommandCatalog::all())
            if (c.id == QLatin1String(name)) return c;
        // An unknown identifier throws, which fails the test by name instead of running some other
        // command.
        throw std::runtime_error(name);
    };
    MarkedEditor table(QStringLiteral("‸"));
    table.controller->runSlashCommand(command("table"));
    EXPECT_EQ(table.marked(), QStringLiteral("| «Column 1» | Column 2 |\n| -------- | -------- |\n|          |          |\n"));
    EXPECT_EQ(table.controller->undoActionName(), QStringLiteral("Insert Table"));

    // "codeblock" asks for a language first; the fence comes with it.
    MarkedEditor fence(QStringLiteral("x\n‸"));
    // The spy has to be in place before the command runs, or it would miss the signal.
    QSignalSpy languages(fence.controller.get(), &EditorController::languageListRequested);
    fence.controller->runSlashCommand(command("codeblock"));
    ASSERT_EQ(languages.size(), 1);
    // The request carries the caret's position: "x" and the line break put it at 2.
    EXPECT_EQ(languages[0][0].value<qsizetype>(), 2);
    // Asking for the language leaves the text alone; the typed fence comes only with
    // insertCodeFence below.
    EXPECT_EQ(fence.text(), QStringLiteral("x\n"));
    fence.controller->insertCodeFence(QStringLiteral("python"));
    EXPECT_EQ(fence.marked(), QStringLiteral("x\n```python\n‸\n```\n"));
    EXPECT_EQ(fence.controller->undoActionName(), QStringLiteral("Code Block"));

    MarkedEditor heading(QStringLiteral("title‸"));
    heading.controller->runSlashCommand(command("h1"));
    EXPECT_EQ(heading.text(), QStringLiteral("# title"));
}

TEST(LinkDialog, ProposesOnlyAddressesFromTheClipboard)
{
    // Blanks around an address are trimmed. An empty proposal is expected for a scheme that is not
    // offered, an address inside other text and a scheme with nothing after it.
    const std::pair<const char*, const char*> cases[] = {
        {"  https://example.com/a \n", "https://example.com/a"}, {"mailto:a@b.c", "mailto:a@b.c"},
        {"#section", "#section"}, {"../notes.md", "../notes.md"}, {"ftp://host/x", ""},
        {"see https://x.y", ""}, {"https://", ""},
    };
    for (const auto& [clipboard, proposed] : cases)
        EXPECT_EQ(LinkDialog::proposedUrl(QString::fromUtf8(clipboard)), QString::fromUtf8(proposed)) << clipboard;
}

// A null typedUrl, like a null typedText, leaves the field as the dialog filled it, whereas an
// empty string clears it.
struct LinkDialogCase {
    const char* before;
    const char* clipboard;
    const char* typedText;  // nullptr: as proposed
    const char* typedUrl;
    const char* after;
};

TEST(LinkDialog, InsertsTheLinkOverTheSelectionItWasOpenedOn)
{
    // Without an address "url" goes in as a selected placeholder, and without either entry "link
    // text" stands in as well. In the last case the address doubles as the link text: the text
    // keeps the typed blanks, the address is trimmed.
    const LinkDialogCase cases[] = {
        {"a «word» b", "https://example.com", nullptr, nullptr, "a [word](https://example.com)‸ b"},
        {"a «word» b", "not an address", nullptr, "", "a [word](«url») b"},
        {"‸", "", "", "", "[link text](«url»)"},
        {"‸", "", "", " \thttps://x.y\t", "[ \thttps://x.y\t](https://x.y)‸"},
    };
    for (const LinkDialogCase& c : cases) {
        MarkedEditor editor(marked(c.before));
        editor.show();
        // Filled before the dialog opens, so that the dialog can propose the address from it.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        editor.controller->perform(FormatCommand::link);
        LinkDialog* dialog = editor.controller->linkDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // The focus starts in the first field that needs typing: the text when nothing was
        // selected, else the address.
        EXPECT_EQ(dialog->focusWidget(), dialog->textField()->text().isEmpty() ? dialog->textField() : dialog->urlField());
        if (c.typedText) dialog->textField()->setText(QString::fromUtf8(c.typedText));
        if (c.typedUrl) dialog->urlField()->setText(QString::fromUtf8(c.typedUrl));
        dialog->accept();
        EXPECT_EQ(editor.marked(), marked(c.after));
        EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Link"));
    }
}

TEST(LinkDialog, FollowsEditsMadeWhileOpenAndDropsItsLinkAfterAReload)
{
    MarkedEditor edited(QStringLiteral("a «word» b"));
    edited.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("https://x.y"));
    edited.controller->perform(FormatCommand::link);
    // Four characters go in at the start while the dialog is open, so the word it was opened on
    // moves from 2 to 6; the link must follow it there.
    edited.controller->apply({{0, 0}, QStringLiteral("new "), {0, 0}}, QStringLiteral("Set Status"));
    edited.controller->linkDialog()->accept();
    EXPECT_EQ(edited.text(), QStringLiteral("new a [word](https://x.y) b"));

    MarkedEditor reloaded(QStringLiteral("a «word» b"));
    reloaded.show();
    reloaded.controller->perform(FormatCommand::link);
    const quint64 revision = reloaded.controller->textRevision();
    // The new text still has "word" at position 2, so the link is dropped because the text was
    // replaced, not because the word is gone.
    reloaded.controller->replaceAllText(QStringLiteral("a word b, changed on disk"), false);
    EXPECT_GT(reloaded.controller->textRevision(), revision);
    reloaded.controller->linkDialog()->accept();
    EXPECT_EQ(reloaded.text(), QStringLiteral("a word b, changed on disk"));
    // The dropped link is reported by a beep and a status message, not lost in silence.
    EXPECT_EQ(reloaded.beeps, 1);
    EXPECT_FALSE(reloaded.controller->status().message().isEmpty());
}

}  // namespace
}  // namespace agendo::ui
