// Classes of user-perceived characters (extended grapheme clusters), decided by the first
// Unicode scalar of the cluster as the platform's character type decides them.
#pragma once

#include <QStringView>

namespace scrivlet::text {

char32_t firstScalar(QStringView cluster);
// Alphabetic, or with a numeric type (digits, fractions, Roman numerals, CJK numerals).
bool isLetterOrNumber(QStringView cluster);

}  // namespace scrivlet::text
