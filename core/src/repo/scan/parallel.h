// Spreading independent work over a few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace agendo::scan {

// Calls `work(i)` for every i below `count` on a few threads and returns when
// all are done; `work` touches only what belongs to its `i`. Rethrows the
// first exception a call threw.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace agendo::scan
