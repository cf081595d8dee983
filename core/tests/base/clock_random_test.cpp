/*
 * Checks the random numbers, the keyed hash and today's date, mostly by setting an environment
 * variable and looking at what comes back. The random tests draw on new threads, since a seeded
 * sequence starts over with each thread. The variable must therefore be set before the thread
 * starts, and ScopedEnv holds it for the enclosing block.
 */
#include "fixtures.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "base/siphash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

using namespace agendo;
using test::ScopedEnv;

namespace {

// The first `count` draws of a thread that has drawn nothing yet.
std::vector<std::uint64_t> fresh_thread_draws(int count)
{
    std::vector<std::uint64_t> draws;
    // Joined before the return, so the vector is complete and needs no lock.
    std::thread([&] {
        for (int i = 0; i < count; ++i) draws.push_back(util::random_u64());
    }).join();
    return draws;
}

std::string local_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    localtime_r(&now, &date);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &date);
    return text;
}

}  // namespace

TEST(RandomU64, SeedGivesSplitMix64OnEveryFreshThread)
{
    // SplitMix64 started at 42.
    const std::vector<std::uint64_t> expected = {0xBDD732262FEB6E95, 0x28EFE333B266F103, 0x47526757130F9F52};
    for (const char* seed : {"42", "+42"}) {
        const ScopedEnv env("AGENDO_SCOUTRY_ID_SEED", seed);
        EXPECT_EQ(fresh_thread_draws(3), expected) << seed;
        // A second thread starts again at the first value instead of going on to the fourth.
        EXPECT_EQ(fresh_thread_draws(1)[0], expected[0]) << seed;
    }
    // The largest value 64 bits hold; one more, in the next test, overflows and counts as no seed.
    const ScopedEnv env("AGENDO_SCOUTRY_ID_SEED", "18446744073709551615");
    EXPECT_EQ(fresh_thread_draws(1), fresh_thread_draws(1));
}

TEST(RandomU64, MalformedSeedIsUnseeded)
{
    for (std::optional<std::string> seed : std::initializer_list<std::optional<std::string>>{
             std::nullopt, "-42", "42 ", " 42", "", "+", "4x2", "18446744073709551616"}) {
        const ScopedEnv env("AGENDO_SCOUTRY_ID_SEED", seed);
        const auto first = fresh_thread_draws(2);
        const auto second = fresh_thread_draws(2);
        EXPECT_NE(first[0], first[1]) << seed.value_or("unset");
        EXPECT_NE(first, second) << seed.value_or("unset");
    }
}

TEST(RandomU64, TemporaryNamesIgnoreTheSeed)
{
    const ScopedEnv env("AGENDO_SCOUTRY_ID_SEED", "42");
    std::uint64_t first = 0, second = 0;
    // If the seed were used, both threads would draw the same first number.
    std::thread([&] { first = util::unseeded_random_u64(); }).join();
    std::thread([&] { second = util::unseeded_random_u64(); }).join();
    EXPECT_NE(first, second);
}

TEST(SipHash13, ReferenceVector)
{
    // Key 00 01 … 0f and the empty message: digest dc c4 0f 05 58 01 ac ab.
    std::array<unsigned char, 16> key;
    for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(i);
    // The digest is read lowest byte first, so dc ends up last in the number.
    EXPECT_EQ(util::SipHash13(key)(""), 0xABAC0158050FC4DCULL);
}

TEST(Today, FixedByEnvironmentOnlyWhenTenBytes)
{
    {
        // No such day exists: the text comes back as given, without a calendar check.
        const ScopedEnv env("AGENDO_TODAY", "2024-02-30");
        EXPECT_EQ(util::today(), "2024-02-30");
    }
    // These have 8, 11 and 10 bytes; the last has the right length but isn't UTF-8.
    for (std::optional<std::string> value : std::initializer_list<std::optional<std::string>>{
             std::nullopt, "2024-2-3", "2024-02-300", "2024-02-\xFF\xFF"}) {
        const ScopedEnv env("AGENDO_TODAY", value);
        const std::string before = local_date();
        const std::string today = util::today();
        EXPECT_TRUE(today == before || today == local_date()) << today;  // midnight may pass in between
    }
}
