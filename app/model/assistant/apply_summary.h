// What the user is told after the accepted changes of a review were written:
// the status-bar summary and the transcript's notices of files left alone.
#pragma once

#include "agendo_core_types.h"

#include <QString>
#include <QStringList>

namespace agendo::ui {

// "Wrote 2 files, created 1 item, skipped 1, refused 1." ("No changes written."
// when nothing counts); only the written part starts with a capital.
QString applySummary(const ApplyResult& result);
// One notice for all conflicts, then one per refused file.
QStringList applyNotices(const ApplyResult& result);

}  // namespace agendo::ui
