// The command line as the shell reads it. A flag counts only when a whole
// argument equals it; everything else the delegate may open as a path.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace agendo::ui {

struct LaunchFlags {
    // As the process got them; element 0 is the program.
    QStringList args;

    static LaunchFlags fromArgv(int argc, char** argv);

    bool has(const QString& flag) const { return args.contains(flag); }
    bool selftest() const { return has(QStringLiteral("--selftest")); }
    bool uiTest() const { return has(QStringLiteral("--ui-test")); }
    bool keepDefaults() const { return has(QStringLiteral("--keep-defaults")); }
    // The argument after the first occurrence of `flag`; nothing when the flag is absent or last.
    std::optional<QString> valueAfter(const QString& flag) const;
    std::optional<QString> repo() const { return valueAfter(QStringLiteral("--repo")); }
    // The scripted capture's output file; without one there is no capture.
    std::optional<QString> screenshot() const { return valueAfter(QStringLiteral("--screenshot")); }
    // Seconds before the capture: "--delay" when its whole value is one finite
    // decimal number (no blanks around it), else 4.0.
    double screenshotDelay() const;
    // A UI test's window size from `windowVariable` (AGENDO_SCOUTRY_UITEST_WINDOW): only with
    // "--ui-test", and only when the value holds exactly two numbers between lowercase "x"s.
    std::optional<QSizeF> uiTestWindowSize(const std::optional<QString>& windowVariable) const;
    // What the launch opens: with "--ui-test" the "--repo" folder alone; otherwise every
    // argument after the program that doesn't start with "-" and isn't "YES" or "NO" (flag
    // values included: a value naming nothing is skipped when opened).
    QStringList pathsToOpen() const;
};

}  // namespace agendo::ui
