// A wait that keeps the interface alive: Delay counts 55 ms timer ticks and lets pending window messages
// run while it waits. The windowing layer installs the message pump; until then Delay only waits.
// The tick counter behaves like the PC's day counter: it wraps to 0 at midnight, after kTicksPerDay ticks.
#pragma once

#include <cstdint>
#include <functional>

namespace csk {

constexpr uint32_t kTickMilliseconds = 55;
constexpr uint32_t kTicksPerDay = 1573040;

// Waits milliseconds / 55 whole ticks (at most one day), running the pump hook at least once and after
// every look at the counter.
void Delay(uint32_t milliseconds);

// The message pump run while waiting; an empty function removes it.
void SetPumpHook(std::function<void()> hook);

// The tick counter, 0 to kTicksPerDay - 1. By default taken from the monotonic clock.
uint32_t ReadTickCounter();

// Test seam: replaces the tick counter (an empty function restores the clock). With a replaced counter
// Delay does not sleep between looks at it, so a test can step the counter from the pump or the source.
void SetTickSource(std::function<uint32_t()> source);

}  // namespace csk
