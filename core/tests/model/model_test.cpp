/*
 * Checks the words that the model accepts for its types, kinds and filters, the status lists, and
 * the message of an input/output error. The parsers differ in whether they trim white space and in
 * what they return for an unknown word, and the cases pin down those differences.
 */
#include "base/error.h"
#include "model/model.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace agendo;

TEST(Vocabulary, ItemTypeWords)
{
    EXPECT_EQ(parse_item_type("  Bug Report  "), ItemType::Bug);
    EXPECT_EQ(parse_item_type("bugs"), std::nullopt);
    EXPECT_EQ(parse_item_type(""), std::nullopt);
    EXPECT_EQ(parse_item_type("Enhancement"), ItemType::Feature);
    EXPECT_EQ(parse_item_type("to-do"), ItemType::Task);
}

TEST(Vocabulary, Prefixes)
{
    // A prefix may be in any case but must match exactly: the longer word and the leading space
    // are refused.
    EXPECT_EQ(item_type_from_prefix("feat"), ItemType::Feature);
    EXPECT_EQ(item_type_from_prefix("FEATURE"), std::nullopt);
    EXPECT_EQ(item_type_from_prefix(" BUG"), std::nullopt);
}

TEST(Vocabulary, FolderKinds)
{
    EXPECT_EQ(parse_folder_kind("Both"), FolderKind::Mixed);
    // Other is a valid kind but can't be asked for by its word.
    EXPECT_EQ(parse_folder_kind("other"), std::nullopt);
    EXPECT_EQ(parse_folder_kind(" plans "), FolderKind::Features);
    EXPECT_EQ(parse_folder_kind(""), std::nullopt);
    // Other takes none of the three types and Mixed takes each of them.
    for (ItemType type : {ItemType::Feature, ItemType::Bug, ItemType::Task}) {
        EXPECT_FALSE(folder_kind_accepts(FolderKind::Other, type));
        EXPECT_TRUE(folder_kind_accepts(FolderKind::Mixed, type));
    }
    EXPECT_TRUE(folder_kind_accepts(FolderKind::Bugs, ItemType::Bug));
    EXPECT_FALSE(folder_kind_accepts(FolderKind::Bugs, ItemType::Task));
}

TEST(Vocabulary, AttachmentKindsAndFilters)
{
    EXPECT_EQ(parse_attachment_kind("PowerPoint"), AttachmentKind::PowerPoint);
    // An unknown attachment word becomes Other, whereas an unknown filter word gives no value.
    EXPECT_EQ(parse_attachment_kind("spreadsheet"), AttachmentKind::Other);
    EXPECT_EQ(to_text(AttachmentKind::Log), "log");
    EXPECT_EQ(parse_item_filter("OPEN"), ItemFilter::Open);
    EXPECT_EQ(parse_item_filter("closed"), std::nullopt);
}

TEST(Vocabulary, ValueLists)
{
    const auto bug = statuses_for(ItemType::Bug);
    // The size is asserted first, because front() on an empty list is undefined.
    ASSERT_EQ(bug.size(), 7u);
    EXPECT_EQ(bug.front(), "open");
    const auto task = statuses_for(ItemType::Task);
    ASSERT_EQ(task.size(), 4u);
    EXPECT_EQ(task.front(), "todo");
    EXPECT_EQ(core_version(), "1.0.2");
}

TEST(AgendoErrorTest, IoMessageIsPathAndSystemText)
{
    // The system text differs between platforms, so the expected message is built from the code's
    // own message.
    const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
    const AgendoError error = AgendoError::io(std::filesystem::path("/tmp/x/missing.md"), missing);
    EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
    EXPECT_EQ(std::string(error.what()), "/tmp/x/missing.md: " + missing.message());
    // The byte FF isn't valid UTF-8 and appears in the message as U+FFFD. The literal is split
    // because b is a hex digit.
    const AgendoError bad_name = AgendoError::io(std::string_view("a\xFF" "b"), missing);
    EXPECT_EQ(bad_name.msg(), "a\xEF\xBF\xBD" "b: " + missing.message());
}
