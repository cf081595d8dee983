// The shared saved form of a QTextDocument is never older than the document, whoever reads it
// and whenever, and a copy nobody reads goes after the idle drop.
#include "model/document_text.h"

#include "testing/manual_clock.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace agendo::ui;
using namespace std::chrono_literals;

namespace {

// The text read block by block, apart from any shared copy.
QString blockByBlock(const QTextDocument& document)
{
    // QTextBlock::text() keeps U+00A0 and U+2028, where QTextDocument::toPlainText() would turn
    // them into a space and a newline, so a saved form that loses either one fails the comparison.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) lines << block.text();
    return lines.join(u'\n');
}

// Types over as many characters as text has, by selecting them first, so the document keeps its
// length and a stale copy can't be told by its size. The range from at must lie within the
// document.
void replace(QTextCursor& cursor, int at, const QString& text)
{
    cursor.setPosition(at);
    cursor.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// Members are destroyed in reverse order, so the clock, declared before the document it is held
// with, outlives it.
struct Reading {
    ManualClock clock;
    QTextDocument document;
    // (the shared saved form, the text read block by block) at each moment read.
    std::vector<std::pair<QString, QString>> reads;

    void read() { reads.emplace_back(savedFormOf(document), blockByBlock(document)); }
    void hold() { holdSavedForm(document, clock); }
};

}  // namespace

TEST(DocumentText, EveryReadGetsTheTextAsItStands)
{
    const QString start = QStringLiteral("one\u00A0line\ntwo\u2028lines\n");
    const std::vector<std::pair<const char*, std::function<void(Reading&)>>> cases = {
        {"a listener told of each change before the holder", [&](Reading& r) {
             // Qt calls slots in the order they were connected, so this read runs ahead of any
             // that hold() connects below.
             QObject::connect(&r.document, &QTextDocument::contentsChanged, [&r] { r.read(); });
             r.hold();
             r.document.setPlainText(start);
             QTextCursor cursor(&r.document);
             replace(cursor, 1, "X");
             replace(cursor, 1, "Y");
         }},
        {"reads between the edits of an edit block", [&](Reading& r) {
             r.hold();
             r.document.setPlainText(start);
             r.read();
             QTextCursor cursor(&r.document);
             // Qt holds back its change signals until the outermost edit block ends, so the two
             // reads inside see text that no signal has announced yet.
             cursor.beginEditBlock();
             replace(cursor, 0, "A");
             r.read();
             replace(cursor, 0, "B");
             r.read();
             cursor.endEditBlock();
             r.read();
         }},
        {"undo and redo", [&](Reading& r) {
             r.hold();
             r.document.setPlainText(start);
             QTextCursor cursor(&r.document);
             replace(cursor, 2, "E");
             r.read();
             // setPlainText() cleared the undo history, so this takes back just the "E": "onE"
             // becomes "one" again, at the same length.
             r.document.undo();
             r.read();
             r.document.redo();
             r.read();
         }},
        {"setPlainText, of the same length too", [&](Reading& r) {
             r.hold();
             r.document.setPlainText(start);
             r.read();
             r.document.setPlainText(QString(start).replace(u'o', u'0'));
             r.read();
             r.document.setPlainText(QString());
             r.read();
         }},
        {"a known text of another length is not taken", [&](Reading& r) {
             r.hold();
             r.document.setPlainText(start);
             knowSavedForm(r.document, start);
             r.read();
             // Four characters longer than the document, so the next read must still give the
             // document's own text.
             knowSavedForm(r.document, start + QStringLiteral("more"));
             r.read();
         }},
    };
    for (const auto& [name, change] : cases) {
        Reading reading;
        change(reading);
        // Without a read the loop below would compare nothing and the case would pass.
        ASSERT_FALSE(reading.reads.empty()) << name;
        for (const auto& [shared, independent] : reading.reads) EXPECT_EQ(shared, independent) << name;
    }
}

TEST(DocumentText, ACopyGoesOnlyOnceNobodyHasReadItForTheIdleDrop)
{
    Reading reading;
    reading.hold();
    reading.document.setPlainText("text");
    // Keeping this QString keeps its buffer allocated, so a copy built later can't land at the
    // same address and the pointer comparisons below hold good.
    const QString first = savedFormOf(reading.document);
    reading.clock.advance(savedFormIdleDrop - 1ms);
    EXPECT_EQ(savedFormOf(reading.document).constData(), first.constData()) << "one copy, shared while read";
    reading.clock.advance(savedFormIdleDrop - 1ms);
    EXPECT_EQ(savedFormOf(reading.document).constData(), first.constData()) << "each read keeps it longer";
    // The read just above restarted the wait, so one full idle drop from there is enough, with no
    // extra millisecond.
    reading.clock.advance(savedFormIdleDrop);
    EXPECT_NE(savedFormOf(reading.document).constData(), first.constData()) << "built again after the drop";
    EXPECT_EQ(savedFormOf(reading.document), "text");
}
