// Delay over a wrapping tick counter. Instead of comparing the counter with a target value (which goes
// wrong when the target passes midnight), the wait adds up the ticks seen between successive looks,
// taking the wrap into account, until the requested number has passed.
#include "util/delay.h"

#include <chrono>
#include <thread>

namespace csk {
namespace {

std::function<void()>& PumpHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

uint32_t ClockTicks() {
  using std::chrono::milliseconds;
  auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = static_cast<uint64_t>(std::chrono::duration_cast<milliseconds>(sinceEpoch).count());
  return static_cast<uint32_t>((ms / kTickMilliseconds) % kTicksPerDay);
}

}  // namespace

uint32_t ReadTickCounter() {
  const std::function<uint32_t()>& source = TickSource();
  if (source) return source() % kTicksPerDay;
  return ClockTicks();
}

void SetPumpHook(std::function<void()> hook) { PumpHook() = std::move(hook); }

void SetTickSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

void Delay(uint32_t milliseconds) {
  uint32_t ticks = milliseconds / kTickMilliseconds;
  if (ticks > kTicksPerDay) ticks = kTicksPerDay;
  const bool realClock = !TickSource();
  uint32_t last = ReadTickCounter();
  uint64_t passed = 0;
  // Holds on every round: passed is the number of ticks since the start, last the counter last seen.
  for (;;) {
    if (PumpHook()) PumpHook()();
    if (passed >= ticks) return;
    // A tick is 55 ms: looking every millisecond is exact enough without spinning the processor.
    if (realClock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uint32_t now = ReadTickCounter();
    passed += (now + kTicksPerDay - last) % kTicksPerDay;
    last = now;
  }
}

}  // namespace csk
