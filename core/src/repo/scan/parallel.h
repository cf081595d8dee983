// Spreading independent work over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace agendo::scan {

// Calls `work(i)` for every i below `count` on up to as many threads as the
// machine has cores, a thread for each `per_thread` calls, and returns when
// all are done; `work` touches only what belongs to its `i`. Called inside
// such a `work`, runs on its caller's thread: the outer spread keeps the cores
// busy. Rethrows the first exception a call threw.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t per_thread = 64);

}  // namespace agendo::scan
