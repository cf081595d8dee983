/*
 * Copies picked files into the repo and writes Markdown links to them into a document.
 * attachFromStrip gathers the files and notes whether the editor had the focus; attachPicked sorts
 * out refused files, has the rest copied, then puts the links at the caret or hands them to
 * appendLinks, and saves. appendLinks and frontMatterEnd work on text alone, by offsets into it.
 */
#include "model/strip_attachments.h"

#include "agendo_core_wrappers.h"
#include "bridge/agendo_error.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/workspace.h"

#include <QFileInfo>
#include <QPointer>

namespace agendo::ui {
namespace {

QStringView trimmedEnd(QStringView text)
{
    // Strips line feeds and spaces alone; a tab or another character ends the trimming.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u' ')) --end;
    return text.first(end);
}

// One copy of a long text: chained `+` would copy it once per piece.
QString joined(std::initializer_list<QStringView> pieces)
{
    qsizetype size = 0;
    for (QStringView piece : pieces) size += piece.size();
    QString out;
    out.reserve(size);
    for (QStringView piece : pieces) out.append(piece);
    return out;
}

bool isBlank(QStringView line)
{
    for (QChar c : line) {
        if (c != u' ' && c != u'\t') return false;
    }
    return true;
}

QStringView withoutSpacesAndTabs(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t')) ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t')) --end;
    return line.sliced(start, end - start);
}

bool isTopHeading(QStringView line)
{
    // The space after the marks matters: "### Notes" is no top heading and stays within its
    // section.
    return line.startsWith(u"# ") || line.startsWith(u"## ");
}

AttachLink linkFor(const AddedAttachment& added)
{
    const bool image = added.info.kind == AttachmentKind::image;
    // The link text is the last path component: "files/a.png" gives "a.png", with "![" in front
    // for an image and "[" for another file.
    const QString name = added.link.section(u'/', -1);
    return {image, QStringLiteral("%1%2](%3)").arg(image ? "![" : "[", name, markdownLinkTarget(added.link))};
}

bool insertsAtCaret(const Document& target, const CaretProbe& probe)
{
    if (!probe) return false;
    const std::optional<EditorCaret> caret = probe(target);
    // The range check also protects the caller, which reads the character before this position.
    if (!caret || caret->selectionStart < 0 || caret->selectionStart > target.text().size()) return false;
    const std::optional<qsizetype> end = frontMatterEnd(target.text());
    // A caret inside the front matter is turned down, as links there would end up among its
    // fields; one exactly at its end is accepted.
    return !end || caret->selectionStart >= *end;
}

}  // namespace

QString attachTarget(const Workspace& workspace, const Document& document, AttachKind kind)
{
    const QString folder = attachFolder(kind);
    if (workspace.isSpec(document.path())) return QStringLiteral("spec-assets/%1/").arg(folder);
    // A document without an id is named by its display name.
    const QString owner = document.info().id.value_or(document.displayName());
    return QStringLiteral("%1/ in %2").arg(folder, owner);
}

std::optional<QString> attachRefusal(const QString& path)
{
    const QFileInfo info(path);
    // What can't be read passes: the copy reports its own failure.
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) {
        return QStringLiteral("\u201C%1\u201D is a folder. Zip it first, then use Attach Zip.").arg(info.fileName());
    }
    // A file of exactly the limit still passes.
    if (info.size() > attachSizeLimit) {
        return QStringLiteral("%1 is %2 MB; files over 50 MB aren't attached. Keep large files outside the repo and "
                              "link to them.")
            .arg(info.fileName())
            .arg(info.size() / (1024 * 1024));
    }
    return std::nullopt;
}

std::optional<qsizetype> frontMatterEnd(const QString& text)
{
    // Gives the offset just after the closing "---" line, or nothing when the text has no opening
    // line or no closing one. In "---\nid: 1\n---\nBody" the closing marker is found at 9, `after`
    // is 13, and the result is 14, where Body starts.
    if (!text.startsWith(u"---\n") && !text.startsWith(u"---\r\n")) return std::nullopt;
    // Starts at the opening line's own line end, so that an empty block, "---\n---\n", is closed
    // at once.
    qsizetype from = 3;
    while (true) {
        const qsizetype found = text.indexOf(u"\n---", from);
        if (found < 0) return std::nullopt;
        const qsizetype after = found + 4;
        if (after == text.size()) return after;
        // Steps over "\r\n"; the bound covers a text that stops at the "\r".
        if (text[after] == u'\r') return std::min(after + 2, text.size());
        if (text[after] == u'\n') return after + 1;
        // The line goes on after its three dashes, as in "----", so it closes nothing and the
        // search continues.
        from = after;
    }
}

// Images go to the end of the text as paragraphs of their own, other files as bullets into the "##
// Attachments" section, which is created when missing. With no links the text comes back
// unchanged.
QString appendLinks(const QList<AttachLink>& links, const QString& text)
{
    QStringList images;
    QStringList bullets;
    for (const AttachLink& link : links) {
        if (link.image) images.append(link.md);
        else bullets.append(QStringLiteral("- ") + link.md);
    }
    QString result = text;
    if (!images.isEmpty()) result = joined({trimmedEnd(text), u"\n\n", images.join(QStringLiteral("\n\n")), u"\n"});
    if (bullets.isEmpty()) return result;

    // Lines as offsets: a megabyte of text is read once, and copied once.
    struct Line {
        qsizetype start;
        qsizetype end;  // the line feed, or the end of the text
    };
    // The offsets refer to `result` as it stands with the images added, so it must not change from
    // here on.
    const auto lineAt = [&result](qsizetype start) {
        const qsizetype feed = result.indexOf(u'\n', start);
        return Line{start, feed < 0 ? result.size() : feed};
    };
    const auto view = [&result](const Line& line) { return QStringView(result).sliced(line.start, line.end - line.start); };

    std::optional<Line> heading;
    for (Line line = lineAt(0);; line = lineAt(line.end + 1)) {
        if (withoutSpacesAndTabs(view(line)).compare(u"## attachments", Qt::CaseInsensitive) == 0) {
            heading = line;
            break;
        }
        if (line.end == result.size()) break;
    }
    // The heading may be indented and in any letter case, but must fill its line; failing that, a
    // new section closes the text.
    if (!heading) return joined({trimmedEnd(result), u"\n\n## Attachments\n\n", bullets.join(u'\n'), u"\n"});

    // The lines below the heading, up to the next "# " or "## " line or the end of the text.
    QList<Line> section;
    std::optional<qsizetype> nextHeading;
    if (heading->end < result.size()) {
        for (Line line = lineAt(heading->end + 1);; line = lineAt(line.end + 1)) {
            if (isTopHeading(view(line))) {
                nextHeading = line.start;
                break;
            }
            section.append(line);
            if (line.end == result.size()) break;
        }
    }
    // Becomes the index just after the last line with content, so new bullets join the existing
    // list ahead of trailing blank lines.
    qsizetype at = section.size();
    while (at > 0 && isBlank(view(section[at - 1]))) --at;
    QStringList block = bullets;
    // An empty first entry becomes a blank line between the heading and its first bullet.
    if (at == 0) block.prepend(QString());
    // Likewise, an empty last entry sets the bullets apart from the heading that follows.
    if (nextHeading) block.append(QString());
    const QString inserted = block.join(u'\n');

    const QStringView all(result);
    if (at < section.size() || nextHeading) {
        // With "## Attachments\n\n- a\n" the section is "", "- a", "", so `at` is 2 and the offset
        // is the end of the text; adding "- b" gives "## Attachments\n\n- a\n- b\n".
        const qsizetype offset = at < section.size() ? section[at].start : *nextHeading;
        const QStringView rest = all.sliced(offset);
        return joined({all.first(offset), inserted, u"\n", rest, rest.isEmpty() || rest.endsWith(u'\n') ? u"" : u"\n"});
    }
    // Reached when the last line has content and no line feed, or is the heading itself, so a line
    // feed has to come first.
    return joined({all, u"\n", inserted, u"\n"});
}

void attachFromStrip(Workspace& workspace, AttachKind kind, Document& document, const CaretProbe& caret)
{
    if (document.isPendingNewFile() || document.inReview()) return;
    bool atCaret = false;
    // Asked before the dialog opens, because the dialog takes the focus from the editor.
    if (caret) {
        const std::optional<EditorCaret> now = caret(document);
        atCaret = now && now->focused;
    }
    // When set, its paths, one per line, are attached and no dialog appears.
    const QString picked = qEnvironmentVariable("AGENDO_SCOUTRY_UITEST_PICK");
    if (!picked.isEmpty()) {
        attachPicked(workspace, picked.split(u'\n', Qt::SkipEmptyParts), kind, document, atCaret, caret);
        return;
    }
    OpenFilesPrompt prompt;
    prompt.message = QStringLiteral("Copied to %1 so the assistant and coding agents can read them.")
                         .arg(attachTarget(workspace, document, kind));
    prompt.acceptLabel = QStringLiteral("Attach");
    prompt.nameFilters = {attachNameFilter(kind)};
    // The tab may be closed, or the window with it, while the panel is open.
    QPointer<Workspace> stillWorkspace(&workspace);
    QPointer<Document> stillDocument(&document);
    const QStringList files = workspace.dialogs().runOpenFiles(prompt);
    if (files.isEmpty() || !stillWorkspace || !stillDocument) return;
    attachPicked(workspace, files, kind, document, atCaret, caret);
}

void attachPicked(Workspace& workspace, const QStringList& files, AttachKind kind, Document& document, bool atCaret,
                  const CaretProbe& caret)
{
    QStringList refusals;
    QStringList accepted;
    for (const QString& file : files) {
        if (std::optional<QString> refusal = attachRefusal(file)) refusals.append(*refusal);
        else accepted.append(file);
    }
    // Refused files share one message and don't hold up the others.
    if (!refusals.isEmpty()) workspace.report(AgendoError(AgendoError::Kind::Invalid, refusals.join(u' ')));
    if (accepted.isEmpty()) return;

    QPointer<Document> given(&document);
    const QList<AddedAttachment> added = addAttachments(workspace, accepted, document, false, false);
    if (added.isEmpty()) return;
    Document* target = workspace.documentFor(document.path());
    if (!target && given) target = given.data();
    if (!target) return;

    QList<AttachLink> links;
    QStringList lines;
    for (const AddedAttachment& attachment : added) {
        links.append(linkFor(attachment));
        lines.append(links.last().md);
    }
    if (atCaret && insertsAtCaret(*target, caret)) {
        // The position is read now, not before the dialog; just the focus is remembered from then.
        const qsizetype start = caret(*target)->selectionStart;
        // In the middle of a line the links first need a line feed: at the end of "Hello" the
        // inserted text starts with one, at offset 0 it doesn't.
        const bool lineStart = start == 0 || target->text()[start - 1] == u'\n';
        target->insertAtCaret((lineStart ? QString() : QStringLiteral("\n")) + lines.join(u'\n') + u'\n');
    } else {
        target->applyEdit(appendLinks(links, target->text()), QStringLiteral("Insert Links"));
    }
    target->save();

    // Counts the attachments really added, which can be fewer than the files picked; the noun
    // follows the kind asked for, as in "Attached 2 images".
    const qsizetype count = added.size();
    const bool image = kind == AttachKind::image;
    emit workspace.flash(QStringLiteral("Attached %1 %2%3 to %4/.")
                             .arg(count)
                             .arg(image ? "image" : "file")
                             .arg(count == 1 ? "" : "s")
                             .arg(attachFolder(kind)));
}

}  // namespace agendo::ui
