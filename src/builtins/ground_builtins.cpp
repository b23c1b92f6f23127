#include "builtins/ground_builtins.h"

#include <cmath>
#include <cstring>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/float_store.h"
#include "fixed/trig.h"
#include "fixed/units.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/ground_state.h"
#include "world/references.h"

namespace vexor {

using namespace motion;

namespace {

// The bounding box samples of `over_ground_slope` are pulled in to 460/512
// of the box, so that they stay on the ground under the element.
constexpr int32_t kSampleInset = 460;
// Steepness of a vertical face.
constexpr double kVerticalSlope = 46080;
// Integers of a visual's object record holding its vertex table: the count,
// then the address (bit 31 is not part of it).
constexpr int kVertexCountInt = 6;
constexpr int kVertexTableInt = 7;

GroundHit ground_under(const GroundMapView& map, const ElementRecord& e) {
  return ground_query(map, e.position_x, e.position_z, e.position_y, e.radius);
}

double length_of(const FaceNormal& n) {
  return std::sqrt(double{n.x} * n.x + double{n.y} * n.y + double{n.z} * n.z);
}

// Pushes e along the slope of the face the query chose, with strength g:
// for faces that look up, downhill.
void slope_push(ElementRecord& e, const GroundHit& hit, int32_t g) {
  if (g == 0 || !hit.has_face || face_is_level(hit.face)) return;
  const FaceNormal n = face_normal(hit.face);
  const double k = g / length_of(n);
  e.velocity_x = add32(e.velocity_x, truncate_i32(n.x * k));
  e.velocity_z = add32(e.velocity_z, truncate_i32(n.z * k));
}

void stand(ElementRecord& e, int32_t offset, int32_t g) {
  const GroundHit hit = ground_under(selected_ground(), e);
  e.velocity_y = 0;
  slope_push(e, hit, g);
  e.position_y = add32(hit.height, offset);
}

// Turns the horizontal velocity so that it points away from heading h.
void turn_away(ElementRecord& e, int32_t h) {
  rotate_pair(e.velocity_x, e.velocity_z, neg32(h));
  if (e.velocity_z > 0) e.velocity_z = neg32(e.velocity_z);
  rotate_pair(e.velocity_x, e.velocity_z, h);
}

// Lowest vertex of a visual's vertex table, scaled and tilted by e's x and z
// rotations; 0 without a table inside the arena.
int32_t visual_bottom(const ElementRecord& e, const ObjectRecord& o) {
  const int32_t count = o.ints()[kVertexCountInt];
  const int32_t table = o.ints()[kVertexTableInt] & 0x7fffffff;
  if (count <= 0 || !arena_contains(table, size_t(count) * 12)) return 0;
  const uint8_t* vertex = arena_pointer<const uint8_t>(table);
  const bool tilt_x = angle_step(e.rotation_x) != 0, tilt_z = angle_step(e.rotation_z) != 0;
  const int32_t sx = table_sine(e.rotation_x), cx = table_cosine(e.rotation_x);
  const int32_t sz = table_sine(e.rotation_z), cz = table_cosine(e.rotation_z);
  auto scaled = [](int32_t scale, int32_t value) { return low32(int64_t{scale} * value / 1000); };
  int32_t lowest = INT32_MAX;
  for (int32_t i = 0; i < count; ++i, vertex += 12) {
    int32_t v[3];  // the table need not be aligned
    std::memcpy(v, vertex, sizeof v);
    int32_t y = scaled(e.scale_y, v[1]);
    if (tilt_x) y = sub32(table_product(y, cx), table_product(scaled(e.scale_z, v[2]), sx));
    if (tilt_z) y = add32(table_product(y, cz), table_product(scaled(e.scale_x, v[0]), sz));
    if (y < lowest) lowest = y;
  }
  return shl32(lowest, 9);
}

}  // namespace

VEXOR_BUILTIN(builtin_ground_set) {
  if (a1 == 0 || element_arg(a1)) ground_state().ground = a1;
  return 0;
}

VEXOR_BUILTIN(builtin_ground_level) {
  const ElementRecord* e = element_arg(a1);
  return e ? ground_under(selected_ground(), *e).height : 0;
}

VEXOR_BUILTIN(builtin_above_ground_level) {
  const ElementRecord* e = element_arg(a1);
  return e ? sub32(e->position_y, ground_under(selected_ground(), *e).height) : 0;
}

VEXOR_BUILTIN(builtin_over_ground) {
  if (ElementRecord* e = element_arg(a1)) stand(*e, a2, 0);
  return 0;
}

VEXOR_BUILTIN(builtin_over_ground_g) {
  if (ElementRecord* e = element_arg(a1)) stand(*e, a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_over_ground_slope) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const GroundMapView map = selected_ground();
  slope_push(*e, ground_under(map, *e), a3);

  auto inset = [](int32_t v) { return mul32(v, kSampleInset) >> 9; };
  const int32_t x0 = inset(e->area[0]), z0 = inset(e->area[2]), x1 = inset(e->area[3]), z1 = inset(e->area[5]);
  const int32_t cx = add32(x0, x1) >> 1, cz = add32(z0, z1) >> 1;
  // Back, left, front and right of the box, in thousandths.
  const Vec3 samples[4] = {{cx, 0, z0}, {x0, 0, cz}, {cx, 0, z1}, {x1, 0, cz}};
  int32_t g[4];
  int64_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = orient(samples[i], *e);
    g[i] = ground_query(map, shl32(add32(p.x, e->position_x >> 9), 9), shl32(add32(p.z, e->position_z >> 9), 9),
                        shl32(add32(p.y, e->position_y >> 9), 9), e->radius)
               .height;
    sum += g[i];
  }
  e->position_y = add32(a2, low32(sum >> 2));
  e->spin_x = e->spin_z = 0;
  e->rotation_x = axis_angle(sub32(z0, z1), sub32(g[2], g[0]) >> 9);
  e->rotation_z = axis_angle(sub32(x0, x1), sub32(g[1], g[3]) >> 9);
  return e->rotation_z;
}

VEXOR_BUILTIN(builtin_ground_slope) {
  const ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const GroundHit hit = ground_under(selected_ground(), *e);
  if (!hit.has_face || face_is_level(hit.face)) return 0;
  const FaceNormal n = face_normal(hit.face);
  const double length = length_of(n);
  const double across_x = n.x * kVerticalSlope / length, across_z = n.z * kVerticalSlope / length;
  return truncate_i32(std::sqrt(across_x * across_x + across_z * across_z));
}

VEXOR_BUILTIN(builtin_ground_color) { return 0; }

VEXOR_BUILTIN(builtin_boundary_rebound) {
  ElementRecord* e = element_arg(a1);
  const GroundMapView map = selected_ground();
  if (!e || !map) return 0;
  const int32_t reach = low32(int64_t{a2} + abs64(e->velocity_x) + abs64(e->velocity_z));
  for (int32_t h = 0; h < kAnglePerTurn; h += kEighthTurn) {
    const Vec3 probe = heading_offset(h, reach);
    if (ground_query(map, add32(e->position_x, probe.x), add32(e->position_z, probe.z), e->position_y, reach >> 9)
            .has_face) {
      continue;
    }
    turn_away(*e, h);
    return -1;
  }
  return 0;
}

VEXOR_BUILTIN(builtin_bottom) {
  const ElementRecord* e = element_arg(a1);
  const ObjectRecord* o = e ? object_from_ref(e->current_frame) : nullptr;
  if (!o) return 0;
  if (o->kind_tag == kind::kModel) return shl32(e->area[4], 9);
  if (o->kind_tag == kind::kVisual) return visual_bottom(*e, *o);
  return 0;
}

}  // namespace vexor
