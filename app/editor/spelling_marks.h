// Which words of a line are marked as misspelled, and the marks themselves, kept as the spelling
// layer of the line's formats. Nothing is marked in the front matter, in fenced code, in display
// math over several lines or in an inline code span (after an odd number of backticks earlier on
// the same line the rest of the line counts as code). Web addresses, link destinations, HTML
// markup (all of a tag but its alt and title text, also where it runs over lines) and math are no
// prose, and a word holding digits or an underscore is a name, so neither is checked either. The
// underscores of emphasis around a word are not part of it. Past formattedLineLength characters
// (format_layers.h) a line is not checked.
#pragma once

#include <scrivlet/block_scanner.h>
#include <scrivlet/range.h>

#include <QList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

namespace agendo::ui {

using WordTest = std::function<bool(QStringView word)>;

// The misspelled words of one line of ordinary text, in order. A word that holds or ends at
// `spareAt` (the word being typed) is left out, and so is one in `markup` (HTML the line is part
// of, in the line's offsets: see htmlMarkupOfLines).
QList<scrivlet::Range> misspelledWords(QStringView line, const WordTest& isMisspelled,
                                       std::optional<qsizetype> spareAt = std::nullopt,
                                       const QList<scrivlet::Range>& markup = {});

// A tag is read over at most this many lines before and after the lines asked about.
constexpr qsizetype htmlTagLines = 30;

// For each of `lines`, the HTML markup on it (htmlMarkup) in the line's offsets. A tag may run
// over several lines, never past a blank line or into code, so the lines around are read too.
std::vector<QList<scrivlet::Range>> htmlMarkupOfLines(const QTextDocument& document,
                                                      const scrivlet::BlockScanner& scan, scrivlet::LineSpan lines);

// Replaces the spelling marks of the lines `scan` describes, sparing the word at the document
// offset `spareAt`; with no test, removes them.
void markSpelling(QTextDocument& document, const scrivlet::BlockScanner& scan, scrivlet::LineSpan lines,
                  const WordTest& isMisspelled, std::optional<qsizetype> spareAt = std::nullopt);

}  // namespace agendo::ui
