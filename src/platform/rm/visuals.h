// Visuals made from other visuals: planar shadows and clipped visuals.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/frame.h"
#include "platform/rm/light.h"
#include "platform/rm/lighting.h"
#include "platform/rm/math.h"

namespace vexor::rm {

// The shadow a mesh casts from a light onto a plane, drawn in black. The
// plane is given in the scene's space; the mesh is placed by the frame the
// shadow is added to, the light by the frame that holds it.
class Shadow {
 public:
  MeshPtr mesh;
  LightPtr light;
  Vec3 plane_point;
  Vec3 plane_normal{0, 1, 0};
  Colour colour{0, 0, 0, 1};

  // `world_vertex` projected onto the plane along the light's rays, for a
  // light at `light_position` (point kinds) or shining along
  // `light_direction` (directional). False when the ray runs parallel to
  // the plane or the vertex is not between the light and the plane.
  bool project(Vec3 world_vertex, const PlacedLight& light, Vec3& out) const;
};

inline constexpr int kMaxClipPlanesPerVisual = 6;

// A mesh drawn only where it lies on the kept side of every plane (the side
// the plane normal points to). Planes are in the space of the frame the
// clipped visual is added to.
class ClippedVisual {
 public:
  MeshPtr mesh;
  struct Plane {
    Vec3 point, normal;
  };
  // False when the visual already has kMaxClipPlanesPerVisual planes.
  bool add_plane(Vec3 point, Vec3 normal);
  const std::vector<Plane>& planes() const { return planes_; }

 private:
  std::vector<Plane> planes_;
};

}  // namespace vexor::rm
