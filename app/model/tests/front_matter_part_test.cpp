#include "model/front_matter_part.h"

#include "agendo_core_wrappers.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

// Texts of up to six lines drawn from openings, closings and near misses of both, with either line
// break and with or without a byte order mark and a last line break; the core reading (and dating)
// the whole text is the reference.
TEST(FrontMatterPart, TheCoreReadsTheSameFrontMatterFromThePartAsFromTheWholeText)
{
    const QStringList lines{"---", "--- ", "---\t\r", "---x", "----", "--", "...", "... ", "...x", " ---",
                            "---\f", "\u3000", "---\u3000", "id: FEAT-1", "title: Some title", "status: [open",
                            "# Heading", "", "  - a", "updated: 2020-01-01", "updated: '2026-12-01'"};
    QRandomGenerator random(3);
    for (int round = 0; round < 5000; ++round) {
        QString text = random.bounded(6) == 0 ? QStringLiteral("\uFEFF") : QString();
        const QString lineBreak = random.bounded(3) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        const int count = random.bounded(7);
        for (int i = 0; i < count; ++i) {
            text += lines[random.bounded(int(lines.size()))];
            if (i + 1 < count || random.bounded(2)) text += lineBreak;
        }
        const QString part = frontMatterPart(text);
        ASSERT_TRUE(text.startsWith(part)) << text.toStdString();
        ASSERT_EQ(parseFrontMatter(part), parseFrontMatter(text)) << text.toStdString();
        ASSERT_EQ(updatedDateEdit(part), updatedDateEdit(text)) << text.toStdString();
    }
}

TEST(FrontMatterPart, ALongBodyIsLeftOut)
{
    const QString body = QStringLiteral("# Body\n") + QString(100'000, u'x');
    for (const QString& head : {QStringLiteral("---\nid: FEAT-1\n---\n"), QStringLiteral("---\r\ntitle: T\r\n...  \r\n"),
                                QStringLiteral("No front matter\n")}) {
        EXPECT_EQ(frontMatterPart(head + body), head);
        EXPECT_EQ(parseDocumentFrontMatter(head + body), parseFrontMatter(head + body));
    }
}

}  // namespace
}  // namespace agendo::ui
