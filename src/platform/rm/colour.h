// Colours of the scene graph: floating-point red, green, blue and alpha in
// 0-1, convertible to and from packed A8R8G8B8 words.
#pragma once

#include <cstdint>

namespace vexor::rm {

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;
};

Colour colour_from_argb(uint32_t argb);
// Components are clamped to 0-1 and rounded to the nearest step.
uint32_t colour_to_argb(Colour c);

// Surface properties beyond the diffuse colour, which faces carry themselves.
struct Material {
  float power = 0;  // specular exponent; 0 turns specular highlights off
  Colour specular{0, 0, 0, 1};
  Colour emissive{0, 0, 0, 1};
  friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace vexor::rm
