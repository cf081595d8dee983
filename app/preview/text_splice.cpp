/*
 * Finds the changed range between two texts by matching UTF-16 units from the front, then from the
 * back within what the front left over, and gives back a unit where a match would split a pair.
 */
#include "preview/text_splice.h"

#include <algorithm>

namespace agendo::ui {

TextSplice TextSplice::between(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const QChar* a = before.constData();
    const QChar* b = after.constData();
    qsizetype prefix = std::mismatch(a, a + shorter, b).first - a;
    // From 😀 to 😁 the shared high surrogate matches, so the prefix drops from 1 to 0 and the whole
    // pair is replaced.
    if (prefix > 0 && a[prefix - 1].isHighSurrogate()) --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && a[before.size() - 1 - suffix] == b[after.size() - 1 - suffix]) ++suffix;
    // Different high surrogates can be followed by the same low one, so that lone match is given
    // back.
    if (suffix > 0 && b[after.size() - suffix].isLowSurrogate()) --suffix;
    return {prefix, before.size() - suffix, after.mid(prefix, after.size() - suffix - prefix)};
}

}  // namespace agendo::ui
