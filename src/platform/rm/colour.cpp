#include "platform/rm/colour.h"

#include <algorithm>
#include <cmath>

namespace vexor::rm {

namespace {
uint32_t to_byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Colour colour_from_argb(uint32_t argb) {
  return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
          float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

uint32_t colour_to_argb(Colour c) {
  return to_byte(c.a) << 24 | to_byte(c.r) << 16 | to_byte(c.g) << 8 | to_byte(c.b);
}

}  // namespace vexor::rm
