// The rules of item field edits that need no repo: which bugs count as
// verified, the undo action names, and the confirmation texts of the bulk edits.
#pragma once

#include "agendo_core_types.h"

#include <QString>

namespace agendo::ui {

// A bug whose status is "verified" or whose `verified` field is yes.
bool isVerifiedBug(const ItemSummary& item);
bool isVerifiedBug(const FrontMatterInfo& info);

// "Set " and the key with each word capitalised: "implementation" → "Set Implementation".
QString progressFieldActionName(const QString& key);

// After a bulk approval (or withdrawal) that changed `changed` items and left
// `skipped` open documents alone because they are in an assistant review.
QString bulkApprovalMessage(bool approve, int changed, int skipped);
// After marking bugs verified (or not): `pathCount` is how many were asked for.
QString bulkVerificationMessage(bool verified, qsizetype pathCount, int changed, int skipped);

}  // namespace agendo::ui
