/*
 * Holds the table of attachment kinds and builds each button's tooltip and open panel filter from
 * it. Lookups go by position, so the table and the enum must keep the same order.
 */
#include "model/attach_kind.h"

namespace agendo::ui {

const QList<AttachKindInfo>& attachKinds()
{
    // Built once, on the first call, and shared by reference from then on. An extension may stand
    // in two rows: txt and text are offered by both markdown and log.
    static const QList<AttachKindInfo> kinds{
        {AttachKind::image, "image", "Attach Image", "photo", "attachImage",
         "images (PNG, JPEG, GIF, WebP, HEIC, SVG, \u2026)",
         {"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "svg", "bmp", "tif", "tiff", "ico"}},
        {AttachKind::zip, "zip", "Attach Zip", "doc.zipper", "attachZip", "archives (zip, tar.gz, 7z, rar, \u2026)",
         {"zip", "gz", "tgz", "tar", "7z", "rar", "bz2", "xz", "zst"}},
        {AttachKind::office, "office", "Attach Office", "doc.richtext", "attachOffice",
         "Word, Excel, PowerPoint, OpenDocument, Pages, Numbers, Keynote and CSV files",
         {"doc", "docx", "dot", "dotx", "rtf", "odt", "pages", "xls", "xlsx", "xlsm", "xlt", "xltx", "csv", "tsv", "ods",
          "numbers", "ppt", "pptx", "pps", "ppsx", "pot", "potx", "odp", "key"}},
        {AttachKind::pdf, "pdf", "Attach PDF", "doc.text.image", "attachPDF", "PDF files", {"pdf"}},
        {AttachKind::markdown, "markdown", "Attach Markdown", "doc.text", "attachMarkdown",
         "Markdown (.md, .markdown, .mdown), HTML (.html, .htm) and plain text (.txt, .text)",
         {"md", "markdown", "mdown", "html", "htm", "txt", "text"}},
        {AttachKind::log, "log", "Attach Log", "doc.plaintext", "attachLog",
         "logs, crash reports, JSON, YAML, XML and other text files",
         {"log", "out", "err", "trace", "crash", "ips", "dmp", "stacktrace", "jsonl", "har", "txt", "text", "json",
          "xml", "yaml", "yml", "toml", "ini", "cfg", "conf"}},
    };
    return kinds;
}

const AttachKindInfo& attachKindInfo(AttachKind kind)
{
    // The enumerator's value is the row number: AttachKind::pdf is 3 and picks the fourth row. A
    // kind added to the enum but not at the same place in the table would give a wrong row or an
    // index past the end.
    return attachKinds()[static_cast<int>(kind)];
}

QString attachHelp(AttachKind kind, const QString& target)
{
    const AttachKindInfo& info = attachKindInfo(kind);
    // One arg() call with three texts fills the markers in a single pass, so a "%1" inside the
    // target's name stays as it is.
    return QStringLiteral("%1: %2. Copied to %3 so the assistant and coding agents can read them.")
        .arg(info.title, info.families, target);
}

QString nameFilter(const QString& title, const QStringList& extensions)
{
    QStringList patterns;
    // Linux file names are case-sensitive: a camera's "IMG_1.JPG" must be offered too.
    for (const QString& extension : extensions) {
        patterns << "*." + extension.toLower();
        // Only the two pure spellings are listed: jpg gives *.jpg and *.JPG, but no *.Jpg. An
        // extension without letters has one spelling and gets one pattern.
        if (extension.toUpper() != extension.toLower()) patterns << "*." + extension.toUpper();
    }
    // Covers a list that names an extension twice or in both cases, as jpg and JPG would give the
    // same two patterns.
    patterns.removeDuplicates();
    return QStringLiteral("%1 (%2)").arg(title, patterns.join(u' '));
}

QString attachNameFilter(AttachKind kind)
{
    const AttachKindInfo& info = attachKindInfo(kind);
    return nameFilter(info.title, info.extensions);
}

QString attachFolder(AttachKind kind)
{
    return kind == AttachKind::image ? QStringLiteral("images") : QStringLiteral("attachments");
}

}  // namespace agendo::ui
