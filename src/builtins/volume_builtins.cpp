#include "builtins/volume_builtins.h"

#include <algorithm>
#include <array>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/isqrt.h"
#include "fixed/trig.h"
#include "fixed/units.h"
#include "world/ground_state.h"

namespace vexor {

using namespace motion;

namespace {

constexpr int kProbeCount = kAnglePerTurn / kEighthTurn;
// The slide pulls the element toward the wall in steps of 500/512 until the
// point reached is inside or this close (|x| + |z|, position units).
constexpr int32_t kSlideFactor = 500;
constexpr int64_t kSlideClose = 5000;
// Pushing off the wall keeps 120% of the speed along it and a sixteenth of
// the speed into it, reversed.
constexpr int32_t kAlongWallPercent = 120;
constexpr int kIntoWallShift = 4;

struct Probes {
  std::array<Vec3, kProbeCount> point{};
  std::array<bool, kProbeCount> inside{};
  int hits = 0;
};

// Of the corners and edge midpoints of e's x-z footprint (turned by its
// rotation_y, position units), the one nearest `toward` by |dx| + |dz|.
Vec3 footprint_point(const ElementRecord& e, const Vec3& toward) {
  const int32_t x0 = e.area[0], x1 = e.area[3], z0 = e.area[2], z1 = e.area[5];
  const int32_t mx = add32(x0, x1) >> 1, mz = add32(z0, z1) >> 1;
  const int32_t ring[8][2] = {{x0, z0}, {mx, z0}, {x1, z0}, {x1, mz}, {x1, z1}, {mx, z1}, {x0, z1}, {x0, mz}};
  Vec3 best;
  int64_t best_distance = INT64_MAX;
  for (const auto& corner : ring) {
    int32_t x = corner[0], z = corner[1];
    rotate_pair(x, z, e.rotation_y);
    const Vec3 p{shl32(x, 9), 0, shl32(z, 9)};
    const int64_t distance = abs64(sub32(p.x, toward.x)) + abs64(sub32(p.z, toward.z));
    if (distance < best_distance) best_distance = distance, best = p;
  }
  return best;
}

// Tests the eight points around e, one per eighth turn from heading 0:
// `probe` away, or with probe 0 the point of e's footprint nearest twice its
// radius that way.
Probes probe_around(const ElementRecord& e, const GroundMapView& volume, int32_t probe, int32_t above,
                    int32_t below) {
  Probes p;
  const int32_t length = probe != 0 ? probe : shl32(e.radius, 9);
  for (int d = 0; d < kProbeCount; ++d) {
    Vec3 offset = heading_offset(d * kEighthTurn, length);
    if (probe == 0) offset = footprint_point(e, {shl32(offset.x, 1), 0, shl32(offset.z, 1)});
    p.point[d] = {add32(e.position_x, offset.x), e.position_y, add32(e.position_z, offset.z)};
    p.inside[d] = volume_inside(volume, p.point[d].x, e.position_y, p.point[d].z, above, below) != 0;
    p.hits += p.inside[d];
  }
  return p;
}

// Mean heading of the probes that hit; with heading 0 among them, the hits
// past half a turn count from the other side.
int32_t mean_hit_heading(const Probes& p) {
  int64_t sum = 0;
  for (int d = 0; d < kProbeCount; ++d) {
    if (!p.inside[d]) continue;
    const int32_t h = d * kEighthTurn;
    sum += p.inside[0] && h >= kHalfTurn ? h - kAnglePerTurn : h;
  }
  return wrap_angle(static_cast<int32_t>(sum / p.hits));
}

// Horizontal speed by the table square root; squares beyond 32 bits are
// taken as the largest the root can see.
int32_t horizontal_speed(const ElementRecord& e) {
  const int64_t x = e.velocity_x >> 9, z = e.velocity_z >> 9;
  const uint64_t squares = static_cast<uint64_t>(x * x) + static_cast<uint64_t>(z * z);
  return shl32(isqrt(static_cast<uint32_t>(std::min<uint64_t>(squares, UINT32_MAX))), 9);
}

// Sends e away from the mean hit heading at its horizontal speed and
// reverses its vertical speed; 0 when no probe hit.
int32_t rebound(ElementRecord& e, const Probes& p) {
  if (p.hits == 0) return 0;
  const int32_t m = mean_hit_heading(p);
  e.velocity_y = neg32(e.velocity_y);
  const int32_t v = horizontal_speed(e);
  if (angle_step(m) == 0) {
    e.velocity_x = 0;
    e.velocity_z = neg32(v);
  } else {
    e.velocity_x = table_product(v, table_sine(m));
    e.velocity_z = table_product(v, neg32(table_cosine(m)));
  }
  return -1;
}

// Moves e along the wall: toward the mean of the inside probes until the
// point reached is inside, as long as that does not speed e up.
int32_t slide(ElementRecord& e, const GroundMapView& volume, const Probes& p, int32_t above, int32_t below) {
  if (p.hits == 0) return 0;
  e.velocity_y = neg32(e.velocity_y);
  int64_t sx = 0, sz = 0;
  for (int d = 0; d < kProbeCount; ++d) {
    if (p.inside[d]) sx += p.point[d].x >> 9, sz += p.point[d].z >> 9;
  }
  const int32_t mx = shl32(static_cast<int32_t>(sx / p.hits), 9), mz = shl32(static_cast<int32_t>(sz / p.hits), 9);
  const int32_t y = e.position_y;
  if (!volume_inside(volume, mx, y, mz, above, below) || volume_inside(volume, e.position_x, y, e.position_z, above, below)) {
    return rebound(e, p);
  }
  // After the first step each component is below 2^22 and shrinks by at
  // least one unit per step until both are tiny: the loop ends.
  int32_t ox = sub32(e.position_x, mx), oz = sub32(e.position_z, mz);
  do {
    ox = mul32(ox, kSlideFactor) >> 9;
    oz = mul32(oz, kSlideFactor) >> 9;
  } while (!volume_inside(volume, add32(mx, ox), y, add32(mz, oz), above, below) &&
           abs64(ox) + abs64(oz) > kSlideClose);

  const int64_t old_speed = abs64(e.velocity_x) + abs64(e.velocity_z);
  const ElementRecord before = e;
  e.position_x = add32(e.position_x, ox);
  e.position_z = add32(e.position_z, oz);
  e.velocity_x = add32(e.velocity_x, ox);
  e.velocity_z = add32(e.velocity_z, oz);
  if (abs64(e.velocity_x) + abs64(e.velocity_z) > old_speed) {
    e = before;
    rebound(e, p);
  }
  return -1;
}

// Pushes e off the wall by its speed (shifted by the mode's shift) and turns
// its velocity along the wall.
int32_t deflect(ElementRecord& e, const Probes& p, int32_t mode) {
  if (p.hits == 0) return 0;
  const int32_t m = mean_hit_heading(p);
  e.velocity_y = neg32(e.velocity_y);
  int32_t push_x = 0, push_z = neg32(horizontal_speed(e));
  rotate_pair(push_x, push_z, m);
  // Modes 1..5 shift by 1, 2, 4, 8, 16; shift counts wrap at 32 as the
  // processor takes them.
  const int shift = mode == 0 ? 0 : static_cast<int>((1u << ((static_cast<uint32_t>(mode) - 1) & 31)) % 32);
  e.position_x = add32(e.position_x, push_x >> shift);
  e.position_z = add32(e.position_z, push_z >> shift);
  rotate_pair(e.velocity_x, e.velocity_z, neg32(m));
  e.velocity_x = low32(int64_t{e.velocity_x} * kAlongWallPercent / 100);
  e.velocity_z = neg32(e.velocity_z >> kIntoWallShift);
  rotate_pair(e.velocity_x, e.velocity_z, m);
  return -1;
}

}  // namespace

VEXOR_BUILTIN(builtin_volume_set) {
  if (a1 == 0 || element_arg(a1)) ground_state().volume = a1;
  return 0;
}

VEXOR_BUILTIN(builtin_inside_volume) {
  const ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  return -volume_inside(selected_volume(), e->position_x, e->position_y, e->position_z, 0, 0);
}

VEXOR_BUILTIN(builtin_volume_rebound) {
  ElementRecord* e = element_arg(a1);
  const GroundMapView volume = selected_volume();
  if (!e || !volume) return 0;
  return rebound(*e, probe_around(*e, volume, a2, a3, a4));
}

VEXOR_BUILTIN(builtin_volume_slide) {
  ElementRecord* e = element_arg(a1);
  const GroundMapView volume = selected_volume();
  if (!e || !volume) return 0;
  const Probes p = probe_around(*e, volume, a2, a3, a4);
  return a5 == kSlideAlongWall ? slide(*e, volume, p, a3, a4) : deflect(*e, p, a5);
}

}  // namespace vexor
