#include "model/app_paths.h"

#include <QDir>

namespace agendo::ui::AppPaths {

const QString& support()
{
    static const QString folder = resolveSupport();
    return folder;
}

QString resolveSupport()
{
    QString folder = qEnvironmentVariable("AGENDO_SCOUTRY_DATA_DIR");
    if (folder.isEmpty()) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        // The XDG rule: a relative value is invalid and counts as unset.
        if (!QDir::isAbsolutePath(dataHome)) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        folder = dataHome + QStringLiteral("/agendo-scoutry");
    }
    QDir().mkpath(folder);
    return folder;
}

}  // namespace agendo::ui::AppPaths
