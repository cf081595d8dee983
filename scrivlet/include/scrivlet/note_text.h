// Text analysis over a Markdown note: its lines flagged as code or front matter, its prose,
// inline code spans taken out, folding for comparison, normalised words and CJK detection.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet::NoteText {

// One entry per line of the block scan in each list.
struct Lines {
    QStringList lines;               // without line feeds and carriage returns at the end
    std::vector<bool> inCode;        // fence lines included
    std::vector<bool> inFrontMatter; // delimiter lines included

    friend bool operator==(const Lines&, const Lines&) = default;
};

Lines lines(QStringView text);

// The lines outside code and front matter, with code spans, HTML comments and URLs each
// replaced by one space, joined with "\n".
QString prose(QStringView text);

// Every inline code span (a backtick run, its content and the next run of exactly as many
// backticks) replaced by one space; an opening run without a closing one stays as written.
QString removingCodeSpans(QStringView text);

// Case, diacritics and character width folded away, then lowercased: "Éclair" gives "eclair",
// fullwidth "ＡＢ" gives "ab".
QString fold(QStringView text);

// The folded text's runs of letters, marks and numbers.
QStringList words(QStringView text);

// Whether any scalar lies in a Hangul Jamo, kana, CJK ideograph or Hangul syllable range.
bool containsCJK(QStringView text);

}  // namespace scrivlet::NoteText

#pragma GCC visibility pop
