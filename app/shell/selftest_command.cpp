/*
 * Prints a line for each step of the core's self-test and turns the results into an exit status; a
 * failed step doesn't stop the lines after it.
 */
#include "shell/selftest_command.h"

#include "agendo_core_wrappers.h"

namespace agendo::ui {

QString selftestLine(const SelftestStep& step)
{
    const QString head = QStringLiteral("%1 %2").arg(step.number).arg(step.name);
    // Step 3 "open" with the reason "no file" gives "FAIL 3 open: no file"; passed, "PASS 3 open
    // (no file)".
    if (!step.passed) return QStringLiteral("FAIL %1: %2").arg(head, step.reason);
    if (!step.reason.isEmpty()) return QStringLiteral("PASS %1 (%2)").arg(head, step.reason);
    return QStringLiteral("PASS ") + head;
}

int runSelftestCommand(const std::optional<QString>& repo, std::FILE* out)
{
    bool allPassed = true;
    for (const SelftestStep& step : runSelftest(repo)) {
        std::fputs((selftestLine(step) + QLatin1Char('\n')).toUtf8().constData(), out);
        allPassed = allPassed && step.passed;
    }
    std::fputs(allPassed ? "Self-test passed.\n" : "Self-test FAILED.\n", out);
    std::fflush(out);
    return allPassed ? 0 : 1;
}

}  // namespace agendo::ui
