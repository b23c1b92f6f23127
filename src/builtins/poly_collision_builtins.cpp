/*
 * Runs the brains' polygon collision test. Each element reference, combined with its collision
 * part path, resolves to a frame and a mesh, which become world-space triangles together with the
 * frame's transform to the main scene. polygon_collision compares the two parts and writes into
 * the single static PolygonContact. The cpoint and cnormal built-ins read that contact back later,
 * one component at a time, scaled by kPositionPerMetre. Because the contact is shared, a read
 * returns whatever the last test stored there.
 */
#include "builtins/poly_collision_builtins.h"

#include <optional>

#include "fixed/float_store.h"
#include "fixed/units.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "world/project_loader.h"

namespace vexor {

namespace {

// A part in world space; nothing when the path or its visual does not
// resolve to a mesh.
std::optional<PolygonPart> world_part(int32_t element_ref, const PartPath& path) {
  const rm::Frame* frame = part_frame(element_ref, path);
  if (!frame) return std::nullopt;
  // path.visual selects which mesh of the frame is tested.
  const rm::MeshPtr mesh = part_mesh(*frame, path.visual);
  if (!mesh) return std::nullopt;
  return PolygonPart{world_triangles(*frame, *mesh), frame->transform_to(scene().main_scene.get())};
}

int32_t component(rm::Vec3 v, int axis) {
  const float c = axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
  // The float component is widened to double before scaling, so the product is formed in double
  // precision.
  return truncate_i32(double(c) * kPositionPerMetre);
}

int32_t contact_point(int32_t type, int axis) {
  const PolygonContact& c = polygon_contact();
  if (type == 0) return component(c.point, axis);
  // Types 1 and 2 index the per-part arrays at 0 and 1.
  if (type == 1 || type == 2) return component(c.point_in_part[type - 1], axis);
  // Any other type is returned as the value itself; type 5 gives 5.
  return type;
}

int32_t contact_normal(int32_t type, int axis) {
  const PolygonContact& c = polygon_contact();
  if (type == 0) return component(c.normal, axis);
  if (type == 1 || type == 2) return component(c.part_normal[type - 1], axis);
  return type;
}

}  // namespace

PolygonContact& polygon_contact() {
  // A function-local static, so there is one contact for all brains, created on first use.
  static PolygonContact contact;
  return contact;
}

VEXOR_BUILTIN(builtin_h_poly_collision) {
  // Frames are not placed yet during a run's first frames.
  if (loader_state().polygon_collision_countdown > 0 || !scene().main_scene) return 0;
  const PartPaths& paths = part_paths();
  const std::optional<PolygonPart> part1 = world_part(a1, paths.collision1);
  const std::optional<PolygonPart> part2 = world_part(a2, paths.collision2);
  // When either part does not resolve, the result is 0 and the stored contact is left unchanged.
  if (!part1 || !part2) return 0;
  return polygon_collision(*part1, *part2, a3 != 0, polygon_contact());
}

VEXOR_BUILTIN(builtin_h_cpoint_x) { return contact_point(a1, 0); }
VEXOR_BUILTIN(builtin_h_cpoint_y) { return contact_point(a1, 1); }
VEXOR_BUILTIN(builtin_h_cpoint_z) { return contact_point(a1, 2); }
VEXOR_BUILTIN(builtin_h_cnormal_x) { return contact_normal(a1, 0); }
VEXOR_BUILTIN(builtin_h_cnormal_y) { return contact_normal(a1, 1); }
VEXOR_BUILTIN(builtin_h_cnormal_z) { return contact_normal(a1, 2); }

}  // namespace vexor
