/*
 * Checks how the command line is read: flags, their values, and the paths left to open. Each test
 * builds the flags from a list of arguments and compares single answers, mostly through tables; no
 * window is launched.
 */
#include "model_fixtures.h"
#include "shell/launch_flags.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Puts a program path in front, as in a real argument list. It must not turn up among the paths to
// open.
LaunchFlags launched(QStringList args)
{
    return LaunchFlags{QStringList{QStringLiteral("/usr/bin/agendo-scoutry")} + args};
}

TEST(LaunchFlags, WholeArgumentsAreFlagsAndRepoTakesTheNextOne)
{
    // With "--repo" given twice the first value counts, so "/s" is ignored.
    const LaunchFlags flags = launched({"--selftest-not", "--ui-test", "--repo", "/r", "--repo", "/s"});
    EXPECT_FALSE(flags.selftest()) << "an argument that only starts with a flag is no flag";
    EXPECT_TRUE(flags.uiTest());
    EXPECT_EQ(flags.repo(), QString("/r"));
    EXPECT_EQ(launched({"--selftest", "--repo"}).repo(), std::nullopt) << "\"--repo\" last names nothing";
    EXPECT_EQ(launched({}).repo(), std::nullopt);
}

TEST(LaunchFlags, ScreenshotDelayTable)
{
    struct Case {
        QStringList args;
        // The expected delay, which is 4 wherever no usable number follows the flag. The whole
        // text must be a finite decimal number: "2s" and " 1" are refused, and 1e999 is too large
        // for a double. Of two delays the first counts.
        double seconds;
    } cases[] = {
        {{"--delay", "0"}, 0},
        {{"--delay", "2.5"}, 2.5},
        {{"--delay", "1e-1"}, 0.1},
        {{"--delay", "2s"}, 4},
        {{"--delay", " 1"}, 4},
        {{"--delay", "1 "}, 4},
        {{"--delay", ""}, 4},
        {{"--delay", "0x10"}, 4},
        {{"--delay", "inf"}, 4},
        {{"--delay", "nan"}, 4},
        {{"--delay", "1e999"}, 4},
        {{"--delay"}, 4},
        {{}, 4},
        {{"--delay", "1", "--delay", "3"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(launched(QStringList{"--screenshot", "out.png"} + c.args).screenshotDelay(), c.seconds);
    }
    EXPECT_EQ(launched({"--screenshot", "out.png"}).screenshot(), QString("out.png"));
    EXPECT_EQ(launched({"--screenshot"}).screenshot(), std::nullopt) << "last, it names no file";
}

TEST(LaunchFlags, UiTestWindowSizeTable)
{
    struct Case {
        QStringList args;
        // Without a value the variable isn't set at all.
        std::optional<QString> variable;
        std::optional<QSizeF> size;
    };
    const QStringList uiTest{"--ui-test"};
    // The text is split at each small x and parts that aren't numbers are dropped; exactly two
    // numbers must remain. So "1200xabcx800" gives 1200 by 800, while "1x2x3" leaves three and
    // gives no size. The last row has a good size but no "--ui-test", so it is ignored.
    const Case cases[] = {
        {uiTest, "1200x800", QSizeF(1200, 800)},
        {uiTest, "x1200x800", QSizeF(1200, 800)},
        {uiTest, "1200xabcx800", QSizeF(1200, 800)},
        {uiTest, "1200.5x800", QSizeF(1200.5, 800)},
        {uiTest, "1200X800", std::nullopt},
        {uiTest, "1200", std::nullopt},
        {uiTest, "1x2x3", std::nullopt},
        {uiTest, "", std::nullopt},
        {uiTest, std::nullopt, std::nullopt},
        {{}, "1200x800", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launched(c.args).uiTestWindowSize(c.variable), c.size) << c.variable.value_or("(unset)").toStdString();
    }
}

TEST(LaunchFlags, PathsToOpen)
{
    // Arguments starting with a dash and the words YES and NO are left out, but the values after
    // the flags stay.
    EXPECT_EQ(launched({"-psn_0_1", "YES", "NO", "a", "--repo", "b", "--screenshot", "c.png"}).pathsToOpen(),
              (QStringList{"a", "b", "c.png"}))
        << "flag values are tried like any path";
    EXPECT_EQ(launched({"--ui-test", "a", "--repo", "b"}).pathsToOpen(), QStringList{"b"})
        << "a UI test opens only its repo";
    EXPECT_EQ(launched({"--ui-test", "a"}).pathsToOpen(), QStringList{});
}

}  // namespace
}  // namespace agendo::ui::test
