/*
 * Two public overloads feed the same three optional fields into one private rule, so a listed item
 * and a document's front matter can't disagree on what a verified bug is. The bulk messages are
 * built from a main sentence, with its count worded by a shared helper, and a closing sentence on
 * skipped documents.
 */
#include "model/item_field_edits.h"

namespace agendo::ui {
namespace {

// An empty optional equals no value here, so a missing type, status or field counts as not
// verified. The status is compared exactly: "Verified" doesn't match.
bool isVerifiedBug(const std::optional<ItemType>& type, const std::optional<QString>& status,
                   const std::optional<bool>& verified)
{
    return type == ItemType::bug && (status == QStringLiteral("verified") || verified == true);
}

QString counted(int count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

// Starts with a space because it is appended to a finished sentence; empty when nothing was
// skipped.
QString skippedSuffix(int skipped)
{
    return skipped > 0 ? QStringLiteral(" Skipped %1 in an assistant review.").arg(skipped) : QString();
}

}  // namespace

bool isVerifiedBug(const ItemSummary& item)
{
    return isVerifiedBug(item.itemType, item.status, item.verified);
}

bool isVerifiedBug(const FrontMatterInfo& info)
{
    return isVerifiedBug(info.itemType, info.status, info.verified);
}

// Only white space starts a new word, and other letters are lowered: "target DATE" gives "Set
// Target Date", "due-date" gives "Set Due-date".
QString progressFieldActionName(const QString& key)
{
    QString name = key;
    for (qsizetype i = 0; i < name.size(); ++i) {
        name[i] = i == 0 || name[i - 1].isSpace() ? name[i].toUpper() : name[i].toLower();
    }
    return QStringLiteral("Set ") + name;
}

QString bulkApprovalMessage(bool approve, int changed, int skipped)
{
    QString message;
    if (changed == 0) {
        message = approve ? QStringLiteral("Those items were already approved.")
                          : QStringLiteral("None of those items were approved.");
    } else if (approve) {
        message = QStringLiteral("Approved %1 for implementation.").arg(counted(changed, "item", "items"));
    } else {
        message = QStringLiteral("Withdrew approval for %1.").arg(counted(changed, "item", "items"));
    }
    return message + skippedSuffix(skipped);
}

// The short wording needs one path asked for and one changed. With three asked for and one changed
// it reads "Marked 1 bug as verified."
QString bulkVerificationMessage(bool verified, qsizetype pathCount, int changed, int skipped)
{
    if (changed == 0 && skipped == 0) {
        return verified ? QStringLiteral("No unverified bugs to mark.")
                        : QStringLiteral("No verified bugs to mark as fixed.");
    }
    QString message;
    if (pathCount == 1 && changed == 1) {
        message = verified ? QStringLiteral("Marked as verified.") : QStringLiteral("Marked as fixed, not verified.");
    } else {
        message = QStringLiteral("Marked %1 as %2.")
                      .arg(counted(changed, "bug", "bugs"), verified ? QStringLiteral("verified")
                                                                     : QStringLiteral("not verified"));
    }
    return message + skippedSuffix(skipped);
}

}  // namespace agendo::ui
