// How long the tests that drive a real web engine wait for its page to load, render or answer.
#pragma once

namespace agendo::ui {

// The engine works in processes of its own, which a busy machine or the sanitizers may slow
// many times over; a wait ends as soon as the page is there, and a page later than this is hung.
inline constexpr int pageLimitMs = 120'000;

}  // namespace agendo::ui
