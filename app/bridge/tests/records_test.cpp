// The application's records and enums: their bytes, a round trip of every
// type through both halves, the bytes each side refuses, and the rules of
// equality and hashing.
#include "bridge_testing_entry_points.h"
#include "bridge_testing_wrappers.h"
#include "buffer_free_spy.h"
#include "wire_testing.h"

#include "bridge/agendo_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace agendo::ui;
using namespace agendo::ui::wire_testing;

namespace {

template <class T>
void expectEqualAndHashAlike(const T& a, const T& b)
{
    EXPECT_EQ(a, b);
    // The seed is arbitrary but has to be the same on both sides, since values are only bound to
    // hash alike under one seed.
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));
}

ItemSummary fullItem()
{
    // Fills each optional, so no field travels as absent. The empty "fix" and the false flags are
    // present values and must not come back as missing. The task count is the largest 32-bit
    // number, and the texts hold characters of two and four UTF-8 bytes.
    return {
        .mdPath = ".plans/features/FEAT-brave-otter-7K2M-crème/README.md",
        .itemDir = ".plans/features/FEAT-brave-otter-7K2M-crème",
        .folder = ".plans/features",
        .id = "FEAT-brave-otter-7K2M",
        .itemType = ItemType::feature,
        .title = QStringLiteral("Crème brûlée \U0001F389"),
        .status = "in-progress",
        .priority = "high",
        .created = "2025-01-31",
        .updated = "2025-02-14",
        .doneCount = 3,
        .taskCount = 4294967295u,
        .attachmentCount = 2,
        .hasFrontMatter = true,
        .implementation = "partial",
        .fix = "",
        .verified = false,
        .done = true,
        .approved = false,
        .approvedOn = "2025-02-01",
    };
}

// A plain Markdown file without front matter.
ItemSummary bareItem()
{
    // The values are positional and must follow the field order. Most optionals are absent, yet
    // the item type is set: an item can have a type without front matter.
    return {"notes/todo.md", std::nullopt, "notes", std::nullopt, ItemType::task, "todo", std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, 0, 2, 0, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt};
}

FolderNode folder(const QString& relPath, std::optional<QString> parent, std::uint32_t depth, FolderKind kind)
{
    // The name is whatever follows the last slash: ".plans/bugs" gives "bugs", and "src" stays
    // "src". The counts 1 to 4 all differ, so two fields swapped on the wire would be noticed.
    return {relPath, relPath.section('/', -1), parent, depth, kind != FolderKind::other, kind, 1, 2, 3, 4, true,
            kind == FolderKind::other ? "" : "marker"};
}

ModelHeader header(std::optional<double> blended, std::optional<QString> cachedNotice)
{
    // Only the two optionals vary between samples; the fixed values differ from field to field
    // where the type allows it.
    return {true, "anthropic/claude-sonnet-5", "Claude Sonnet 5", blended, "Auto · anthropic/claude-sonnet-5",
            "Auto picks…", true, false, cachedNotice};
}

Review review()
{
    // Holds an added line, an added empty line and a context line. The second file of the review
    // has no hunks and no text, so both the filled and the empty form are sent.
    const Hunk hunk{0, "@@ -1,0 +1,3 @@", {{"+", "a"}, {"+", ""}, {" ", "c"}}};
    return {{{"spec.md", false, true, {hunk, {1, "@@ -5,1 +7,1 @@", {{"-", "x"}}}}, "a\n\nc\n"},
             {"new.md", true, false, {}, ""}}};
}

Samples richSamples()
{
    using Event = AssistantEvent;
    // The size is the largest unsigned 64-bit number. It would not survive a trip through a signed
    // integer or a double.
    const AttachmentInfo image{"images/a b.png", AttachmentKind::image, 18446744073709551615u, "2025-01-02", "", true};
    const AttachmentInfo missing{"attachments/r.pdf", AttachmentKind::pdf, 0, "2024-12-31", "Rapport ✓", false};
    // One list per type, filled with values at the edges: absent next to empty, zero next to the
    // largest number, and no text next to non-ASCII text. The events cover the eleven variants,
    // with Finished in both its values. A new type, enum case or event variant needs an entry
    // here, or the round trip below will not test it.
    return {
        .itemSummaries = {fullItem(), bareItem()},
        .folderNodes = {folder(".plans", std::nullopt, 0, FolderKind::mixed),
                        folder(".plans/bugs", ".plans", 1, FolderKind::bugs),
                        folder("src", std::nullopt, 0, FolderKind::other)},
        .frontMatterInfos = {{},
                             {true, false, "BUG-0012", ItemType::bug, "T", "Done", "Low", "fixed", "wont-fix", true,
                              false, std::nullopt, 123}},
        .frontMatterEdits = {std::nullopt, FrontMatterEdit{5, 3, "abc"}, FrontMatterEdit{0, 0, ""}},
        .specFiles = {{"spec.md", "", "Repo", true}, {"backend/spec.md", "backend", "backend", false}},
        .repoScans = {{"/home/ü/repo", {folder("docs", std::nullopt, 0, FolderKind::features)}, {{"spec.md", "", "R", true}}},
                      {"/", {}, {}}},
        .initResults = {{}, {SpecFile{"spec.md", "", "R", false}, {folder(".plans", std::nullopt, 0, FolderKind::mixed)}}},
        .newItemTargets = {{".plans/features", ".plans", true, true, false}, {"plans/tasks", "plans", false, false, true}},
        .newItemResults = {{fullItem(), "This repo had no .plans folder, so Set Up created spec.md and .plans/ first."},
                           {bareItem(), std::nullopt}},
        .duplicateIds = {{"BUG-0001", {"a.md", "b/README.md"}}, {"TASK-0002", {}}},
        .itemTypes = {std::nullopt, ItemType::feature, ItemType::bug, ItemType::task},
        .folderKinds = {std::nullopt, FolderKind::features, FolderKind::bugs, FolderKind::tasks, FolderKind::mixed,
                        FolderKind::other},
        .itemFilters = {ItemFilter::all, ItemFilter::open, ItemFilter::done},
        .attachmentInfos = {image, missing},
        .addedAttachments = {{image, "images/a b.png", "![](images/a%20b.png)", "/r/.plans/x/images/a b.png"}},
        .attachmentSyncs = {{"---\nattachments: []\n---\n", false, {}}, {"t", true, {image, missing}}},
        .imageTargets = {{"/r/x/images/pasted-1.png", "images/pasted-1.png"}},
        .attachmentKinds = {AttachmentKind::image, AttachmentKind::word, AttachmentKind::excel,
                            AttachmentKind::powerPoint, AttachmentKind::pdf, AttachmentKind::markdown,
                            AttachmentKind::archive, AttachmentKind::text, AttachmentKind::log, AttachmentKind::other},
        // After "é" (two UTF-8 bytes, one UTF-16 unit) and "🎉" (four bytes, two units) the offsets part.
        .highlightSpans = {{0, 4, 0, 4, SpanKind::frontMatter}, {6, 12, 5, 10, SpanKind::itemId},
                           {4294967295u, 4294967295u, 0, 0, SpanKind::tableRow}},
        .modelInfos = {{"openai/gpt-6.1-sol", "GPT", -1, 0.000003, 1.5e-5, 200000, true, false},
                       {"m", "m", 0, 0.0, -0.0, 0, false, true}},
        .modelHeaders = {std::nullopt, header(std::nullopt, std::nullopt), header(7.5, "Using cached model choice")},
        .keyInfos = {{"sk-or…", std::nullopt, 0.25, true}, {"", 10.0, 0.0, false}},
        .aiErrorInfos = {{AiErrorKind::keyRejected, "rejected", false, "https://example.invalid/keys"},
                         {AiErrorKind::other, "", true, ""}},
        .askQuestions = {{"Which?", {"a", "b", "c", "d"}}, {"", {}}},
        .transcriptEntries = {{"user", "Hi"}, {"break", ""}},
        .reviews = {std::nullopt, Review{}, review()},
        .fileDecisions = {{"spec.md", {}}, {"a.md", {2, 0, 4294967295u}}},
        .applyResults = {{}, {{"a.md"}, {"b.md"}, {"c.md"}, {"a.md"}, {{"d.md", "It breaks the id rule."}}}},
        .assistantEvents = {Event{Event::Started{"check-progress"}}, Event{Event::ModelSelected{header(1.0, "x")}},
                            Event{Event::ModelCleared{true, "Auto · chosen when you send"}},
                            Event{Event::Notice{"n"}}, Event{Event::TextDelta{QStringLiteral("\U0001F389")}},
                            Event{Event::ToolActivity{"Read src/main.rs"}},
                            Event{Event::Questions{18446744073709551615u, {{"Q", {"y", "n"}}}}},
                            Event{Event::Cost{0.125}}, Event{Event::ReviewReady{review()}},
                            Event{Event::Error{{AiErrorKind::notApproved, "Approve it first.", false, ""}}},
                            Event{Event::Finished{true}}, Event{Event::Finished{false}}},
        .aiSettings = {{"auto", true, 3.0, 1.0, "Expand this spec."}, {"", false, 0.0, -2.5, ""}},
        .repoPrefs = {{"", 0.0}, {"open", 0.625}},
        .keyStatuses = {{true, "abcd", KeySource::secretStore, "keyring"}, {false, "", KeySource::none, "No key"},
                        {true, "wxyz", KeySource::environment, "env"}},
        .selftestSteps = {{1, "Set Up", true, ""}, {10, "Web toggle", false, "panicked"}},
    };
}

}  // namespace

TEST(BridgeRecords, EveryTypeRoundTripsThroughBothHalves)
{
    const Samples samples = richSamples();
    // The application writes the samples to bytes, the core reads them and writes its own values
    // back, and the application reads those. An error in either half therefore shows up as a
    // difference.
    const Samples echoed = testingEchoSamples(samples);
    // These three are compared on their own first, so that a failure points to one list; the
    // comparison of the whole Samples value further down covers the rest.
    EXPECT_EQ(echoed.itemSummaries, samples.itemSummaries);
    EXPECT_EQ(echoed.assistantEvents, samples.assistantEvents);
    EXPECT_EQ(echoed.aiSettings, samples.aiSettings);
    EXPECT_EQ(echoed, samples);
    EXPECT_EQ(qHash(echoed), qHash(samples));

    // The bytes too: nothing is normalised on the way.
    EXPECT_EQ(encode<FfiConverterTypeSamples>(echoed), encode<FfiConverterTypeSamples>(samples));
    // With no samples at all, the lists must come back empty and not fail on their zero counts.
    EXPECT_EQ(testingEchoSamples({}), Samples{});
}

TEST(BridgeRecords, ByteExamples)
{
    using Event = AssistantEvent;
    // An enum travels as a four-byte number, highest byte first, counted from 1 in the order of
    // its cases: bug is the second item type, so 2.
    expectWireForm<FfiConverterTypeItemType>(ItemType::bug, {0, 0, 0, 2});
    expectWireForm<FfiConverterTypeFolderKind>(FolderKind::other, {0, 0, 0, 5});
    expectWireForm<FfiConverterTypeItemFilter>(ItemFilter::open, {0, 0, 0, 2});
    // An optional starts with one tag byte, 0 for absent and 1 for present, and the value follows
    // only after a 1. A present false is therefore {1, 0} and stays distinct from absent.
    expectWireForm<FfiConverterOptionTypeItemType>(std::nullopt, {0});
    expectWireForm<FfiConverterOptionTypeItemType>(ItemType::task, {1, 0, 0, 0, 3});
    expectWireForm<FfiConverterOptionBool>(std::nullopt, {0});
    expectWireForm<FfiConverterOptionBool>(false, {1, 0});
    expectWireForm<FfiConverterOptionBool>(true, {1, 1});
    // Fields follow each other without names or padding: the numbers 5 and 3 in four bytes each,
    // then the text as its byte length 3 and its bytes.
    expectWireForm<FfiConverterTypeFrontMatterEdit>({5, 3, "abc"}, {0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 3, 0x61, 0x62, 0x63});
    // An error is written like an enum with a field: case number 3 for NotFound, then the message
    // with its length of 2.
    expectWireForm<FfiConverterTypeAgendoError>(AgendoError(AgendoError::Kind::NotFound, "ab"),
                                                {0, 0, 0, 3, 0, 0, 0, 2, 0x61, 0x62});
    // One byte for the absent spec file and a four-byte zero for the empty list of folders.
    expectWireForm<FfiConverterTypeInitResult>({}, {0, 0, 0, 0, 0});
    // "other" is the tenth case, 0x0A. Inserting a case before it would shift the numbers, and the
    // core and the application would then disagree on them.
    expectWireForm<FfiConverterTypeAttachmentKind>(AttachmentKind::other, {0, 0, 0, 0x0A});
    expectWireForm<FfiConverterTypeAttachmentKind>(AttachmentKind::powerPoint, {0, 0, 0, 4});
    expectWireForm<FfiConverterTypeSpanKind>(SpanKind::tableRow, {0, 0, 0, 0x14});
    expectWireForm<FfiConverterTypeSpanKind>(SpanKind::frontMatter, {0, 0, 0, 1});
    // The same stretch of text in two units: bytes 1 to 3 and UTF-16 units 1 to 2, as for an "é"
    // after one ASCII letter. The kind follows last, 0x13 being case 19.
    expectWireForm<FfiConverterTypeHighlightSpan>({1, 3, 1, 2, SpanKind::itemId},
                                                  {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x13});
    const Bytes sync = encode<FfiConverterTypeAttachmentSync>({"x", false, {}});
    // Only the tail is compared: the final four bytes are the count of the empty list.
    EXPECT_EQ(Bytes(sync.end() - 4, sync.end()), (Bytes{0, 0, 0, 0}));
    // An event is its case number followed by the fields of that variant alone. Finished is case
    // 11, 0x0B, with a single byte for its flag.
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::Finished{true}}, {0, 0, 0, 0x0B, 1});
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::Finished{false}}, {0, 0, 0, 0x0B, 0});
    // Doubles travel as their eight IEEE 754 bytes, highest first; 0.5 is 0x3FE0 followed by six
    // zero bytes.
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::Cost{0.5}}, {0, 0, 0, 8, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0});
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::ReviewReady{}}, {0, 0, 0, 9, 0, 0, 0, 0});
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::ModelCleared{false, "ab"}},
                                                   {0, 0, 0, 3, 0, 0, 0, 0, 2, 'a', 'b'});
    // The id takes eight bytes, so the 1 sits in the last of them; the four zeros after it are the
    // count of the empty list of questions.
    expectWireForm<FfiConverterTypeAssistantEvent>(Event{Event::Questions{1, {}}},
                                                   {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    expectWireForm<FfiConverterTypeFileDecision>({"a.md", {}}, concat({text("a.md"), {0, 0, 0, 0}}));
    // The two optionals are single zero bytes: one after the name for the missing blend, one at
    // the very end for the missing notice. The 1 and 0 before that last byte are the two plain
    // flags.
    expectWireForm<FfiConverterTypeModelHeader>(
        {false, "m", "M", std::nullopt, "m", "", true, false, std::nullopt},
        concat({{0}, text("m"), text("M"), {0}, text("m"), text(""), {1, 0, 0}}));
    // 3.0 is 0x4008 and 1.0 is 0x3FF0, each followed by six zero bytes. The differing weights also
    // pin down which of the two is written first.
    expectWireForm<FfiConverterTypeAiSettings>({"auto", true, 3.0, 1.0, "x"},
                                               concat({text("auto"), {1}, {0x40, 0x08, 0, 0, 0, 0, 0, 0},
                                                       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, text("x")}));
    expectWireForm<FfiConverterTypeKeyStatus>({true, "abcd", KeySource::environment, "d"},
                                              concat({{1}, text("abcd"), {0, 0, 0, 2}, text("d")}));
    expectWireForm<FfiConverterSequenceTypeSelftestStep>({}, {0, 0, 0, 0});
}

TEST(BridgeRecords, TheApplicationRefusesWhatNoCaseOrTagAllows)
{
    using Kind = BridgeInternalError::Kind;
    // The converter object is passed only for its type: decltype finds the static lift, and the
    // value read is thrown away. This gives all the converters one common signature for the table.
    const auto lifter = [](auto converter) {
        return [](ByteBuffer buffer) { decltype(converter)::lift(buffer); };
    };
    const auto itemType = lifter(FfiConverterTypeItemType());
    const auto folderKind = lifter(FfiConverterTypeFolderKind());
    const auto event = lifter(FfiConverterTypeAssistantEvent());
    // Enums are tried just outside their range, at 0 or one past the last case. Other rows put the
    // bad value deeper: KeyStatus is sound up to its nested KeySource, and the header reads a flag
    // and two texts before it meets tag 2. The cut-off edit announces three bytes of text but
    // holds two. In the last row 3 is a valid item type, so only the leftover byte is refused.
    const RefusedLift cases[] = {
        {"ItemType 4", {0, 0, 0, 4}, itemType, Kind::unexpectedEnumCase},
        {"FolderKind 0", {0, 0, 0, 0}, folderKind, Kind::unexpectedEnumCase},
        {"FolderKind 6", {0, 0, 0, 6}, folderKind, Kind::unexpectedEnumCase},
        {"FolderKind -1", {0xFF, 0xFF, 0xFF, 0xFF}, folderKind, Kind::unexpectedEnumCase},
        {"ItemFilter 4", {0, 0, 0, 4}, lifter(FfiConverterTypeItemFilter()), Kind::unexpectedEnumCase},
        {"AttachmentKind 0", {0, 0, 0, 0}, lifter(FfiConverterTypeAttachmentKind()), Kind::unexpectedEnumCase},
        {"AttachmentKind 11", {0, 0, 0, 11}, lifter(FfiConverterTypeAttachmentKind()), Kind::unexpectedEnumCase},
        {"AiErrorKind 8", {0, 0, 0, 8}, lifter(FfiConverterTypeAiErrorKind()), Kind::unexpectedEnumCase},
        {"SpanKind 21", {0, 0, 0, 21}, lifter(FfiConverterTypeSpanKind()), Kind::unexpectedEnumCase},
        {"AssistantEvent 0", {0, 0, 0, 0, 1}, event, Kind::unexpectedEnumCase},
        {"AssistantEvent 12", {0, 0, 0, 12, 1}, event, Kind::unexpectedEnumCase},
        {"KeySource 0", {0, 0, 0, 0}, lifter(FfiConverterTypeKeySource()), Kind::unexpectedEnumCase},
        {"KeyStatus with KeySource 4", concat({{1}, text("abcd"), {0, 0, 0, 4}, text("d")}),
         lifter(FfiConverterTypeKeyStatus()), Kind::unexpectedEnumCase},
        {"optional tag 2 in a header", concat({{0}, text("m"), text("M"), {2}}), lifter(FfiConverterTypeModelHeader()),
         Kind::unexpectedOptionalTag},
        {"event cut off in its field", {0, 0, 0, 11}, event, Kind::bufferOverflow},
        {"record cut off in its last field", {0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 3, 'a', 'b'},
         lifter(FfiConverterTypeFrontMatterEdit()), Kind::bufferOverflow},
        {"one byte too many", {0, 0, 0, 3, 0}, itemType, Kind::incompleteData},
    };
    expectRefused(cases);

    // A Boolean byte other than 0 reads as true here; the core refuses it.
    EXPECT_TRUE(FfiConverterTypeSelftestStep_lift(makeByteBuffer(concat({{0, 0, 0, 1}, text("s"), {2}, text("")}))).passed);
}

TEST(BridgeRecords, AnErrorBufferWithAnUnknownCaseIsNotAnAgendoError)
{
    CallStatus status{};
    status.code = CALL_STATUS_ERROR;
    // Case 6 does not exist, though the empty message after it is well formed. The handler cannot
    // build an AgendoError from this, so the caller must see the bridge's own error instead.
    status.errorBuf = makeByteBuffer(Bytes{0, 0, 0, 6, 0, 0, 0, 0});
    try {
        checkCallStatus(status, agendoErrorHandler);
        ADD_FAILURE() << "no error";
    } catch (const BridgeInternalError& error) {
        EXPECT_EQ(error.kind(), BridgeInternalError::Kind::unexpectedEnumCase);
    }

    // The status is used again and its code still says "error", but it needs a fresh buffer: the
    // first one was handed over for reading.
    status.errorBuf = makeByteBuffer(Bytes{0, 0, 0, 1, 0, 0, 0, 0});
    try {
        checkCallStatus(status, agendoErrorHandler);
        ADD_FAILURE() << "no error";
    } catch (const AgendoError& error) {
        // Case 1 with an empty message is a proper Io error. The two lines below show that kind
        // and message both take part in the comparison, down to a single space.
        EXPECT_EQ(error, AgendoError(AgendoError::Kind::Io, ""));
        EXPECT_NE(error, AgendoError(AgendoError::Kind::Invalid, ""));
        EXPECT_NE(error, AgendoError(AgendoError::Kind::Io, " "));
    }
    expectEqualAndHashAlike(AgendoError(AgendoError::Kind::NotFound, "x"), AgendoError(AgendoError::Kind::NotFound, "x"));
}

TEST(BridgeRecords, ArgumentsTheCoreCannotReadFailTheCall)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    };
    const Bytes item = encode<FfiConverterTypeItemSummary>(fullItem());
    // A correct item plus one byte, so that only the check for leftover data can refuse it.
    Bytes junk = item;
    junk.push_back(0);
    // Paths, title and three counts; then has_front_matter, and six absent optionals.
    const auto minimal = [](std::uint8_t hasFrontMatter) {
        // Built by hand because the converter writes a bool as 0 or 1 only. The run of twelve
        // zeros is the three counts of four bytes each.
        return concat({text("a.md"), {0}, text("f"), {0, 0}, text("t"), {0, 0, 0, 0}, Bytes(12, 0), {hasFrontMatter},
                       Bytes(6, 0)});
    };
    // Proves that the hand-made bytes are sound with a flag of 1. When the same bytes fail with 2,
    // the flag is the only possible reason.
    ASSERT_EQ(FfiConverterTypeItemSummary_lift(makeByteBuffer(minimal(1))).title, "t");
    // The messages give the bytes left and the bytes needed. The last field is the date
    // "2025-02-01", ten bytes long, so cutting one off leaves 9 < 10. With no bytes at all, the
    // four-byte length of the first text is already missing: 0 < 4.
    const Case cases[] = {
        {"Boolean 2", minimal(2), "Failed to convert arg 'item': unexpected byte for Boolean"},
        {"one byte too many", junk, "Failed to convert arg 'item': junk data left in buffer after lifting (count: 1)"},
        {"cut off", Bytes(item.begin(), item.end() - 1),
         "Failed to convert arg 'item': not enough bytes remaining in buffer (9 < 10)"},
        {"empty", {}, "Failed to convert arg 'item': not enough bytes remaining in buffer (0 < 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallStatus status{};
        const std::int8_t finished = agendo_core_fn_func_testing_item_is_finished(makeByteBuffer(c.bytes), &status);
        // The return value of a failed call is 0, the same as a plain "no". Only the status tells
        // the two apart, so it has to be checked before the result is believed.
        EXPECT_EQ(finished, 0);
        ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
        try {
            // The handler for AgendoError is passed in, yet an unexpected error must bypass it:
            // its buffer holds a plain message and not an encoded AgendoError.
            checkCallStatus(status, agendoErrorHandler);
            ADD_FAILURE() << "no error";
        } catch (const BridgeInternalError& error) {
            EXPECT_EQ(error.kind(), BridgeInternalError::Kind::corePanic);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // The control for the refused cases: with readable bytes the same function answers. fullItem()
    // has "done" set to true, while bareItem() leaves it absent, which must count as not finished.
    EXPECT_TRUE(testingItemIsFinished(fullItem()));
    EXPECT_FALSE(testingItemIsFinished(bareItem()));
}

TEST(BridgeRecords, EqualityCoversEveryFieldAndHashingAgrees)
{
    // Absent and false differ.
    ItemSummary absent = bareItem();
    ItemSummary notApproved = absent;
    notApproved.approved = false;
    EXPECT_NE(absent, notApproved);
    // The difference must survive the wire as well: absent is the single byte 0, a present false
    // the two bytes 1 and 0.
    EXPECT_NE(encode<FfiConverterTypeItemSummary>(absent), encode<FfiConverterTypeItemSummary>(notApproved));
    ItemSummary stillAbsent = bareItem();
    expectEqualAndHashAlike(absent, stillAbsent);
    // A plain count changes here, to show that the comparison does not stop at the optionals.
    stillAbsent.attachmentCount = 1;
    EXPECT_NE(absent, stillAbsent);

    // Lists are equal only in the same order.
    const QList<ItemSummary> items = {fullItem(), bareItem()};
    const QList<ItemSummary> reordered = {bareItem(), fullItem()};
    EXPECT_NE(items, reordered);
    // The order also counts inside a record: the same two files swapped make a different review.
    EXPECT_NE((Review{{review().files[1], review().files[0]}}), review());
    expectEqualAndHashAlike(review(), review());

    // Presence of an optional text matters even when the rest is equal.
    EXPECT_NE(header(1.0, std::nullopt), header(1.0, ""));

    // Doubles compare as numbers: both zeros alike, NaN equal to nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.0 and -0.0 are equal but differ in their sign bit. A hash taken from the raw bytes would
    // give two results for equal values and break lookups in a hash table.
    expectEqualAndHashAlike(AiSettings{"auto", true, 0.0, 1.0, ""}, AiSettings{"auto", true, -0.0, 1.0, ""});
    expectEqualAndHashAlike(ModelInfo{"m", "m", 0, 0.0, 0.0, 0, false, false},
                            ModelInfo{"m", "m", 0, -0.0, 0.0, 0, false, false});
    const AiSettings withNan{"auto", true, nan, 1.0, ""};
    // Written with == because EXPECT_NE would test the other operator. A record holding NaN is not
    // even equal to itself, so it cannot be found again by value.
    EXPECT_FALSE(withNan == withNan);
    const AssistantEvent cost{AssistantEvent::Cost{nan}};
    EXPECT_FALSE(cost == cost);
    // Two variants carrying the same text still differ: the comparison looks at which case it is
    // before it looks at the field.
    EXPECT_NE(AssistantEvent{AssistantEvent::TextDelta{"a"}}, AssistantEvent{AssistantEvent::Notice{"a"}});
    expectEqualAndHashAlike(AssistantEvent{AssistantEvent::Cost{0.0}}, AssistantEvent{AssistantEvent::Cost{-0.0}});

    // Settings records compare texts as canonically equivalent Unicode; the others code unit by code unit.
    const QString composed = QStringLiteral("caf\u00E9");
    // The same word in two spellings: "é" as one unit, or as "e" followed by a combining accent.
    // They have four and five units, so comparing unit by unit tells them apart.
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Because these two count as equal, the hash must ignore the spelling too. Hashing the raw
    // units here would break the rule that equal values hash alike.
    expectEqualAndHashAlike(AiSettings{composed, true, 3.0, 1.0, ""}, AiSettings{decomposed, true, 3.0, 1.0, ""});
    expectEqualAndHashAlike(RepoPrefs{composed, 0.5}, RepoPrefs{decomposed, 0.5});
    expectEqualAndHashAlike(SelftestStep{1, composed, true, ""}, SelftestStep{1, decomposed, true, ""});
    EXPECT_NE((KeyStatus{true, "abcd", KeySource::secretStore, ""}), (KeyStatus{true, "abcd", KeySource::environment, ""}));
    // Canonical equivalence forgives only the spelling of a character; an extra space is still a
    // difference.
    EXPECT_NE((RepoPrefs{composed, 0.5}), (RepoPrefs{composed + " ", 0.5}));
    ItemSummary decomposedTitle = absent;
    decomposedTitle.title = decomposed;
    // Changes the value that the checks further up rely on, so this has to stay after them.
    absent.title = composed;
    // Items follow the strict rule: the two titles look the same on screen, yet the records
    // differ.
    EXPECT_NE(absent, decomposedTitle);
}
