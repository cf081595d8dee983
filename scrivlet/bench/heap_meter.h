// Heap use of the whole benchmark process, counted by wrapping the C allocator (operator new
// and Qt's containers both allocate through it), for benchmarks that report peak memory.
#pragma once

#include <cstddef>

namespace scrivlet::bench {

// Bytes held in heap blocks now (usable sizes).
std::size_t heapInUse();
// Starts a new peak at the current use.
void resetHeapPeak();
// The most bytes held at once since the last reset.
std::size_t heapPeak();

}  // namespace scrivlet::bench
