// How many columns of a monospaced, terminal-style display a text takes: East Asian wide
// characters and emoji take two, combining marks and zero-width characters none, everything
// else one. Tables and the table of contents align their columns with it.
#pragma once

#include <QStringView>

#pragma GCC visibility push(default)

namespace scrivlet::DisplayWidth {

// The columns of one character: one extended grapheme cluster, given as its UTF-16 units.
int ofCharacter(QStringView cluster);
// The sum over the text's grapheme clusters, so a letter with combining accents counts 1.
qsizetype of(QStringView text);
// Whether a scalar lies in the fixed CJK, Hangul, fullwidth and pictograph ranges that are
// drawn two columns wide.
bool isWide(char32_t scalar);

}  // namespace scrivlet::DisplayWidth

#pragma GCC visibility pop
