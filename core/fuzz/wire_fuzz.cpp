// libFuzzer target for the wire-format reader: hostile bytes are refused with
// LiftError and nothing else, and whatever is read writes back to exactly the
// bytes it came from. The first byte chooses the type.
#include "agendo_core_wire.h"
#include "bridge/byte_buffer.h"
#include "bridge/wire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace agendo;
using namespace agendo::bridge;

template <class T>
void round_trip(std::span<const std::uint8_t> bytes)
{
    T value;
    try {
        value = read_whole<T>(bytes);
    } catch (const LiftError&) {
        return;
    }
    const ByteBuffer written = write_buffer(value);
    const bool same = written.len == bytes.size() && (bytes.empty() || std::memcmp(written.data, bytes.data(), bytes.size()) == 0);
    buffer_free(written);
    if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: round_trip<std::string>(bytes); break;
    case 1: round_trip<std::vector<std::optional<std::string>>>(bytes); break;
    case 2: round_trip<ItemSummary>(bytes); break;
    case 3: round_trip<RepoScan>(bytes); break;
    case 4: round_trip<std::vector<HighlightSpan>>(bytes); break;
    case 5: round_trip<std::vector<std::vector<std::uint8_t>>>(bytes); break;
    }
    return 0;
}
