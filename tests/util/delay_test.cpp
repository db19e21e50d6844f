// Tests of Delay over a stepped tick counter: the tick count of a wait, a wait across midnight, the
// one-day cap, and the pumping of messages while waiting. No test sleeps.
#include "util/delay.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace csk {
namespace {

// A counter that moves on by step ticks at every look, wrapping at midnight like the day counter.
class SteppedCounter {
 public:
  SteppedCounter(uint32_t start, uint32_t step) : value_(start), step_(step) {
    SetTickSource([this] {
      uint32_t now = value_;
      value_ = static_cast<uint32_t>((uint64_t{value_} + step_) % kTicksPerDay);
      advanced_ += step_;
      return now;
    });
    SetPumpHook([this] { ++pumps_; });
  }
  ~SteppedCounter() {
    SetTickSource(nullptr);
    SetPumpHook(nullptr);
  }
  // Ticks that had passed when the counter was last read.
  uint64_t ticksWaited() const { return advanced_ - step_; }
  uint32_t lastSeen() const { return (value_ + kTicksPerDay - step_) % kTicksPerDay; }
  int pumps() const { return pumps_; }

 private:
  uint32_t value_;
  uint32_t step_;
  uint64_t advanced_ = 0;
  int pumps_ = 0;
};

TEST(Delay, WaitsWholeTicksOfFiftyFiveMilliseconds) {
  const struct {
    uint32_t ms;
    uint64_t ticks;
  } cases[] = {{500, 9}, {55, 1}, {109, 1}, {110, 2}, {54, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    SteppedCounter counter(1000, 1);
    Delay(c.ms);
    EXPECT_EQ(counter.ticksWaited(), c.ticks);
    EXPECT_EQ(counter.lastSeen(), 1000 + c.ticks);
    EXPECT_GE(counter.pumps(), 1);  // messages run even for a wait shorter than a tick
  }
}

TEST(Delay, WaitAcrossMidnightEndsOnTime) {
  SteppedCounter counter(kTicksPerDay - 5, 1);
  Delay(550);  // 10 ticks: 5 before midnight, 5 after
  EXPECT_EQ(counter.ticksWaited(), 10u);
  EXPECT_EQ(counter.lastSeen(), 5u);
}

TEST(Delay, PumpsMessagesAtEveryTick) {
  SteppedCounter counter(0, 1);
  Delay(500);
  EXPECT_EQ(counter.pumps(), 10);  // once before the first tick and once after each of the nine
}

TEST(Delay, LongWaitsAreCutToOneDay) {
  SteppedCounter counter(kTicksPerDay - 1, 1000);
  Delay(UINT32_MAX);  // 78 million ticks asked
  EXPECT_GE(counter.ticksWaited(), kTicksPerDay);
  EXPECT_LT(counter.ticksWaited(), kTicksPerDay + 1000);
}

TEST(Delay, ClockCounterStaysWithinTheDay) {
  uint32_t first = ReadTickCounter();
  uint32_t second = ReadTickCounter();
  EXPECT_LT(first, kTicksPerDay);
  EXPECT_LT(second, kTicksPerDay);
  EXPECT_LE((second + kTicksPerDay - first) % kTicksPerDay, 1000u);  // never runs backwards
}

}  // namespace
}  // namespace csk
