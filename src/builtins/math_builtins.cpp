/*
 * Implements the numeric built-ins. The trigonometric ones convert angle units to radians through
 * `kAnglePerRadian` and scale the result by 512, rounding to an integer. The rest are integer
 * operations: a product shifted by 9, a heading and a random value within a range.
 */
#include "builtins/math_builtins.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "fixed/float_store.h"
#include "fixed/random.h"
#include "fixed/trig.h"

namespace vexor {

namespace {

// Wrapping the angle first keeps the radian value within one turn.
double radians(int32_t angle) { return static_cast<double>(wrap_angle(angle)) / kAnglePerRadian; }

}  // namespace

VEXOR_BUILTIN(builtin_sin_512) { return round_i32(512.0 * std::sin(radians(a1))); }

VEXOR_BUILTIN(builtin_cos_512) { return round_i32(512.0 * std::cos(radians(a1))); }

VEXOR_BUILTIN(builtin_tan_512) { return round_i32(512.0 * std::tan(radians(a1))); }

VEXOR_BUILTIN(builtin_atan_512) {
  return round_i32(std::atan(static_cast<double>(a1) / 512.0) * kAnglePerRadian);
}

VEXOR_BUILTIN(builtin_sqrt_512) {
  // A negative argument returns INT32_MIN.
  if (a1 < 0) return INT32_MIN;
  return round_i32(std::sqrt(static_cast<double>(a1)) * 512.0);
}

VEXOR_BUILTIN(builtin_factor_512) {
  // The multiply is done unsigned, so overflow wraps to the low 32 bits. For example, 1024 × 512
  // >> 9 = 1024.
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a1) * static_cast<uint32_t>(a2));
  int32_t shifted = product >> 9;
  // A small negative product would otherwise read as -1.
  return shifted == -1 ? 0 : shifted;
}

VEXOR_BUILTIN(builtin_angle) { return direction_angle(a1, a2, 9); }

VEXOR_BUILTIN(builtin_random) {
  // The bounds may be given in either order.
  if (a1 > a2) std::swap(a1, a2);
  return random_in_range(a1, a2);
}

}  // namespace vexor
