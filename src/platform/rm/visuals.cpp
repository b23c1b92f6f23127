/*
 * Projects shadow vertices onto a plane along light rays, and collects normalised clip planes up
 * to the per-visual limit.
 */
#include "platform/rm/visuals.h"

#include <cmath>

namespace vexor::rm {

bool Shadow::project(Vec3 v, const PlacedLight& light, Vec3& out) const {
  const Vec3 n = normalise(plane_normal);
  Vec3 ray;
  // Directional and ambient lights use one ray for every vertex; other kinds cast from the light's
  // position through the vertex.
  if (light.light->kind == LightKind::kDirectional || light.light->kind == LightKind::kAmbient) {
    ray = light.direction;
  } else {
    ray = v - light.position;
  }
  const float along = dot(n, ray);
  if (std::abs(along) < 1e-6f) return false;
  // t solves dot(n, v + t ray - plane_point) = 0.
  const float t = dot(n, plane_point - v) / along;
  if (t < 0) return false;  // the plane is behind the vertex as seen from the light
  out = v + ray * t;
  return true;
}

bool ClippedVisual::add_plane(Vec3 point, Vec3 normal) {
  if (planes_.size() >= size_t(kMaxClipPlanesPerVisual)) return false;
  planes_.push_back({point, normalise(normal)});
  return true;
}

}  // namespace vexor::rm
