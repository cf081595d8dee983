// Replace-all over the matches of a compiled Regex.
#pragma once

#include "text/unicode_regex.h"

#include <QString>

namespace scrivlet {

// Every match of `regex` in `text` replaced by replace(match), which returns text to insert.
template <typename Replace>
QString replacingMatches(const Regex& regex, QStringView text, Replace replace)
{
    RegexMatcher matcher(regex);
    const std::vector<RegexMatch> matches = matcher.allMatches(text);
    if (matches.empty()) return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const RegexMatch& match : matches) {
        out.append(text.sliced(copied, match.range().location - copied));
        out.append(replace(match));
        copied = match.range().end();
    }
    out.append(text.sliced(copied));
    return out;
}

}  // namespace scrivlet
