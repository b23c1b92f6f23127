// Integer square root through the built-in square root table, for collision
// and volume code that sums squares in 32 bits.
#pragma once

#include <cstdint>

namespace vexor {

// Approximate square root of an unsigned 32-bit x: x is scaled by a power of
// four into a table index of 64..255, and the entry scaled back.
int32_t isqrt(uint32_t x);

}  // namespace vexor
