// The Markdown link and the autolink that hold a position of a line, found as the first
// match holding it among the left-to-right matches of the patterns
//   (!?)\[(?:[^\[\]\n]|\[[^\]\n]*\])*\]\(([^()\n]*(?:\([^()\n]*\)[^()\n]*)*)\)
//   <((?:https?|ftp)://[^>\s]+|mailto:[^>\s]+)>                  (case-insensitive)
// would find it, but in linear time. A backtracking engine reads from every "[" (or "<") to the
// end of the line: 32,000 "[" took 8 s, 4,000 "<http://" 1.5 s.
#pragma once

#include <scrivlet/range.h>

#include <QStringView>

#include <optional>

namespace scrivlet::LinkFinder {

struct MarkdownLinkMatch {
    Range range;
    Range destination;  // between the parentheses
    bool isImage = false;
};

struct AutolinkMatch {
    Range range;
    Range target;  // between the angle brackets
};

// A match holds `index` when location <= index < end.
std::optional<MarkdownLinkMatch> markdownLinkHolding(QStringView text, qsizetype index);
std::optional<AutolinkMatch> autolinkHolding(QStringView text, qsizetype index);

}  // namespace scrivlet::LinkFinder
