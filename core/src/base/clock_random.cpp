// Today's date and 64-bit random numbers, both overridable for tests.
#include "base/clock_random.h"

#include "base/utf8.h"
#include "base/siphash.h"

#include <sys/random.h>

#include <array>
#include <optional>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace agendo::util {
namespace {

// Accepts one optional "+" and then decimal digits up to the end. Unset, empty, a lone "+", any
// other character or a number beyond 64 bits gives none, and random_u64 then draws unseeded.
std::optional<std::uint64_t> id_seed()
{
    const char* raw = std::getenv("AGENDO_SCOUTRY_ID_SEED");
    if (raw == nullptr) return std::nullopt;
    std::string_view text(raw);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so that the next line can't wrap. The maximum is
        // 18446744073709551615: after 1844674407370955161 the digit 5 still passes and 6 is
        // refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The k-th output of SplitMix64 started at `seed`; its state after k steps is seed + k·γ.
std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t k)
{
    // Unsigned arithmetic wraps modulo 2^64, as the generator needs. Jumping straight to step k
    // leaves the counter as the only state to keep.
    std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void fill_from_system(unsigned char* out, std::size_t size)
{
    // getrandom may deliver fewer bytes than asked for, so the loop goes on behind those already
    // filled.
    while (size > 0) {
        const ssize_t got = ::getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without entropy no unpredictable value exists to return.
            std::fprintf(stderr, "agendo: the system random source failed\n");
            std::abort();
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

// Low byte first on any machine: 0x0102 becomes 02 01 and six zero bytes.
void put_le(unsigned char* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::string today()
{
    if (const char* fixed = std::getenv("AGENDO_TODAY")) {
        const std::string_view value(fixed);
        // A value of another length is ignored and the real date is used.
        if (value.size() == 10 && utf8::is_valid(value)) return std::string(value);
    }
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    if (localtime_r(&now, &date) == nullptr && gmtime_r(&now, &date) == nullptr) return "1970-01-01";
    char text[32];
    // tm counts years from 1900 and months from 0, so 125 and 0 print as 2025-01.
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    if (length <= 0 || length >= int(sizeof text)) return "1970-01-01";
    return text;
}

std::uint64_t random_u64()
{
    if (const auto seed = id_seed()) {
        thread_local std::uint64_t seeded_draws = 0;
        // The counter is raised before use, so a thread's first draw is step 1. Threads under one
        // seed therefore get the same sequence.
        return splitmix64(*seed, ++seeded_draws);
    }
    return unseeded_random_u64();
}

std::uint64_t unseeded_random_u64()
{
    // One key per process, drawn at the first call; other threads wait until it is ready.
    static const SipHash13 siphash = [] {
        std::array<unsigned char, 16> key;
        fill_from_system(key.data(), key.size());
        return SipHash13(key);
    }();
    static std::atomic<std::uint64_t> draws{0};

    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    unsigned char message[24] = {};  // counter, then the time as 128 bits; its upper half is zero until 2262
    // The counter keeps messages distinct when the clock stands still or is set back. Relaxed
    // order is enough, as only the number itself has to be unique.
    put_le(message, draws.fetch_add(1, std::memory_order_relaxed) + 1);
    put_le(message + 8, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0);
    return siphash(std::string_view(reinterpret_cast<const char*>(message), sizeof message));
}

}  // namespace agendo::util
