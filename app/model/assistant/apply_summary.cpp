/*
 * Builds two kinds of text from one ApplyResult: a summary that counts its non-empty lists, and
 * notices that name the paths left unwritten.
 */
#include "model/assistant/apply_summary.h"

namespace agendo::ui {
namespace {

// Adds a plain "s" for every count but 1: 1 and "file" give "1 file", 2 give "2 files". A noun
// with an irregular plural would not fit.
QString counted(qsizetype count, const char* noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

}  // namespace

QString applySummary(const ApplyResult& result)
{
    QStringList parts;
    if (!result.written.isEmpty()) parts.append(QStringLiteral("Wrote ") + counted(result.written.size(), "file"));
    if (!result.createdItems.isEmpty())
        parts.append(QStringLiteral("created ") + counted(result.createdItems.size(), "item"));
    if (!result.skipped.isEmpty()) parts.append(QStringLiteral("skipped %1").arg(result.skipped.size()));
    if (!result.refused.isEmpty()) parts.append(QStringLiteral("refused %1").arg(result.refused.size()));
    // Conflicts are not counted above, so a result holding nothing but conflicts also ends here
    // and applyNotices explains it.
    if (parts.isEmpty()) return QStringLiteral("No changes written.");
    return parts.join(QStringLiteral(", ")) + u'.';
}

QStringList applyNotices(const ApplyResult& result)
{
    QStringList notices;
    if (!result.conflicts.isEmpty()) {
        notices.append(QStringLiteral("Not written because they changed on disk during the run: ") +
                       result.conflicts.join(QStringLiteral(", ")) +
                       QStringLiteral(". Run the request again to start from the new text."));
    }
    // The two-argument arg fills both places in one pass, so a path that contains "%2" is shown
    // unchanged.
    for (const RefusedFile& refused : result.refused)
        notices.append(QStringLiteral("Not written: %1. %2").arg(refused.path, refused.reason));
    return notices;
}

}  // namespace agendo::ui
