// Finds "<img …>" tags that carry a src attribute, as the patterns (case-insensitive)
//   <img\s[^>]*?src\s*=\s*["']([^"']+)["'][^>]*>        (ImgTagDialect::inlineDisplay)
//   <img\s[^>]*?\bsrc\s*=\s*"([^"]*)"[^>]*>             (ImgTagDialect::imageReferences)
// would match them, but in linear time. A backtracking engine tries every attribute position
// up to the first ">" and then looks for a ">" to the end of the text: one line holding
// `<img src="a` 400 times (4.4 KB) took 1.5 s, 800 times 11 s.
#pragma once

#include <scrivlet/range.h>

#include <QStringView>

#include <optional>

namespace scrivlet::html {

struct ImgTagDialect {
    bool srcStartsWord = false;  // "\bsrc": no letter, digit or "_" right before it
    bool singleQuotes = false;   // src='…' too, and either quote may close the value
    bool emptySource = false;    // src="" counts

    static const ImgTagDialect inlineDisplay;
    static const ImgTagDialect imageReferences;
};

struct ImgTag {
    Range tag;     // from "<" through the closing ">"
    Range source;  // the src value between its quotes
};

// Reads one text, asked at positions that never decrease: what it learns about a stretch
// without a tag keeps later questions from reading that stretch again.
class ImgTagScanner {
public:
    ImgTagScanner(QStringView text, ImgTagDialect dialect);

    // The tag that starts exactly at `at`.
    std::optional<ImgTag> tagAt(qsizetype at);
    // The first tag starting at or after `from`.
    std::optional<ImgTag> nextTag(qsizetype from);

private:
    std::optional<qsizetype> sourceValueEnd(qsizetype attribute, Range& source) const;
    bool startsWord(qsizetype at, qsizetype tagStart) const;

    QStringView text_;
    ImgTagDialect dialect_;
    qsizetype lastClose_;         // the last ">" of the text, or -1
    qsizetype noTagBefore_ = 0;  // every tag starting before here is ruled out
};

}  // namespace scrivlet::html
