/*
 * Canonically equivalent texts compare equal and hash alike because both functions go through
 * normalisation form D.
 */
#include "bridge/record_hash.h"

namespace agendo::ui {

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

void RecordHasher::addCanonical(const QString& value)
{
    add(value.normalized(QString::NormalizationForm_D));
}

}  // namespace agendo::ui
