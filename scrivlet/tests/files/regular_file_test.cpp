// The bounded read of a regular file: where the bound falls, and a file whose
// size says nothing (as those of /proc) caught by reading past the bound.
#include "regular_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace scrivlet::files {
namespace {

TEST(RegularFile, TheBoundIsTheLargestSizeRead)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("five.md").toStdString();
    std::ofstream(file, std::ios::binary) << "12345";

    struct Case {
        std::size_t limit;
        std::error_code expected;
    };
    for (const Case& c : {Case{5, {}}, Case{6, {}}, Case{4, ReadRefusal::tooLarge}, Case{0, ReadRefusal::tooLarge}}) {
        std::string out = "stale";
        EXPECT_EQ(readRegularFile(file, out, c.limit), c.expected) << c.limit;
        EXPECT_EQ(out, c.expected ? "" : "12345") << c.limit;
    }

    // Its size is 0, its text is not: only reading past the bound tells.
    std::string out;
    EXPECT_EQ(readRegularFile("/proc/self/status", out, 4), ReadRefusal::tooLarge);
    EXPECT_EQ(readRegularFile("/proc/self/status", out), std::error_code());
    EXPECT_TRUE(out.starts_with("Name:")) << out;
}

TEST(RegularFile, FailuresAreDescribedNamingTheFile)
{
    EXPECT_EQ(describeReadFailure("a.md", ReadRefusal::notRegularFile), "a.md is not a regular file");
    EXPECT_EQ(describeReadFailure("a.md", ReadRefusal::tooLarge), "a.md is larger than 256 MiB");
    EXPECT_EQ(describeReadFailure("a.md", ReadRefusal::tooLarge, 1000), "a.md is larger than 1000 bytes");
    EXPECT_EQ(describeReadFailure("a.md", std::make_error_code(std::errc::no_such_file_or_directory)),
              "a.md: No such file or directory");

    std::string out;
    EXPECT_EQ(readRegularFile("/dev/null", out), ReadRefusal::notRegularFile);
    EXPECT_TRUE(readRegularFile("/", out) == std::errc::is_a_directory) << "as the system says it";
}

}  // namespace
}  // namespace scrivlet::files
