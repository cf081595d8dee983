// The future of an asynchronous entry point driven by hand through the core's
// future functions, with a call that waits on a gate the test opens, and by
// the application's driver; the two real asynchronous calls against the
// scripted mock service.
#include "bridge/agendo_error.h"
#include "bridge_testing_entry_points.h"
#include "bridge_testing_wrappers.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace agendo::ui;

namespace {

// Records every continuation callback: (data, poll result).
struct Callbacks {
    // The callback gets a number and no object, so its records have to be static. They are shared
    // by all tests of this fixture, which is why each one starts with reset().
    static inline std::mutex mutex;
    static inline std::condition_variable arrived;
    static inline std::vector<std::pair<std::uint64_t, std::int8_t>> calls;

    // May run on a thread of the core, hence the lock. It is released before the notification so
    // that a woken waiter does not block on it at once.
    static void record(std::uint64_t data, std::int8_t poll)
    {
        {
            std::lock_guard lock(mutex);
            calls.emplace_back(data, poll);
        }
        arrived.notify_all();
    }

    // Returns a copy taken under the lock, so callers can inspect it freely. The count is checked
    // before waiting, which means a callback that came early is not missed. There is no time
    // limit: a callback that never arrives hangs the test.
    static std::vector<std::pair<std::uint64_t, std::int8_t>> waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return calls.size() >= count; });
        return calls;
    }

    static void reset()
    {
        std::lock_guard lock(mutex);
        calls.clear();
    }
};

class BridgeFutures : public testing::Test {
protected:
    void SetUp() override
    {
        ensureAgendoCoreInitialized();
        // Records left over from an earlier test would satisfy waitFor() too soon.
        Callbacks::reset();
    }

    // Calls the C function directly and returns the raw future. Nothing frees it automatically, so
    // each test has to pass it to the free function itself.
    std::uint64_t start(const QString& text) { return agendo_core_fn_func_testing_gated_echo(FfiConverterString::lower(text)); }
};

QString takeText(ByteBuffer buffer)
{
    return FfiConverterString::lift(buffer);
}

}  // namespace

TEST_F(BridgeFutures, APollWaitsForTheWakeThenTheNextPollIsReady)
{
    const auto future = start("hello");
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 7);
    {
        // The check must come before the gate opens, and under the lock, since a callback could
        // arrive from another thread.
        std::lock_guard lock(Callbacks::mutex);
        EXPECT_TRUE(Callbacks::calls.empty()) << "the call is still waiting on the gate";
    }
    testingReleaseGate();
    // The first number is the data passed to the poll, which tells the polls apart. A poll result
    // of 1 means "poll again" and 0 means "ready", so a wake alone does not yet permit complete.
    EXPECT_EQ(Callbacks::waitFor(1).back(), (std::pair<std::uint64_t, std::int8_t>{7, 1}));

    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 8);
    EXPECT_EQ(Callbacks::waitFor(2).back(), (std::pair<std::uint64_t, std::int8_t>{8, 0})) << "answered before returning";

    CallStatus status{};
    // Complete moves the result out. The future itself stays allocated until it is freed, which is
    // why a second complete can still be asked and answers "cancelled".
    EXPECT_EQ(takeText(ffi_agendo_core_future_complete_buffer(future, &status)), "hello");
    EXPECT_EQ(status.code, CALL_STATUS_SUCCESS);
    CallStatus again{};
    ffi_agendo_core_future_complete_buffer(future, &again);
    EXPECT_EQ(again.code, CALL_STATUS_CANCELLED) << "a second complete finds no result";
    ffi_agendo_core_future_free_buffer(future);
}

TEST_F(BridgeFutures, CompletingBeforeTheEndIsCancelledAndFreeAnswersAWaitingPoll)
{
    const auto future = start("x");
    CallStatus status{};
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 1);
    // The gate is still shut, so there is no result to take: the status says cancelled and the
    // returned buffer holds no data.
    const ByteBuffer none = ffi_agendo_core_future_complete_buffer(future, &status);
    EXPECT_EQ(status.code, CALL_STATUS_CANCELLED);
    EXPECT_EQ(none.data, nullptr);
    ffi_agendo_core_future_free_buffer(future);
    // Freeing the future must not lose the registered callback; the caller waiting on data 1 is
    // told 0, which ends its wait.
    EXPECT_EQ(Callbacks::waitFor(1).back(), (std::pair<std::uint64_t, std::int8_t>{1, 0}));
    testingReleaseGate();  // lets the call end; its result is dropped
}

TEST_F(BridgeFutures, APollAfterCancelIsReadyAtOnce)
{
    const auto future = start("x");
    // The gate is never opened here, so the 0 below can only come from the cancellation.
    ffi_agendo_core_future_cancel_buffer(future);
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 3);
    EXPECT_EQ(Callbacks::waitFor(1).back(), (std::pair<std::uint64_t, std::int8_t>{3, 0}));
    ffi_agendo_core_future_free_buffer(future);
}

TEST_F(BridgeFutures, ASecondPollWhileOneWaitsAnswersTheFirstWithZero)
{
    const auto future = start("x");
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 1);
    // Only one callback can wait at a time. The second poll takes the place, and the first is
    // answered with 0 at once, while the gate is still shut.
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 2);
    EXPECT_EQ(Callbacks::waitFor(1).front(), (std::pair<std::uint64_t, std::int8_t>{1, 0}));
    testingReleaseGate();
    // The wake goes to the poll that is still waiting, data 2, and carries 1 like an ordinary
    // wake.
    EXPECT_EQ(Callbacks::waitFor(2).back(), (std::pair<std::uint64_t, std::int8_t>{2, 1}));
    ffi_agendo_core_future_free_buffer(future);
}

TEST_F(BridgeFutures, AnArgumentThatDoesNotLiftFinishesAtTheFirstPoll)
{
    const ByteBuffer broken{0, 5, nullptr};  // a length without data
    // The entry point has no status argument, so it returns a future even for a bad argument. The
    // error is held until complete hands it out.
    const auto future = agendo_core_fn_func_testing_gated_echo(broken);
    ffi_agendo_core_future_poll_buffer(future, Callbacks::record, 4);
    EXPECT_EQ(Callbacks::waitFor(1).back(), (std::pair<std::uint64_t, std::int8_t>{4, 0}));
    CallStatus status{};
    ffi_agendo_core_future_complete_buffer(future, &status);
    ffi_agendo_core_future_free_buffer(future);
    // The error buffer belongs to the caller by now and stays readable after the future has been
    // freed.
    ASSERT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
    EXPECT_TRUE(takeText(status.errorBuf).startsWith("Failed to convert arg 'text': "));
}

TEST_F(BridgeFutures, TheDriverReturnsTheValueOrThrowsTheDeclaredError)
{
    // The call starts while the gate is shut, so the driver has to get through a wait and a wake
    // before the result arrives.
    auto ok = testingGatedEcho("done");
    testingReleaseGate();
    EXPECT_EQ(ok.result(), "done");

    // The text "fail" makes the gated call end in its declared error, which the driver turns into
    // an exception on waiting.
    auto failed = testingGatedEcho("fail");
    testingReleaseGate();
    try {
        failed.waitForFinished();
        ADD_FAILURE() << "expected AgendoError";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error.msg(), "gated failure");
    }
}

// Qt's global thread pool is gone for good once a QCoreApplication ended;
// a wait on a future that went through it crashed.
TEST(BridgeAsyncCalls, AResultIsAwaitedAfterAnApplicationObjectHasComeAndGone)
{
    {
        // QCoreApplication keeps references to argc and argv, so both must be declared before it
        // and outlive it. The inner block ends its life before the call below starts.
        int argc = 1;
        char name[] = "bridge_tests";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
    }
    auto echo = testingGatedEcho("after");
    testingReleaseGate();
    EXPECT_EQ(echo.result(), "after");
}

TEST(BridgeAsyncCalls, KeyTestAndModelListComeFromTheMockService)
{
    agendo::test::TempFolder folder;
    // The JSON null for limit_remaining has to arrive as an absent value and not as 0, and the
    // empty model list as an empty result, not an error.
    folder.put("mock.json", R"({"models":{"data":[]},"key":{"label":"team","limit_remaining":null,"usage":2}})");
    agendo::test::ScopedEnv mock("AGENDO_SCOUTRY_AI_MOCK", (folder.path() / "mock.json").string());
    agendo::test::ScopedEnv config("AGENDO_SCOUTRY_CONFIG_DIR", folder.path().string());

    const KeyInfo key = testApiKey(QString("sk-test")).result();
    EXPECT_EQ(key.label, "team");
    EXPECT_EQ(key.limitRemaining, std::nullopt);
    EXPECT_EQ(key.usage, 2.0);
    EXPECT_TRUE(fetchModelList().result().isEmpty());
}

TEST(BridgeAsyncCalls, AFailedCallThrowsTheCoresError)
{
    agendo::test::TempFolder folder;
    // This script has no "models" entry, so fetching the list has nothing to answer with and must
    // fail through the future instead of returning an empty list.
    folder.put("mock.json", R"({"key":{"label":"team","usage":0}})");
    agendo::test::ScopedEnv mock("AGENDO_SCOUTRY_AI_MOCK", (folder.path() / "mock.json").string());
    agendo::test::ScopedEnv config("AGENDO_SCOUTRY_CONFIG_DIR", folder.path().string());

    auto models = fetchModelList();
    EXPECT_THROW(models.waitForFinished(), AgendoError);
}
