/*
 * Keeps an element's model box as six integers in thousandths. A reset inverts the box, so the
 * first widen takes a box's bounds whole and each later one can only grow it.
 */
#include "present/model_area.h"

#include <algorithm>
#include <limits>

namespace vexor {

namespace {

int32_t thousandths(float v) {
  constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  // Saturates instead of overflowing: 3e6 world units give INT32_MAX.
  return static_cast<int32_t>(std::clamp(double(v) * 1000.0, kLow, kHigh));
}

}  // namespace

void reset_model_area(int32_t* area) {
  for (int a = 0; a < 3; ++a) {
    area[a] = std::numeric_limits<int32_t>::min();
    area[3 + a] = std::numeric_limits<int32_t>::max();
  }
}

void widen_model_area(int32_t* area, const rm::Box& box) {
  if (box.empty()) return;
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  for (int a = 0; a < 3; ++a) {
    area[a] = std::max(area[a], thousandths(hi[a]));
    area[3 + a] = std::min(area[3 + a], thousandths(lo[a]));
  }
}

}  // namespace vexor
