/*
 * Trims the common beginning, then the common end, off both texts; what remains between them is
 * the replacement.
 */
#include "model/text_difference.h"

#include <algorithm>

namespace agendo::ui {

TextDifference textDifference(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    if (prefix > 0 && before[prefix - 1].isHighSurrogate()) --prefix;
    qsizetype suffix = 0;
    // The bound keeps the end from overlapping the beginning: "aa" to "aaa" has prefix 2, suffix 0
    // and inserts "a" at 2.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    if (suffix > 0 && before[before.size() - suffix].isLowSurrogate()) --suffix;
    return {{prefix, before.size() - prefix - suffix}, after.mid(prefix, after.size() - prefix - suffix)};
}

}  // namespace agendo::ui
