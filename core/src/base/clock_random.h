// Today's date and random numbers, both fixable for tests by environment variables.
#pragma once

#include <cstdint>
#include <string>

namespace agendo::util {

// YYYY-MM-DD, or the 10-byte value of AGENDO_TODAY.
std::string today();

// Seeded by AGENDO_SCOUTRY_ID_SEED (SplitMix64, per-thread draw counter), else unpredictable.
std::uint64_t random_u64();

// Always unpredictable, whatever the seed says: temporary names drawn from a
// seeded sequence would collide between threads and shift the ids a test expects.
std::uint64_t unseeded_random_u64();

}  // namespace agendo::util
