/*
 * Waits on the stop flag and inverts its answer, so true means the delay ran out.
 */
#include "ai/runtime/clock.h"

namespace agendo::ai {

bool SteadyClock::wait_for(duration delay, const StopFlag& stop) const { return !stop.wait_for(delay); }

}  // namespace agendo::ai
