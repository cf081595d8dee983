// Fixtures of the model tests: a defaults file in a temporary folder.
#pragma once

#include "fixtures.h"
#include "model/defaults_store.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace agendo::ui::test {

using agendo::test::TempFolder;

// What every workspace under test runs in: no keyring and no API key of the
// user's, a configuration folder of its own, and a fixed day that dates the saves.
struct TestEnvironment {
    static constexpr const char* today = "2026-12-01";
    agendo::test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    agendo::test::ScopedEnv apiKey{"OPENROUTER_API_KEY", std::nullopt};
    TempFolder config{"config"};
    agendo::test::ScopedEnv configDir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    agendo::test::ScopedEnv day{"AGENDO_TODAY", today};
};

inline QString qPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// A defaults file "defaults.json" in a fresh folder, and stores opened over it.
class DefaultsFile {
public:
    const TempFolder& folder() const { return folder_; }
    std::filesystem::path path() const { return folder_.path() / "defaults.json"; }
    bool exists() const { return std::filesystem::exists(path()); }

    void write(std::string_view text) const { folder_.put("defaults.json", text); }
    nlohmann::json read() const { return nlohmann::json::parse(agendo::test::slurp(path())); }

    // A store reading the file as it is now.
    std::unique_ptr<DefaultsStore> open() const { return std::make_unique<DefaultsStore>(qPath(path())); }

private:
    TempFolder folder_;
};

}  // namespace agendo::ui::test
