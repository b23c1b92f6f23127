// Texture wraps: texture coordinates computed from vertex positions (flat,
// cylinder, sphere) or from normals seen from a reference frame (chrome).
//
// A wrap has its own axes: z along `direction`, y along `up` (made
// perpendicular to the direction) and x = y cross z. For a vertex at
// (x, y, z) in those axes, measured from `origin`:
//   flat      u = su * x - ou                 v = sv * y - ov
//   cylinder  u = su * a / 2pi - ou           v = sv * z - ov
//   sphere    u = su * a / 2pi - ou           v = sv * b / pi - ov
//   chrome    u = su * (0.5 + 0.5 nx) - ou    v = sv * (0.5 - 0.5 ny) - ov
// where a is the angle about the z axis from the y axis towards the x axis
// (0 to 2pi), b the angle from the z axis, and (nx, ny) the vertex normal in
// the wrap's axes.
#pragma once

#include "platform/rm/frame.h"
#include "platform/rm/math.h"
#include "platform/rm/mesh.h"

namespace vexor::rm {

enum class WrapKind : uint8_t { kFlat, kCylinder, kSphere, kChrome };

struct Wrap {
  WrapKind kind = WrapKind::kFlat;
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 up{0, 1, 0};
  float origin_u = 0, origin_v = 0;
  float scale_u = 1, scale_v = 1;

  // Texture coordinates of one point with its normal, both in wrap space.
  TexCoord map(Vec3 point, Vec3 normal) const;
  // Every vertex of the mesh. Chrome uses the normal of the first face
  // corner that refers to the vertex (none: the vertex keeps its value).
  void apply(Mesh& mesh) const;
  // The vertices of one face only.
  void apply_to_face(Mesh& mesh, size_t face) const;
  // Positions and normals are first carried from `mesh_frame` into
  // `reference`'s space (for chrome, the camera frame).
  void apply_relative(Mesh& mesh, const Frame& mesh_frame, const Frame& reference) const;
};

}  // namespace vexor::rm
