// Wrappers of core objects: each owns one reference, each call passes a clone
// that the core releases, and the object goes with the last wrapper.
#include "bridge_testing_entry_points.h"
#include "bridge_testing_wrappers.h"
#include "wire_testing.h"

#include "bridge/agendo_error.h"

#include <gtest/gtest.h>

using namespace agendo::ui;
using namespace agendo::ui::wire_testing;

namespace {

// Copies by explicit length before the buffer is released. The status keeps its old pointer
// afterwards, so call this once per failed call.
std::string takeMessage(CallStatus& status)
{
    std::string message(reinterpret_cast<const char*>(status.errorBuf.data), status.errorBuf.len);
    deallocate(status.errorBuf);
    return message;
}

// Answers without the core.
class FakeCounter : public Counter {
public:
    // The NoPointer constructor builds a Counter with no core object behind it. That works only as
    // long as the calls made on it are overridden; add() doubles, so its answers differ from a
    // counter that sums.
    FakeCounter() : Counter(NoPointer()) {}
    std::uint32_t add(std::uint32_t amount) override { return amount * 2; }
    void fail(const QString& message) override { throw AgendoError(AgendoError::Kind::Invalid, message); }
    QString titleOf(const ItemSummary& item) override { return item.title; }
};

ItemSummary titled(const QString& title)
{
    // The values are positional, so they must follow the field order of ItemSummary. Only the
    // title matters to these tests.
    return {"a.md", std::nullopt, "f", std::nullopt, std::nullopt, title, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, 0, 0, 0, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt};
}

}  // namespace

TEST(BridgeObjectHandles, CallsLeaveTheCountWhereItWas)
{
    // The number of live counters is shared by the whole core, so the checks below hold only when
    // it starts at zero.
    ASSERT_EQ(testingLiveCounters(), 0u);
    {
        const auto counter = std::make_shared<Counter>(5);
        // The wrapper's reference and the one the call holds.
        EXPECT_EQ(testingReferenceCount(counter), 2u);
        // The counter started at 5, so adding 2 gives 7. The count afterwards shows that the clone
        // made for the call was released again.
        EXPECT_EQ(counter->add(2), 7u);
        EXPECT_EQ(counter->titleOf(titled("T")), "T");
        EXPECT_EQ(testingReferenceCount(counter), 2u);

        try {
            counter->fail("No.");
            ADD_FAILURE() << "no error";
        } catch (const AgendoError& error) {
            EXPECT_EQ(error, AgendoError(AgendoError::Kind::Invalid, "No."));
        }
        EXPECT_EQ(testingReferenceCount(counter), 2u);

        // An argument the core cannot read: the call fails and still releases its clone.
        CallStatus status{};
        // The four zeros read as a first text of length 0. The next field is an optional whose tag
        // needs one byte, and none is left, hence "(0 < 1)" in the message.
        const Bytes junk = {0, 0, 0, 0};
        agendo_core_fn_method_counter_title_of(counter->clonePointer(), makeByteBuffer(junk), &status);
        ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
        EXPECT_EQ(takeMessage(status), "Failed to convert arg 'item': not enough bytes remaining in buffer (0 < 1)");
        EXPECT_EQ(testingReferenceCount(counter), 2u);
        EXPECT_EQ(testingLiveCounters(), 1u);
    }
    // Leaving the block drops the last wrapper, and the core object must go with it.
    EXPECT_EQ(testingLiveCounters(), 0u);
}

TEST(BridgeObjectHandles, CloneKeepsTheAddress)
{
    const auto counter = testingCounter(1);
    // Cloning adds a reference to the same object and copies nothing. The wrapper, the two clones
    // and the one held by the counting call make 4.
    void* first = counter->clonePointer();
    void* second = counter->clonePointer();
    EXPECT_EQ(first, second);
    EXPECT_EQ(testingReferenceCount(counter), 4u);

    CallStatus status{};
    // A raw clone has no wrapper to release it, so the test gives it back by hand.
    agendo_core_fn_free_counter(first, &status);
    EXPECT_EQ(status.code, 0);
    {
        // Lifting takes over the reference that "second" already holds and adds none: counter,
        // survivor and the counting call make 3. "second" must not be freed as well.
        const auto survivor = FfiConverterTypeCounter::lift(second);
        EXPECT_EQ(testingReferenceCount(survivor), 3u);
    }
    EXPECT_EQ(testingReferenceCount(counter), 2u);
    EXPECT_EQ(testingLiveCounters(), 1u);
}

TEST(BridgeObjectHandles, FailingConstructorsLeaveNothingBehind)
{
    try {
        Counter::refused("Not today.");
        ADD_FAILURE() << "no error";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error, AgendoError(AgendoError::Kind::Invalid, "Not today."));
    }
    // The refused constructor must not leave a half-made object alive in the core.
    EXPECT_EQ(testingLiveCounters(), 0u);
}

TEST(BridgeObjectHandles, FreeOfNullIsRefused)
{
    const auto counter = std::make_shared<Counter>(1);
    CallStatus status{};
    // The core reports the null pointer through the status instead of crashing, and the counter
    // that does exist keeps its count.
    agendo_core_fn_free_counter(nullptr, &status);
    ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
    EXPECT_EQ(takeMessage(status), "assertion failed: !ptr.is_null()");
    EXPECT_EQ(testingReferenceCount(counter), 2u);
}

TEST(BridgeObjectHandles, HandlesInBuffers)
{
    const auto counter = std::make_shared<Counter>(1);
    ByteWriter writer;
    // Writing stores an 8-byte handle and takes a reference for the buffer: wrapper, buffer and
    // counting call make 3.
    FfiConverterTypeCounter::write(counter, writer);
    ASSERT_EQ(writer.bytes().size(), 8u);
    EXPECT_EQ(testingReferenceCount(counter), 3u);
    {
        ByteReader reader(writer.bytes());
        // Reading takes over the buffer's reference, so the count stays at 3 and falls to 2 once
        // "read" is gone. A written handle must therefore be read exactly once: never reading it
        // leaks the object, and reading it twice would release it twice.
        const auto read = FfiConverterTypeCounter::read(reader);
        EXPECT_EQ(read->add(1), 2u);
        EXPECT_EQ(testingReferenceCount(counter), 3u);
    }
    EXPECT_EQ(testingReferenceCount(counter), 2u);

    // Eight zero bytes have the right size but name no object, so the failure must come from the
    // null check and not from a short buffer.
    const Bytes zero(8, 0);
    ByteReader reader(zero);
    try {
        FfiConverterTypeCounter::read(reader);
        ADD_FAILURE() << "read a null handle";
    } catch (const BridgeInternalError& error) {
        EXPECT_EQ(error.kind(), BridgeInternalError::Kind::unexpectedNullPointer);
    }
}

TEST(BridgeObjectHandles, ASubclassWithoutAHandleNeedsNoCore)
{
    const std::shared_ptr<CounterProtocol> fake = std::make_shared<FakeCounter>();
    EXPECT_EQ(fake->add(4), 8u);
    EXPECT_EQ(fake->titleOf(titled("x")), "x");
    EXPECT_THROW(fake->fail("no"), AgendoError);
    // Asking for the missing handle ends the process with a message. The macro runs this in a
    // child process, so the other tests go on.
    EXPECT_DEATH(FakeCounter().clonePointer(), "without a handle");
}
