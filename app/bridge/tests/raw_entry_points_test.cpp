// The shared core's C entry points called directly with arguments that no
// wrapper would lower: each call must end with code 2 naming the argument,
// return a zero result and leave the repo on disk as it was.
#include "agendo_core_wrappers.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

using namespace agendo::ui;
using agendo::test::snapshot;
namespace fs = std::filesystem;

namespace {

// Passes the bytes exactly as given, with no converter in between, so a test can build encodings
// that a converter would never write.
ByteBuffer rawBytes(std::initializer_list<std::uint8_t> bytes)
{
    return makeByteBuffer(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

ByteBuffer text(const QString& value)
{
    return FfiConverterString::lower(value);
}

// An enum argument holding `tag`, whether or not a case has it.
ByteBuffer enumTag(std::int32_t tag)
{
    // The tag takes four bytes, highest first: 4 becomes 0, 0, 0, 4.
    ByteWriter writer;
    writer.writeInt(tag);
    return makeByteBuffer(writer.bytes());
}

// A zero result owns no memory, so the cases below have nothing to release after checking it.
bool isZero(ByteBuffer buffer)
{
    return buffer.capacity == 0 && buffer.len == 0 && buffer.data == nullptr;
}

std::string takeMessage(CallStatus& status)
{
    const ByteBuffer buffer = status.errorBuf;
    std::string message(reinterpret_cast<const char*>(buffer.data), std::size_t(buffer.len));
    deallocate(buffer);
    // Clearing the field keeps the status from pointing at the bytes just released.
    status.errorBuf = {};
    return message;
}

// A set-up repo with one feature, and a raw handle of it.
class RawEntryPoints : public testing::Test {
protected:
    RawEntryPoints()
    {
        // The item is created through the ordinary wrapper first, so the raw handle opens a repo
        // that is already set up. The checks here are EXPECT because gtest's ASSERT macros cannot
        // be used in a constructor.
        item = AgendoRepo::open(temp.path())->createItemFor(ItemType::feature, "Login", std::nullopt).item;
        CallStatus status{};
        handle = agendo_core_fn_constructor_agendorepo_open(text(temp.path()), &status);
        EXPECT_EQ(status.code, CALL_STATUS_SUCCESS);
        EXPECT_NE(handle, nullptr);
    }

    ~RawEntryPoints() override
    {
        // The destructor body runs before the members are destroyed, so the handle is released
        // while the folder still exists.
        CallStatus status{};
        agendo_core_fn_free_agendorepo(handle, &status);
        EXPECT_EQ(status.code, CALL_STATUS_SUCCESS);
    }

    // The reference that one method call consumes.
    void* clone() const
    {
        // A method call releases the reference it is given, even when its arguments are refused.
        // Passing the handle itself would use up the fixture's own reference and leave later calls
        // with a dead object.
        CallStatus status{};
        void* reference = agendo_core_fn_clone_agendorepo(handle, &status);
        EXPECT_EQ(status.code, CALL_STATUS_SUCCESS);
        return reference;
    }

    fs::path root() const { return temp.path().toStdString(); }

    QTemporaryDir temp;
    ItemSummary item;
    void* handle = nullptr;
};

}  // namespace

TEST_F(RawEntryPoints, UnliftableArgumentsFailWithTheirNameAndChangeNothing)
{
    const QString folder = item.folder;
    struct Case {
        const char* what;
        // The entry points return different types, a buffer or a single byte. Each case reduces
        // its result to "was it zero", so one loop can run them all.
        std::function<bool(CallStatus*)> callReturnsZero;
        std::string message;
    };
    // The lambdas run only in the loop further down, so each clone is made right before the call
    // that consumes it. They capture by reference, which holds because the table does not outlive
    // this function.
    const Case cases[] = {
        {"Boolean 2 for a text edit",
         [&](CallStatus* s) { return isZero(agendo_core_fn_func_set_approved_in_text(text("---\n---\n"), 2, s)); },
         "Failed to convert arg 'approved': unexpected byte for Boolean"},
        {"Boolean 2 for a repo item",
         [&](CallStatus* s) {
             return isZero(agendo_core_fn_method_agendorepo_set_approved(clone(), text(item.mdPath), 2, s));
         },
         "Failed to convert arg 'approved': unexpected byte for Boolean"},
        {"Boolean 255 for the subfolders",
         [&](CallStatus* s) {
             // The lone 0 byte is a valid absent optional and the name is valid too, so only the
             // last argument can fail. The byte 0xFF arrives as -1 in the signed parameter.
             return isZero(
                 agendo_core_fn_method_agendorepo_create_folder_tree(clone(), rawBytes({0}), text("Roadmap"), std::int8_t(0xFF), s));
         },
         "Failed to convert arg 'with_subfolders': unexpected byte for Boolean"},
        {"item type 4 of a free function",
         [&](CallStatus* s) { return isZero(agendo_core_fn_func_statuses_for(enumTag(4), s)); },
         "Failed to convert arg 'item_type': Invalid ItemType enum value: 4"},
        {"item type 4 of a method",
         [&](CallStatus* s) { return isZero(agendo_core_fn_method_agendorepo_next_id(clone(), enumTag(4), s)); },
         "Failed to convert arg 'item_type': Invalid ItemType enum value: 4"},
        {"filter 4",
         [&](CallStatus* s) {
             // The tags of ItemFilter run from 1 to 3, so 4 is the first with no case; for
             // FolderKind below it is 6.
             return isZero(agendo_core_fn_method_agendorepo_items(clone(), text(folder), enumTag(4), s));
         },
         "Failed to convert arg 'filter': Invalid ItemFilter enum value: 4"},
        {"folder kind 6",
         [&](CallStatus* s) {
             return isZero(agendo_core_fn_method_agendorepo_set_folder_kind(clone(), text(folder), enumTag(6), s));
         },
         "Failed to convert arg 'kind': Invalid FolderKind enum value: 6"},
        {"optional tag 2 for the folder to set up",
         [&](CallStatus* s) { return isZero(agendo_core_fn_method_agendorepo_initialize(clone(), rawBytes({2}), s)); },
         "Failed to convert arg 'dir': unexpected tag byte for Option"},
        {"optional tag 2 for the selection, after good arguments",
         [&](CallStatus* s) {
             // The item type and the title are good, and the selection is read last: its tag may
             // be 0 or 1 only. The call must not have created "Another" by the time it notices.
             return isZero(agendo_core_fn_method_agendorepo_create_item_for(clone(), enumTag(1), text("Another"),
                                                                            rawBytes({2}), s));
         },
         "Failed to convert arg 'selection': unexpected tag byte for Option"},
        {"one byte after an item",
         [&](CallStatus* s) {
             // A correct item followed by one spare byte. The core must refuse it instead of
             // ignoring the rest. This function returns a byte, so the result is compared with 0
             // directly.
             ByteWriter writer;
             FfiConverterTypeItemSummary::write(item, writer);
             writer.writeInt<std::uint8_t>(0);
             return agendo_core_fn_func_item_is_approved(makeByteBuffer(writer.bytes()), s) == 0;
         },
         "Failed to convert arg 'item': junk data left in buffer after lifting (count: 1)"},
        {"negative count of ids",
         [&](CallStatus* s) {
             // The count is a signed 32-bit number, so four 0xFF bytes read as -1, which must be
             // refused before it is used as a size.
             return isZero(agendo_core_fn_method_agendorepo_approve(clone(), rawBytes({0xFF, 0xFF, 0xFF, 0xFF}), s));
         },
         "Failed to convert arg 'ids': out of range integral type conversion attempted"},
    };

    const auto before = snapshot(root());
    // Guards against an empty snapshot, which would equal every later empty one and make the
    // comparisons below worthless.
    ASSERT_TRUE(before.contains(item.mdPath.toStdString()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallStatus status{};
        EXPECT_TRUE(c.callReturnsZero(&status));
        // Stops the test if the call did not fail as expected, because takeMessage() reads an
        // error buffer that only a failure fills.
        ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
        EXPECT_EQ(takeMessage(status), c.message);
        // Compared after each case and not once at the end, so a change on disk is blamed on the
        // call that made it.
        EXPECT_EQ(snapshot(root()), before);
    }

    // The same handle still works, and a well-formed call does change the disk.
    CallStatus status{};
    // Run last on purpose. It shows that the refused calls released only their clones, and that a
    // snapshot really notices a change, without which the equal ones above would prove little.
    const ItemSummary approved = FfiConverterTypeItemSummary::lift(
        agendo_core_fn_method_agendorepo_set_approved(clone(), text(item.mdPath), 1, &status));
    ASSERT_EQ(status.code, CALL_STATUS_SUCCESS);
    EXPECT_EQ(approved.approved, true);
    EXPECT_NE(snapshot(root()), before);
}
