// The core's wire form of the interface's records and enums: the byte
// examples, and the exact reasons for bytes it refuses.
#include "agendo_core_wire.h"
#include "markdown/highlight.h"
#include "bridge/wire_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace agendo;
using namespace agendo::bridge;
using namespace agendo::test;


// An enum crosses as a four-byte big-endian tag that counts its cases from 1, so Bug, the second
// ItemType, is 2. expect_wire_form checks both directions, which means a type listed here needs a
// reader, a writer and operator==. Reordering the cases of an enum changes its tags and breaks
// these lines.
TEST(BridgeRecords, RepositoryByteExamples)
{
    expect_wire_form(ItemType::Bug, {0, 0, 0, 2});
    expect_wire_form(FolderKind::Other, {0, 0, 0, 5});
    expect_wire_form(ItemFilter::Open, {0, 0, 0, 2});
    expect_wire_form(std::optional<ItemType>(), {0});
    expect_wire_form(std::optional<ItemType>(ItemType::Task), {1, 0, 0, 0, 3});
    expect_wire_form(std::optional<bool>(), {0});
    expect_wire_form(std::optional<bool>(false), {1, 0});
    expect_wire_form(std::optional<bool>(true), {1, 1});
    expect_wire_form(FrontMatterEdit{5, 3, "abc"}, {0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 3, 0x61, 0x62, 0x63});
    // Checked in the writing direction alone: tag 3 for the kind, then the message as a counted
    // string.
    EXPECT_EQ(encode(AgendoError::not_found("ab")), (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 0x61, 0x62}));
    // Five zero bytes from two fields: one byte for the absent optional record, then the four-byte
    // count of an empty list.
    expect_wire_form(InitResult{}, {0, 0, 0, 0, 0});
    // A nested record is inline, with nothing around it.
    expect_wire_form(InitResult{SpecFile{"spec.md", "", "R", true}, {}},
                     concat({{1}, text("spec.md"), text(""), text("R"), {1}, {0, 0, 0, 0}}));
    expect_wire_form(DuplicateId{"BUG-0001", {"a.md", "b.md"}},
                     concat({text("BUG-0001"), {0, 0, 0, 2}, text("a.md"), text("b.md")}));
}

TEST(BridgeRecords, AttachmentAndAssistantByteExamples)
{
    expect_wire_form(AttachmentKind::Other, {0, 0, 0, 0x0A});
    expect_wire_form(AttachmentKind::PowerPoint, {0, 0, 0, 4});
    expect_wire_form(SpanKind::TableRow, {0, 0, 0, 0x14});
    expect_wire_form(SpanKind::FrontMatter, {0, 0, 0, 1});
    // Always 20 bytes: four offsets and the tag.
    expect_wire_form(HighlightSpan{1, 3, 1, 2, SpanKind::ItemId},
                     {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x13});
    // The size takes eight bytes, so 256 puts its 1 in the second byte from the end. The two dates
    // after it are counted strings, and the empty one still writes its four count bytes.
    const Bytes info = concat({text("images/a.png"), {0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 0}, text("2025-01-02"),
                               text(""), {0}});
    expect_wire_form(AttachmentInfo{"images/a.png", AttachmentKind::Image, 256, "2025-01-02", "", false}, info);
    // Compares just the last four bytes, the count of the empty list that ends the record.
    // Stepping back four from the end is valid because the string "x" alone already takes five
    // bytes.
    const Bytes sync = encode(AttachmentSync{"x", false, {}});
    EXPECT_EQ(Bytes(sync.end() - 4, sync.end()), (Bytes{0, 0, 0, 0}));

    using Event = AssistantEvent;
    // An event is its four-byte case tag followed directly by that case's fields, with no length
    // between them. A reader therefore has to know the fields of a case to find where the event
    // ends.
    expect_wire_form(Event{Event::Finished{true}}, {0, 0, 0, 0x0B, 1});
    expect_wire_form(Event{Event::Finished{false}}, {0, 0, 0, 0x0B, 0});
    // Doubles are written as their IEEE 754 bits, high byte first: 0.5 is 0x3FE0000000000000.
    expect_wire_form(Event{Event::Cost{0.5}}, {0, 0, 0, 8, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0});
    expect_wire_form(Event{Event::ReviewReady{}}, {0, 0, 0, 9, 0, 0, 0, 0});
    expect_wire_form(Event{Event::ModelCleared{true, "ab"}}, {0, 0, 0, 3, 1, 0, 0, 0, 2, 'a', 'b'});
    // After tag 7 come eight bytes for the number 1 and four for the count of an empty list, 16
    // bytes in all.
    expect_wire_form(Event{Event::Questions{1, {}}}, {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    expect_wire_form(FileDecision{"a.md", {}}, concat({text("a.md"), {0, 0, 0, 0}}));
    // The numbers 2 and 0 are out of order on purpose of the check: the list must come back in the
    // order given, neither sorted nor reduced.
    expect_wire_form(FileDecision{"a.md", {2, 0}}, concat({text("a.md"), {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0}}));
    expect_wire_form(Review{}, {0, 0, 0, 0});  // a one-field record is its field
    // The two absent optionals take one byte each. In the expected bytes the closing 1, 0, 0 are
    // three separate fields: true, false and the second absent optional.
    const ModelHeader free{false, "m", "M", std::nullopt, "m", "", true, false, std::nullopt};
    expect_wire_form(free, concat({{0}, text("m"), text("M"), {0}, text("m"), text(""), {1, 0, 0}}));
    // The error record sits inline after the event tag 10, so its own kind tag, 5, follows at once
    // and two four-byte tags stand side by side.
    expect_wire_form(Event{Event::Error{{AiErrorKind::NoKey, "No key", false, ""}}},
                     concat({{0, 0, 0, 10, 0, 0, 0, 5}, text("No key"), {0}, text("")}));
}

TEST(BridgeRecords, SettingsByteExamples)
{
    // Pins the default values as well as the layout: "auto", true, 3.0 (0x4008 and six zero
    // bytes), 1.0 (0x3FF0 and six zero bytes) and the default instruction. Changing a default in
    // AiSettings means changing this line too.
    const AiSettings defaults;
    expect_wire_form(defaults, concat({text("auto"), {1}, {0x40, 0x08, 0, 0, 0, 0, 0, 0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
                                       text(AiSettings::default_expand_instruction)}));
    // The bridge checks neither weights nor model ids.
    expect_wire_form(AiSettings{"", false, -1.0, 0.0, ""},
                     concat({text(""), {0}, {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, text("")}));
    expect_wire_form(RepoPrefs{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    expect_wire_form(KeyStatus{true, "abcd", KeySource::Environment, "d"},
                     concat({{1}, text("abcd"), {0, 0, 0, 2}, text("d")}));
    expect_wire_form(std::vector<SelftestStep>{}, {0, 0, 0, 0});
    // The first four bytes are the list's count, 1, and the next four are the step's own number,
    // 3.
    expect_wire_form(std::vector<SelftestStep>{{3, "Step", false, "why"}},
                     concat({{0, 0, 0, 1, 0, 0, 0, 3}, text("Step"), {0}, text("why")}));
}

TEST(BridgeRecords, RefusedBytesFailWithTheExactReason)
{
    // Turns a type into a callable that reads it. A lambda cannot be handed a bare type here, so
    // std::type_identity carries it as a value and decltype gets it back. The inner lambda
    // captures nothing and drops the value it reads, because these cases look at the exception
    // alone.
    const auto reader = [](auto type) {
        using T = typename decltype(type)::type;
        return [](std::span<const std::uint8_t> bytes) { read_whole<T>(bytes); };
    };
    const auto item_type = reader(std::type_identity<ItemType>());
    const auto folder_kind = reader(std::type_identity<FolderKind>());
    const auto optional_kind = reader(std::type_identity<std::optional<FolderKind>>());
    const auto filter = reader(std::type_identity<ItemFilter>());
    const auto attachment_kind = reader(std::type_identity<AttachmentKind>());
    const auto ai_error_kind = reader(std::type_identity<AiErrorKind>());
    const auto event = reader(std::type_identity<AssistantEvent>());
    const auto key_source = reader(std::type_identity<KeySource>());
    const auto settings = reader(std::type_identity<AiSettings>());
    const auto edit = reader(std::type_identity<FrontMatterEdit>());
    // Valid bytes to damage in one place at a time, so that the refusal can have just one cause.
    // The index used below holds while the default first string has four letters; a longer one
    // would move the Boolean.
    const Bytes good_settings = encode(AiSettings{});
    Bytes flag_two = good_settings;
    flag_two[8] = 2;  // after the four-byte count and "auto"
    // All fields still read correctly here. The refusal comes from read_whole, which insists that
    // nothing is left after the value.
    Bytes one_too_many = good_settings;
    one_too_many.push_back(0);
    // Enums are tried just past their last case, some also at 0 and -1. Tags are read as signed,
    // so four 0xFF bytes are reported as -1. An unknown event tag is refused before its fields:
    // the spare byte after tag 12 is not called junk, and tag -1 with nothing after it is not
    // called short. Inside an optional or an event the message names the inner enum. For cut-off
    // input the numbers are bytes left and bytes needed: a string of count 3 with 'a', 'b' gives 2
    // < 3.
    const RefusedRead cases[] = {
        {"ItemType 0", {0, 0, 0, 0}, item_type, "Invalid ItemType enum value: 0"},
        {"ItemType 4", {0, 0, 0, 4}, item_type, "Invalid ItemType enum value: 4"},
        {"FolderKind 0", {0, 0, 0, 0}, folder_kind, "Invalid FolderKind enum value: 0"},
        {"FolderKind 6", {0, 0, 0, 6}, folder_kind, "Invalid FolderKind enum value: 6"},
        {"FolderKind -1", {0xFF, 0xFF, 0xFF, 0xFF}, folder_kind, "Invalid FolderKind enum value: -1"},
        {"optional FolderKind 6", {1, 0, 0, 0, 6}, optional_kind, "Invalid FolderKind enum value: 6"},
        {"ItemFilter 4", {0, 0, 0, 4}, filter, "Invalid ItemFilter enum value: 4"},
        {"AttachmentKind 11", {0, 0, 0, 11}, attachment_kind, "Invalid AttachmentKind enum value: 11"},
        {"AiErrorKind 8", {0, 0, 0, 8}, ai_error_kind, "Invalid AiErrorKind enum value: 8"},
        {"SpanKind 21", {0, 0, 0, 21}, reader(std::type_identity<SpanKind>()), "Invalid SpanKind enum value: 21"},
        {"AssistantEvent 0", {0, 0, 0, 0, 1}, event, "Invalid AssistantEvent enum value: 0"},
        {"AssistantEvent 12", {0, 0, 0, 12, 1}, event, "Invalid AssistantEvent enum value: 12"},
        {"AssistantEvent -1", {0xFF, 0xFF, 0xFF, 0xFF}, event, "Invalid AssistantEvent enum value: -1"},
        {"AiErrorKind inside an event", concat({{0, 0, 0, 10, 0, 0, 0, 0}, text(""), {0}, text("")}), event,
         "Invalid AiErrorKind enum value: 0"},
        {"KeySource 4", {0, 0, 0, 4}, key_source, "Invalid KeySource enum value: 4"},
        {"Boolean 2 in a record", flag_two, settings, "unexpected byte for Boolean"},
        {"one byte too many", one_too_many, settings, "junk data left in buffer after lifting (count: 1)"},
        {"cut off in the last field", {0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 3, 'a', 'b'}, edit,
         "not enough bytes remaining in buffer (2 < 3)"},
        {"event cut off in a field", {0, 0, 0, 11}, event, "not enough bytes remaining in buffer (0 < 1)"},
    };
    expect_refused(cases);
}

// expect_wire_form cannot serve here, since NaN is unequal to itself and -0.0 equals 0.0. The test
// therefore looks at the NaN property and the sign bit after a round trip, and at a negative
// creation time to show that the field is signed.
TEST(BridgeRecords, DoublesCrossAsTheirBits)
{
    const double nan = std::nan("");
    const auto read = read_whole<ModelInfo>(encode(ModelInfo{"m", "M", -5, nan, -0.0, 1, true, true}));
    EXPECT_TRUE(std::isnan(read.prompt_price));
    EXPECT_TRUE(std::signbit(read.completion_price));
    EXPECT_EQ(read.created, -5);
}
