/*
 * Checks what a launch with --ui-test does to its own process: the private config folder it makes
 * or takes again, the keyring it turns off and the stored composer height it drops. Folders go
 * into temporary places, and the variables a test changes are held by scoped objects, so that one
 * test does not set up the next.
 */
#include "fixtures.h"
#include "model_fixtures.h"
#include "shell/ui_test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace agendo::ui::test {
namespace {

using agendo::test::ScopedEnv;

// lstat describes a link itself and not the folder it leads to. The mask drops the file type and
// keeps the permission bits: a folder's mode 040700 becomes 0700.
mode_t permissions(const std::filesystem::path& folder)
{
    struct stat info {};
    ::lstat(folder.c_str(), &info);
    return info.st_mode & 07777;
}

LaunchFlags launched(QStringList args)
{
    return LaunchFlags{QStringList{QStringLiteral("agendo-scoutry")} + args};
}

TEST(UiTestEnvironment, MakesAPrivateConfigFolderNamedAfterTheProcess)
{
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().string());
    ScopedEnv config("AGENDO_SCOUTRY_CONFIG_DIR", "");
    // Starts as "on", so that the "off" found below can only come from the call under test.
    ScopedEnv keyring("AGENDO_SCOUTRY_KEYRING", "on");
    DefaultsFile file;
    EXPECT_EQ(prepareUiTestEnvironment(launched({"--ui-test"}), *file.open()), std::nullopt);

    const std::filesystem::path expected = temp.path() / ("agendo-scoutry-uitest-" + std::to_string(::getpid()));
    EXPECT_EQ(qgetenv("AGENDO_SCOUTRY_CONFIG_DIR").toStdString(), expected.string());
    EXPECT_EQ(permissions(expected), 0700u);
    EXPECT_EQ(qgetenv("AGENDO_SCOUTRY_KEYRING"), "off");
}

TEST(UiTestEnvironment, AFolderOfThatNameThatIsNotPrivateOrIsALinkIsNotUsed)
{
    TempFolder temp;
    const std::filesystem::path open = temp.path() / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    const std::filesystem::path link = temp.path() / "link";
    std::filesystem::create_directory_symlink(temp.path() / "elsewhere", link);
    // The link's target is a folder with mode 0700, so nothing but being a link can rule it out.
    std::filesystem::create_directory(temp.path() / "elsewhere");
    ::chmod((temp.path() / "elsewhere").c_str(), 0700);
    const std::filesystem::path mine = temp.path() / "mine";
    std::filesystem::create_directory(mine);
    ::chmod(mine.c_str(), 0700);

    EXPECT_EQ(privateConfigFolder(mine), mine) << "one of ours from an earlier launch is used again";
    for (const std::filesystem::path& taken : {open, link}) {
        const std::optional<std::filesystem::path> chosen = privateConfigFolder(taken);
        ASSERT_TRUE(chosen);
        EXPECT_NE(*chosen, taken);
        EXPECT_EQ(chosen->parent_path(), temp.path());
        EXPECT_EQ(permissions(*chosen), 0700u);
    }
    EXPECT_EQ(permissions(open), 0777u) << "the foreign folder is left alone";
}

TEST(UiTestEnvironment, ASetConfigFolderStaysAndNothingIsCreated)
{
    DefaultsFile file;
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().string());
    ScopedEnv config("AGENDO_SCOUTRY_CONFIG_DIR", "/somewhere/else");
    prepareUiTestEnvironment(launched({"--ui-test"}), *file.open());
    EXPECT_EQ(qgetenv("AGENDO_SCOUTRY_CONFIG_DIR"), "/somewhere/else");
    // TMPDIR points here, so an empty folder means that no private config folder was made beside
    // the one already set.
    EXPECT_TRUE(temp.names().empty());
}

TEST(UiTestEnvironment, TheComposerHeightGoesOnlyInAUiTestWithoutKeepDefaults)
{
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().string());
    ScopedEnv config("AGENDO_SCOUTRY_CONFIG_DIR", temp.path().string());
    struct Case {
        QStringList args;
        bool kept;
    };
    for (const Case& c : {Case{{}, true}, Case{{"--ui-test", "--keep-defaults"}, true}, Case{{"--ui-test"}, false}}) {
        // Each case gets a defaults file of its own; a height removed in one case would otherwise
        // be missing in the next.
        DefaultsFile file;
        file.open()->setInt("assistantComposerHeight", 200);
        auto store = file.open();
        prepareUiTestEnvironment(launched(c.args), *store);
        // Read through a new opening of the file and not through the store handed in, so that what
        // counts is what the file holds.
        EXPECT_EQ(file.open()->intValue("assistantComposerHeight").has_value(), c.kept) << c.args.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace agendo::ui::test
