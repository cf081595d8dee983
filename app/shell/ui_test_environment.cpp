/*
 * Sets the environment variables and the stored default that a UI-test launch starts from.
 * `prepareUiTestEnvironment` keeps a configuration folder the caller has set and otherwise asks
 * `privateConfigFolder` for one; if that fails it returns the message before changing anything.
 */
#include "shell/ui_test_environment.h"

#include "model/defaults_store.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace agendo::ui {
namespace {

// `lstat` does not follow a link, so a link to a folder fails the test. Mode 0700 passes; 0750
// leaves 050 under the mask and fails.
bool isOurPrivateFolder(const std::filesystem::path& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::optional<std::filesystem::path> privateConfigFolder(const std::filesystem::path& preferred)
{
    // Making the folder comes first and the check only after EEXIST, so no one can slip in between
    // a check and the making.
    if (::mkdir(preferred.c_str(), 0700) == 0 || (errno == EEXIST && isOurPrivateFolder(preferred))) {
        return preferred;
    }
    std::string pattern = preferred.string() + "-XXXXXX";
    // `mkdtemp` writes the suffix into `pattern` itself and makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return std::filesystem::path(pattern);
}

std::optional<QString> prepareUiTestEnvironment(const LaunchFlags& flags, DefaultsStore& defaults)
{
    if (!flags.uiTest()) return std::nullopt;
    if (qEnvironmentVariable("AGENDO_SCOUTRY_CONFIG_DIR").isEmpty()) {
        const std::filesystem::path preferred =
            QStringLiteral("%1/agendo-scoutry-uitest-%2").arg(QDir::tempPath()).arg(::getpid()).toStdString();
        const std::optional<std::filesystem::path> folder = privateConfigFolder(preferred);
        if (!folder) {
            return QStringLiteral("Couldn't create a private configuration folder at %1: %2")
                .arg(QString::fromStdString(preferred.string()), QString::fromLocal8Bit(std::strerror(errno)));
        }
        qputenv("AGENDO_SCOUTRY_CONFIG_DIR", QByteArray::fromStdString(folder->string()));
    }
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    // The store has no removal; a null value reads as absent, so the default height applies.
    const QString composerHeight = QStringLiteral("assistantComposerHeight");
    const nlohmann::json* stored = defaults.jsonValue(composerHeight);
    if (!flags.keepDefaults() && stored && !stored->is_null()) defaults.setJson(composerHeight, nullptr);
    return std::nullopt;
}

}  // namespace agendo::ui
