// `agendo-scoutry --selftest [--repo PATH]`: runs the core's self-test through
// the call interface, with no window and no QApplication, so it works without
// a display.
#pragma once

#include "agendo_core_types.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace agendo::ui {

// "PASS <n> <name>" (a passed step's note in parentheses after it) or
// "FAIL <n> <name>: <reason>".
QString selftestLine(const SelftestStep& step);

// Prints one line per step and the verdict to `out`; the process's exit
// status: 0 when every step passed, else 1.
int runSelftestCommand(const std::optional<QString>& repo, std::FILE* out);

}  // namespace agendo::ui
