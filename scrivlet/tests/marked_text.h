// Test documents written with their selection marked: ‸ is a caret, «…» a selection.
#pragma once

#include <scrivlet/range.h>
#include <scrivlet/text_edit.h>

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    QString shown = s;
    shown.replace(u'\n', u"\\n"_qs).replace(u'\r', u"\\r"_qs).replace(u'\t', u"\\t"_qs);
    *os << '"' << shown.toStdString() << '"';
}

namespace scrivlet {

inline void PrintTo(const Range& r, std::ostream* os) { *os << '(' << r.location << ", " << r.length << ')'; }

inline void PrintTo(const TextEdit& e, std::ostream* os)
{
    *os << "TextEdit{";
    PrintTo(e.range, os);
    *os << ", \"" << e.replacement.toStdString() << "\", ";
    PrintTo(e.selection, os);
    *os << '}';
}

struct Marked {
    QString text;
    Range selection;
};

inline Marked parseMarked(const QString& marked)
{
    Marked out;
    qsizetype start = -1;
    for (QChar c : marked) {
        if (c == u'‸') {
            out.selection = {out.text.size(), 0};
        } else if (c == u'«') {
            start = out.text.size();
        } else if (c == u'»') {
            out.selection = {start, out.text.size() - start};
        } else {
            out.text += c;
        }
    }
    return out;
}

inline QString withMarks(const QString& text, Range selection)
{
    QString out = text;
    if (selection.length == 0) return out.insert(selection.location, u'‸');
    out.insert(selection.end(), u'»');
    return out.insert(selection.location, u'«');
}

inline QString applied(const QString& text, const TextEdit& edit)
{
    QString out = text;
    return out.replace(edit.range.location, edit.range.length, edit.replacement);
}

// The text after the edit with the edit's selection marked, or "nothing" without an edit.
inline QString appliedMarked(const QString& text, const std::optional<TextEdit>& edit)
{
    if (!edit) return QStringLiteral("nothing");
    return withMarks(applied(text, *edit), edit->selection);
}

struct EditCase {
    const char16_t* input;     // ‸ caret, «…» selection
    const char16_t* expected;  // the text after the edit with its selection marked, or "nothing"
};

// Runs `command(text, selection)` on every marked input and compares the marked results.
template <typename Command>
void expectEdits(std::initializer_list<EditCase> cases, Command command)
{
    for (const EditCase& c : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(c.input));
        const std::optional<TextEdit> edit = command(doc.text, doc.selection);
        EXPECT_EQ(appliedMarked(doc.text, edit), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
    }
}

}  // namespace scrivlet
