// How long the tests on a display wait for a window or the web engine's page.
#pragma once

namespace agendo::ui {

// The X server and the engine's own processes may answer many times slower on a busy machine or
// under the sanitizers; a wait ends as soon as what it waits for is there, and one this late is hung.
inline constexpr int windowLimitMs = 60'000;
inline constexpr int pageLimitMs = 120'000;

}  // namespace agendo::ui
