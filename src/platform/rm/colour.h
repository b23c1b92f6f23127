// Colours of the scene graph: floating-point red, green, blue and alpha in
// 0-1, convertible to and from packed A8R8G8B8 words.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vexor::rm {

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;
};

Colour colour_from_argb(uint32_t argb);

// A 0-1 component as a byte 0-255: clamped, scaled, rounded to nearest with
// halves away from zero; NaN gives 0. Lit colours are packed once per vertex,
// so this is done by truncation and an exact remainder test (the scaled value
// is below 256, where v - trunc(v) is exact) instead of a call to lround.
inline uint32_t unit_to_byte(float v) {
  const float s = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  if (!(s >= 0.0f)) return 0;
  const int32_t whole = static_cast<int32_t>(s);
  return static_cast<uint32_t>(whole) + (s - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
}

// Components are clamped to 0-1 and rounded to the nearest step.
inline uint32_t colour_to_argb(Colour c) {
  return unit_to_byte(c.a) << 24 | unit_to_byte(c.r) << 16 | unit_to_byte(c.g) << 8 | unit_to_byte(c.b);
}

// Surface properties beyond the diffuse colour, which faces carry themselves.
struct Material {
  float power = 0;  // specular exponent; 0 turns specular highlights off
  Colour specular{0, 0, 0, 1};
  Colour emissive{0, 0, 0, 1};
  friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace vexor::rm
