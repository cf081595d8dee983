// Writing what the user accepted of a review: each file gets its original
// text with only the accepted hunks applied, unless it changed on disk since
// it was first proposed, the result breaks the change rules, or its path leads
// out of the repo when it is written (refused, with why). New items are
// created in the agendo folder chosen for them, the repo set up first when
// it has none.
#pragma once

#include "ai/records.h"
#include "ai/review/staging.h"

#include <vector>

namespace agendo {
class AgendoRepo;
}

namespace agendo::ai {

// A decision accepting every hunk of every file of `review`, in order.
std::vector<FileDecision> all_decisions(const Review& review);

// Applies `decisions` to the review of `taken`, a staging the caller has
// already taken out of the session; files without a decision are skipped.
// Returns with `taken` empty. When setting up the repo, making a folder or
// writing a file fails, the files written so far stay written, `taken` keeps
// the failing file and those not reached yet (for the caller to restore), and
// the AgendoError is thrown with its kind, its message naming the files
// written before it ("… Written before the failure: a.md, b.md.").
ApplyResult apply_review(const AgendoRepo& repo, Staging& taken, const std::vector<FileDecision>& decisions);

}  // namespace agendo::ai
