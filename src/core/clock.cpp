/*
 * Reads and waits on the engine clock. The real mode divides steady_clock counts into ticks, while
 * the virtual mode returns a stored time that wait_until only raises and advance moves forward.
 */
#include "core/clock.h"

#include <chrono>
#include <thread>

namespace vexor {

namespace {
using Counter = std::chrono::steady_clock;
constexpr int64_t kCounterFrequency = Counter::period::den / Counter::period::num;
}  // namespace

// With a nanosecond counter, 1000000000 / 4500 gives 222222 counter units per tick, with the
// remainder dropped.
Clock::Clock(bool virtual_time) : virtual_(virtual_time), divisor_(kCounterFrequency / kTicksPerSecond) {}

int64_t Clock::now() const {
  if (virtual_) return virtual_now_;
  return Counter::now().time_since_epoch().count() / divisor_;
}

void Clock::wait_until(int64_t deadline) {
  if (virtual_) {
    if (virtual_now_ < deadline) virtual_now_ = deadline;
    return;
  }
  // Sleep to about 2 ms before the deadline, then poll: sleeps overshoot.
  constexpr int64_t kPollWindow = kTicksPerSecond / 500;
  int64_t left = deadline - now();
  // With 45 ticks left, kPollWindow is 9 ticks, so it sleeps 36 ticks (8000 µs) and then yields
  // until the deadline passes.
  if (left > kPollWindow)
    std::this_thread::sleep_for(std::chrono::microseconds((left - kPollWindow) * 1000000 / kTicksPerSecond));
  while (now() < deadline) std::this_thread::yield();
}

}  // namespace vexor
