// Word and character counts and the reading time of a text, for the editor's status bar.
// Keeps no shared state: safe on a worker thread while other threads use the toolkit.
#pragma once

#include <QStringView>

#pragma GCC visibility push(default)

namespace scrivlet {

struct TextStats {
    // Runs of scalars that are neither white space nor wide (punctuation included); every wide
    // scalar (CJK ideographs, kana, Hangul syllables, emoji of the wide ranges) counts alone.
    qsizetype words = 0;
    // Extended grapheme clusters, not counting line feeds and CR LF pairs.
    qsizetype characters = 0;
    // At 200 words a minute, rounded up.
    qsizetype readingMinutes = 0;

    static TextStats compute(QStringView text);

    friend bool operator==(const TextStats&, const TextStats&) = default;
};

}  // namespace scrivlet

#pragma GCC visibility pop
