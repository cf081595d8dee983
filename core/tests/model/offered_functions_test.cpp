// Small pure functions offered to the user interface: whether an attachment
// needs the user's confirmation, and the kind a new folder's name suggests.
#include "model/model.h"
#include "repo/planning/planning_attachments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace agendo;

// Checks two functions that judge a bare name, each against its own table of names and expected
// answers, without touching the disk. A failing row prints its name and the loop goes on to the
// next.
TEST(OfferedFunctions, NeedsAttachmentConfirmation)
{
    struct Case {
        std::string file_name;
        bool asks;
    };
    // Only the text after the last dot counts, in any case: "notes.md.exe" asks because of exe,
    // though md alone would pass. A lone leading dot, as in ".md", or a dot at the end gives no
    // extension, so those names ask.
    const Case cases[] = {
        {"report.PDF", false},     {"notes.markdown", false}, {"photo.JPeG", false},  {"data.yml", false},
        {"a.b.c.toml", false},     {"été.txt", false},        {"archive.tar.gz", true}, {"Makefile", true},
        {".env", true},            {".md", true},             {"trailing.", true},      {"script.sh", true},
        {"notes.md.exe", true},    {"", true},                {"photo.pngx", true},
    };
    for (const Case& c : cases) EXPECT_EQ(needs_attachment_confirmation(c.file_name), c.asks) << c.file_name;
}

TEST(OfferedFunctions, KindForFolderName)
{
    struct Case {
        std::string name;
        std::optional<FolderKind> kind;
    };
    // The whole name must match, so "my bugs" suggests nothing. "mixed" gives no kind either,
    // although "Tickets" gives Mixed.
    const Case cases[] = {
        {"Feature Requests", FolderKind::Features}, {"bug-reports", FolderKind::Bugs}, {"To Do", FolderKind::Tasks},
        {"Tickets", FolderKind::Mixed},             {"features", FolderKind::Features}, {"mixed", std::nullopt},
        {"other", std::nullopt},                    {"my bugs", std::nullopt},          {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_for_folder_name(c.name), c.kind) << c.name;
}
