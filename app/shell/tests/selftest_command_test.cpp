/*
 * Checks the self-test command's text and exit status: first how one result becomes a line, then a
 * whole run that ends at its first step, its report written to a temporary stream and read back.
 */
#include "shell/selftest_command.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace agendo::ui {
namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string contents(std::FILE* file)
{
    // The command leaves the stream's position behind what it wrote; without the rewind the read
    // would start there and find nothing.
    std::rewind(file);
    std::string out;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, got);
    return out;
}

TEST(SelftestLine, PassFailAndNote)
{
    EXPECT_EQ(selftestLine({4, "Approve and Revoke", true, ""}), "PASS 4 Approve and Revoke");
    EXPECT_EQ(selftestLine({4, "Approve and Revoke", false, "approved isn't yes"}),
              "FAIL 4 Approve and Revoke: approved isn't yes");
    // A pass carries its text in parentheses as a note, where a failure has it after a colon.
    EXPECT_EQ(selftestLine({1, "Set Up", true, "kept the existing src/main.rs"}),
              "PASS 1 Set Up (kept the existing src/main.rs)");
}

TEST(SelftestCommand, RepoOnAFilePrintsTheSingleFailureAndExitsOne)
{
    test::TempFolder folder;
    const auto file = folder.put("plain.txt", "not a repo");
    std::unique_ptr<std::FILE, FileClose> out(std::tmpfile());
    ASSERT_TRUE(out);

    EXPECT_EQ(runSelftestCommand(QString::fromStdString(file.string()), out.get()), 1);
    EXPECT_EQ(contents(out.get()),
              "FAIL 1 Open the repo: " + file.string() + " isn't a folder.\nSelf-test FAILED.\n");
}

}  // namespace
}  // namespace agendo::ui
