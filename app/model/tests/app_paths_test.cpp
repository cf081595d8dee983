/*
 * Checks which data folder AppPaths::resolveSupport() picks for set, empty and missing environment
 * variables, and that the folder exists afterwards.
 */
#include "model/app_paths.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

using agendo::test::ScopedEnv;

TEST(AppPaths, TheDataFolderComesFromTheEnvironmentAndIsCreated)
{
    TempFolder home;
    const std::string named = (home.path() / "named" / "data").string();
    const std::string xdg = (home.path() / "xdg").string();
    const std::string fallback = (home.path() / ".local/share/agendo-scoutry").string();
    // Keeps the fallback cases inside the temporary folder; otherwise they would create folders in
    // the real home.
    ScopedEnv homeVariable("HOME", home.path().string());
    struct Case {
        std::optional<std::string> dataDir;
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    // An empty variable counts as a missing one, and a relative XDG_DATA_HOME is passed over for
    // the fallback under HOME. The folder named by AGENDO_SCOUTRY_DATA_DIR is used as it is, while
    // the XDG one gets "/agendo-scoutry" added.
    const Case cases[] = {
        {named, xdg, named},
        {"", xdg, xdg + "/agendo-scoutry"},
        {std::nullopt, xdg, xdg + "/agendo-scoutry"},
        {"", "", fallback},
        {std::nullopt, "relative/dir", fallback},
        {std::nullopt, std::nullopt, fallback},
    };
    for (const Case& c : cases) {
        ScopedEnv dataDir("AGENDO_SCOUTRY_DATA_DIR", c.dataDir);
        ScopedEnv xdgDataHome("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(AppPaths::resolveSupport().toStdString(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace agendo::ui::test
