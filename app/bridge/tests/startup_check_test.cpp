/*
 * Exercises the check that the linked core fits the generated bridge, using fake contracts whose
 * functions count their reads. The table test calls verifyCore directly and uses the counts to see
 * where it stopped; the thread test shares one StartupCheck among callers. The death tests install
 * a fake contract before the process's first core call and expect that call to end the process
 * with a message. One test checks the real linkedCoreContract. The counters are shared by the
 * tests, so a test resets the one it compares.
 */
#include "agendo_core_wrappers.h"

#include "bridge/core_call.h"
#include "bridge/startup_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

using namespace agendo::ui;

namespace {

// Atomic because the concurrent test may reach the fake functions from several threads.
std::atomic<int> versionReads = 0;
std::atomic<int> checksumReads = 0;

// The value is a template argument, so each instantiation is a plain function that needs no
// captured state and can be named in the constexpr contracts below.
template <std::uint32_t version>
std::uint32_t contractVersion()
{
    ++versionReads;
    return version;
}

template <std::uint16_t value>
std::uint16_t checksum()
{
    ++checksumReads;
    return value;
}

// Each entry holds a name, the function to read and the value expected from it. In firstDiffers,
// "a" returns 0x1111 against 0x1112, while "b" still agrees.
constexpr ChecksumCheck matching[] = {{"a", checksum<0x1111>, 0x1111}, {"b", checksum<0x2222>, 0x2222}};
constexpr ChecksumCheck firstDiffers[] = {{"a", checksum<0x1111>, 0x1112}, {"b", checksum<0x2222>, 0x2222}};
constexpr ChecksumCheck lastDiffers[] = {{"a", checksum<0x1111>, 0x1111}, {"b", checksum<0x2222>, 0x2223}};

constexpr CoreContract okCore{contractVersion<expectedContractVersion>, matching};
constexpr CoreContract olderCore{contractVersion<expectedContractVersion - 1>, matching};
constexpr CoreContract newerCore{contractVersion<expectedContractVersion + 1>, matching};
constexpr CoreContract firstChecksumDiffers{contractVersion<expectedContractVersion>, firstDiffers};
constexpr CoreContract lastChecksumDiffers{contractVersion<expectedContractVersion>, lastDiffers};

}  // namespace

TEST(BridgeStartupCheck, VersionFirstThenEachChecksumUntilTheFirstDifference)
{
    struct Case {
        const char* what;
        const CoreContract& core;
        InitializationResult result;
        // Shows where the check stopped: 0 means the version already decided, 1 that the first
        // checksum ended it, 2 that both were read.
        int checksumsRead;
    };
    const Case cases[] = {
        {"all match", okCore, InitializationResult::ok, 2},
        {"an older version", olderCore, InitializationResult::contractVersionMismatch, 0},
        {"a newer version", newerCore, InitializationResult::contractVersionMismatch, 0},
        {"first checksum differs", firstChecksumDiffers, InitializationResult::checksumMismatch, 1},
        {"last checksum differs", lastChecksumDiffers, InitializationResult::checksumMismatch, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the reads of earlier cases would add up: the second case would see 2
        // instead of 0.
        checksumReads = 0;
        EXPECT_EQ(verifyCore(c.core), c.result);
        EXPECT_EQ(checksumReads, c.checksumsRead);
    }
}

TEST(BridgeStartupCheck, ConcurrentFirstCallsVerifyOnce)
{
    // A failing contract shows that a failure is remembered too, and not retried by later calls.
    StartupCheck check(&lastChecksumDiffers);
    versionReads = 0;
    constexpr int threads = 16;
    // Holds the threads until all 16 have arrived, so that their first calls to result() overlap
    // as far as possible.
    std::latch start(threads);
    std::vector<InitializationResult> results(threads);
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i) {
        callers.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own element and the vector keeps its size, so no lock is
            // needed; join() comes before the results are read.
            results[i] = check.result();
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(versionReads, 1);
    for (InitializationResult result : results) EXPECT_EQ(result, InitializationResult::checksumMismatch);
    EXPECT_EQ(check.result(), InitializationResult::checksumMismatch);
    EXPECT_EQ(versionReads, 1);
}

TEST(BridgeStartupCheck, TheLinkedCoreMatches)
{
    EXPECT_EQ(verifyCore(linkedCoreContract), InitializationResult::ok);
}

// Each death test runs in a fresh process, where it is the first to call into the core.
TEST(BridgeStartupCheckDeathTest, AContractVersionMismatchStopsTheFirstCallBeforeItsEntryPoint)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstCall = [] {
        useCoreContractForTesting(olderCore);
        // EXPECT_DEATH needs a nonzero exit as well as the message, so exit code 0 here fails the
        // test.
        makeCoreCall([](CallStatus*) { std::_Exit(0); });  // reaching the entry point would exit cleanly
    };
    EXPECT_DEATH(firstCall(), "bridgegen contract version mismatch: try cleaning and rebuilding your project");
    // The inner parentheses keep the comma expression a single macro argument. Its left side
    // installs the contract before coreVersion() makes the first call.
    EXPECT_DEATH((useCoreContractForTesting(newerCore), coreVersion()),
                 "bridgegen contract version mismatch: try cleaning and rebuilding your project");
}

TEST(BridgeStartupCheckDeathTest, AChecksumMismatchStopsEvenAnInternalFirstCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstCall = [] {
        useCoreContractForTesting(firstChecksumDiffers);
        makeByteBuffer({});
    };
    EXPECT_DEATH(firstCall(), "bridgegen API checksum mismatch: try cleaning and rebuilding your project");
    // Here the second checksum differs and the first call is a release, so the check must also
    // guard deallocate, even for an empty buffer.
    EXPECT_DEATH((useCoreContractForTesting(lastChecksumDiffers), deallocate(ByteBuffer{})),
                 "bridgegen API checksum mismatch: try cleaning and rebuilding your project");
}
