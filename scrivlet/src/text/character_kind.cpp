/*
 * Classifies a cluster by its first scalar alone, so marks that follow a letter do not change the
 * answer.
 */
#include "text/character_kind.h"

#include <unicode/uchar.h>

namespace scrivlet::text {

char32_t firstScalar(QStringView cluster)
{
    if (cluster.isEmpty()) return 0;
    if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(cluster[0], cluster[1]);
    // A lone surrogate also ends up here and is returned as its bare code unit.
    return cluster[0].unicode();
}

bool isLetterOrNumber(QStringView cluster)
{
    const auto c = static_cast<UChar32>(firstScalar(cluster));
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace scrivlet::text
