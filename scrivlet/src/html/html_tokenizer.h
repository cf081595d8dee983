// Cuts pasted HTML into tokens: comments, declarations ("<!…>") and tags. Everything between
// tokens is character data, including a "<" that starts no token ("a < b", an unterminated
// "<div").
//
// The tokens are exactly the matches of the pattern
//   <!--[\s\S]*?-->|<(/?)([a-zA-Z][a-zA-Z0-9:-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>|<![^>]*>
// found left to right, but found in linear time: a backtracking engine retries every "<" of
// "<a '<a '<a '…" up to the end of the input, which took minutes on a 1 MB paste.
#pragma once

#include <scrivlet/range.h>

#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace scrivlet::HTMLMarkdown {

struct HTMLToken {
    enum class Kind { Comment, Declaration, Tag };

    Kind kind = Kind::Tag;
    Range range;           // the whole token
    bool closing = false;  // a tag that starts with "</"
    Range name;            // the tag name as written
    Range attributes;      // the text between the name and the closing ">"
};

class HTMLTokenizer {
public:
    // The text must outlive the tokenizer.
    explicit HTMLTokenizer(QStringView html) : s_(html) {}

    // The next token after the previous one, or nothing at the end.
    std::optional<HTMLToken> next();

private:
    std::optional<HTMLToken> tokenAt(qsizetype lt);
    qsizetype commentEnd(qsizetype from);
    qsizetype nextGreaterThan(qsizetype from);
    qsizetype tagEnd(qsizetype from);

    QStringView s_;
    qsizetype position_ = 0;
    // First "-->" and first ">" found by earlier searches (-2: not searched yet, -1: none left).
    // Searches start ever later, so a cached answer at or after the new start is still the first.
    qsizetype commentEnd_ = -2;
    qsizetype greaterThan_ = -2;
    // Per position, the scan states (outside quotes, in "…", in '…') known to reach the end of
    // the input without a ">": a later scan that meets one fails at once.
    std::vector<uint8_t> deadStates_;
};

}  // namespace scrivlet::HTMLMarkdown
