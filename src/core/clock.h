// The engine clock in ticks of 1/4500 s. With a window it follows a monotonic
// counter; headless runs use a virtual clock that only the run driver moves,
// so logic steps run back to back and every run is reproducible.
#pragma once

#include <cstdint>

namespace vexor {

inline constexpr int64_t kTicksPerSecond = 4500;

class Clock {
 public:
  explicit Clock(bool virtual_time);
  int64_t now() const;  // ticks
  // Counter frequency divided by 4500: counter units per tick.
  int64_t divisor() const { return divisor_; }
  bool is_virtual() const { return virtual_; }
  // Virtual clock only: moves time forward.
  void advance(int64_t ticks) { virtual_now_ += ticks; }
  // Real clock: sleeps until shortly before `deadline`, then polls until it passes.
  void wait_until(int64_t deadline);

 private:
  bool virtual_;
  int64_t divisor_;
  int64_t virtual_now_ = 0;
};

}  // namespace vexor
