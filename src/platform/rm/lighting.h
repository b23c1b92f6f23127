// Lighting of surface points by the lights of a scene: Gouraud shading
// lights every vertex, flat shading one point per face.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/rm/colour.h"
#include "platform/rm/frame.h"
#include "platform/rm/light.h"
#include "platform/rm/math.h"

namespace vexor::rm {

// A light with its frame's placement, in the space lighting is done in.
struct PlacedLight {
  const Light* light = nullptr;
  Vec3 position;
  Vec3 direction{0, 0, 1};
};

// Every light attached to a frame of the scene under `root` that is not
// render-disabled, placed in scene space.
std::vector<PlacedLight> collect_lights(const Frame& root);

struct SurfacePoint {
  Vec3 position;
  Vec3 normal;  // unit length
  Colour diffuse;
  Material material;
};

struct LightingContext {
  std::span<const PlacedLight> lights;
  Vec3 eye;            // for specular highlights
  Vec3 object_origin;  // parallel point lights shine from the light towards it
  // Unit vector towards a viewer infinitely far away; when set, it replaces
  // the direction to the eye at every point.
  std::optional<Vec3> distant_viewer = std::nullopt;
};

// The lit colour; components clamped to 0-1, alpha the diffuse alpha.
Colour light_point(const LightingContext& ctx, const SurfacePoint& p);

// light_point for many points under one context, with the same results:
// what does not depend on the point (the ambient sum, the directions of
// directional and parallel point lights) is worked out once, and the
// direction to the viewer only for points with highlights. The context's
// lights must outlive it.
class PointLighter {
 public:
  explicit PointLighter(const LightingContext& ctx);
  Colour light(const SurfacePoint& p) const;

 private:
  struct Source {
    const PlacedLight* placed;
    Vec3 to_light;     // when the same at every point
    bool from_point;  // else: from the point towards the light, with attenuation
  };
  std::vector<Source> sources_;  // every light but the ambient ones, in order
  Colour ambient_{0, 0, 0, 1};
  Vec3 eye_;
  std::optional<Vec3> distant_viewer_;
};

}  // namespace vexor::rm
