#include "shell/launch_flags.h"

namespace agendo::ui {

LaunchFlags LaunchFlags::fromArgv(int argc, char** argv)
{
    LaunchFlags flags;
    for (int i = 0; i < argc; ++i) flags.args.append(QString::fromLocal8Bit(argv[i]));
    return flags;
}

std::optional<QString> LaunchFlags::repo() const
{
    const qsizetype at = args.indexOf(QStringLiteral("--repo"));
    if (at < 0 || at + 1 >= args.size()) return std::nullopt;
    return args[at + 1];
}

std::optional<QSizeF> LaunchFlags::uiTestWindowSize(const std::optional<QString>& windowVariable) const
{
    if (!uiTest() || !windowVariable) return std::nullopt;
    QList<double> numbers;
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
