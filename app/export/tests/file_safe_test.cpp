/*
 * Checks how a title becomes a file name: first the cleaning and cutting alone, then the whole
 * name that `PdfExporter` proposes from a document's text and path.
 */
#include "export/file_safe.h"
#include "export/pdf_exporter.h"

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

TEST(FileSafe, ReplacesForbiddenCharactersTrimsAndCuts)
{
    // Each forbidden or control character becomes one dash, and a title with nothing left after
    // trimming becomes "Item". The cut is at 120 characters, not 16-bit units: 119 x's and one
    // emoji are 120 characters in 121 units, and stay whole.
    const struct {
        QString title;
        QString safe;
    } cases[] = {
        {QStringLiteral("Plain title"), QStringLiteral("Plain title")},
        {QStringLiteral("a/b\\c:d?e%f*g|h\"i<j>k"), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k")},
        {QStringLiteral("tab\there\nline\x7f"), QStringLiteral("tab-here-line-")},
        {QStringLiteral("  padded \u00a0"), QStringLiteral("padded")},
        {QStringLiteral("   "), QStringLiteral("Item")},
        {QString(), QStringLiteral("Item")},
        {QStringLiteral("Café ✓ 漢字"), QStringLiteral("Café ✓ 漢字")},
        // A scalar beyond the 16-bit range whose low bits are a slash stays.
        {QString::fromUcs4(U"\U0001002F"), QString::fromUcs4(U"\U0001002F")},
        {QString(130, u'x'), QString(120, u'x')},
        // Cut by characters: a surrogate pair at the edge stays whole.
        {QString(119, u'x') + QString::fromUcs4(U"😀😀"), QString(119, u'x') + QString::fromUcs4(U"😀")},
    };
    for (const auto& c : cases) EXPECT_EQ(fileSafe(c.title), c.safe) << c.title.toStdString();
}

TEST(FileSafe, ProposedNameIsIdAndTitleOrTitleAlone)
{
    // A title comes from the front matter, without its quotes, or else from the heading. The limit
    // holds for id and title together, before the ending is added: "BUG-slow-cat-7K2M " takes 18
    // characters, which leaves 102 of the 200 y's.
    const struct {
        QString text;
        QString path;
        QString name;
    } cases[] = {
        {QStringLiteral("---\nid: FEAT-quick-fox-3AB9\ntitle: \"Fix: the <login>\"\n---\nBody\n"), QStringLiteral("items/a.md"),
         QStringLiteral("FEAT-quick-fox-3AB9 Fix- the -login-.pdf")},
        {QStringLiteral("# The spec\n\nText\n"), QStringLiteral("specs/spec.md"), QStringLiteral("The spec.pdf")},
        {QStringLiteral("---\nid: BUG-slow-cat-7K2M\ntitle: ") + QString(200, u'y') + QStringLiteral("\n---\n"),
         QStringLiteral("a.md"), QStringLiteral("BUG-slow-cat-7K2M ") + QString(102, u'y') + QStringLiteral(".pdf")},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfExporter::proposedFileName(c.text, c.path), c.name);
}

}  // namespace
}  // namespace agendo::ui
