// Reviews made up for the sheet's tests: files of numbered hunks.
#pragma once

#include "agendo_core_types.h"

#include <QString>

namespace agendo::ui::test {

// Hunks are indexed from zero but their headers count from one: hunk 1 reads "@@ -2 +2 @@" and
// holds a kept line, "old 1" and "new 1". The numbers let a test tell hunks apart; zero hunks
// gives a file without changes.
inline FileReview reviewedFile(const QString& path, int hunks, bool isNew = false, bool changedOnDisk = false)
{
    FileReview file{path, isNew, changedOnDisk, {}, {}};
    for (int i = 0; i < hunks; ++i) {
        file.hunks.append(Hunk{std::uint32_t(i), QStringLiteral("@@ -%1 +%1 @@").arg(i + 1),
                               {{QStringLiteral(" "), QStringLiteral("kept")},
                                {QStringLiteral("-"), QStringLiteral("old %1").arg(i)},
                                {QStringLiteral("+"), QStringLiteral("new %1").arg(i)}}});
    }
    return file;
}

}  // namespace agendo::ui::test
