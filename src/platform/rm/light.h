// Lights. A light shines from the frame it is attached to: point and spot
// lights from the frame's origin, directional and spot lights along the
// frame's z axis.
#pragma once

#include <memory>

#include "platform/rm/colour.h"

namespace vexor::rm {

enum class LightKind : uint8_t { kAmbient, kPoint, kSpot, kDirectional, kParallelPoint };

struct Light {
  LightKind kind = LightKind::kDirectional;
  Colour colour;
  // Point and spot lights reach no further than range.
  float range = 256;
  // Spot cone half-angles in radians: full light inside umbra, fading to
  // none at penumbra.
  float umbra = 0.4f;
  float penumbra = 0.5f;
  // Intensity at distance d is 1 / (constant + linear d + quadratic d^2).
  float constant = 1, linear = 0, quadratic = 0;
};

using LightPtr = std::shared_ptr<Light>;

inline LightPtr make_light(LightKind kind, Colour colour) {
  auto l = std::make_shared<Light>();
  l->kind = kind;
  l->colour = colour;
  return l;
}

}  // namespace vexor::rm
