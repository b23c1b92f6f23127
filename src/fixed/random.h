// The engine's random numbers: bytes of the random table mixed with the input
// poll counter, so draws depend on timing and differ between runs.
#pragma once

#include <cstdint>

#include "core/input_state.h"

namespace vexor {

// Process-wide generator state. The cursor is a byte offset into the random
// table (it starts at 0, so the first draw reads offset 1); each draw also
// mixes in the input poll counter (core/input_state.h).
struct RandomState {
  int32_t cursor = 0;
};

RandomState& random_state();
// Back to the start-up state (cursor 0, poll counter 0).
void random_state_reset();

// A value in lo..hi. lo >= hi gives lo and leaves the cursor alone.
int32_t random_in_range(int32_t lo, int32_t hi);

}  // namespace vexor
