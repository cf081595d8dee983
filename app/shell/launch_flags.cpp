/*
 * Keeps the arguments as one list of strings and answers each question by searching it anew, so
 * nothing is parsed in advance and an unknown flag raises no error. Values come from valueAfter,
 * and one that can't be used turns into a default or into nothing.
 */
#include "shell/launch_flags.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace agendo::ui {

LaunchFlags LaunchFlags::fromArgv(int argc, char** argv)
{
    LaunchFlags flags;
    for (int i = 0; i < argc; ++i) flags.args.append(QString::fromLocal8Bit(argv[i]));
    return flags;
}

std::optional<QString> LaunchFlags::valueAfter(const QString& flag) const
{
    const qsizetype at = args.indexOf(flag);
    // The next argument counts even when it is itself a flag: "--delay --open" gives "--open",
    // which is no number, so the delay stays 4.0.
    if (at < 0 || at + 1 >= args.size()) return std::nullopt;
    return args[at + 1];
}

double LaunchFlags::screenshotDelay() const
{
    constexpr double defaultDelay = 4.0;
    const std::optional<QString> value = valueAfter(QStringLiteral("--delay"));
    if (!value) return defaultDelay;
    const QByteArray text = value->toUtf8();
    double seconds = 0;
    // from_chars takes no leading blanks, signs other than '-', or hexadecimal.
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), seconds);
    // "2.5s" stops at the "s", short of the end, and "inf" parses but isn't finite: both give 4.0.
    // A negative number passes here and is clamped by the capture.
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(seconds)) return defaultDelay;
    return seconds;
}

std::optional<QSizeF> LaunchFlags::uiTestWindowSize(const std::optional<QString>& windowVariable) const
{
    if (!uiTest() || !windowVariable) return std::nullopt;
    QList<double> numbers;
    // "1200x800" gives 1200 and 800; "1200" alone fails the count below.
    for (const QString& piece : windowVariable->split(u'x', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        if (ok) numbers.append(number);
    }
    if (numbers.size() != 2) return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

QStringList LaunchFlags::pathsToOpen() const
{
    if (uiTest()) {
        if (const std::optional<QString> folder = repo()) return {*folder};
        return {};
    }
    QStringList paths;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.startsWith(u'-') || arg == u"YES" || arg == u"NO") continue;
        paths.append(arg);
    }
    return paths;
}

}  // namespace agendo::ui
