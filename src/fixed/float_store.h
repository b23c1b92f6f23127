// Storing a floating-point result into a 32-bit integer the way the
// processor's integer store does: a value that does not fit (or NaN) gives
// the most negative integer instead of undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

namespace vexor {

// trunc(v), toward zero.
inline int32_t truncate_i32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Nearest integer, ties to even.
inline int32_t round_i32(double v) {
  if (!(v >= -2147483648.0 && v < 2147483648.0)) return INT32_MIN;
  const double r = std::nearbyint(v);
  return r >= 2147483648.0 ? INT32_MIN : static_cast<int32_t>(r);
}

}  // namespace vexor
