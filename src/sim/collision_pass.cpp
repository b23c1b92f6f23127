#include "sim/collision_pass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fixed/isqrt.h"
#include "fixed/trig.h"
#include "shell/arena.h"
#include "world/collision_pairs.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {
namespace {

constexpr int kMapSide = 256;
constexpr int kPositionShift = 9;  // position units per thousandth: 512
constexpr int32_t kDistanceOverflow = 0x7FFFFFFF;
constexpr uint8_t kMaxCode = 11;

using Map = uint8_t[kCollisionMapBytes];
Map& map() { return arena().collision_map; }
uint8_t& cell(int r, int c) { return map()[static_cast<size_t>(r) * kMapSide + c]; }

bool both_have(const ElementRecord& a, const ElementRecord& b, int32_t bits) {
  return (a.flags & bits) == bits && (b.flags & bits) == bits;
}

// A point in thousandths.
struct Point {
  int64_t x, z;
};

// The footprint's corners (min x, max z), (max x, max z), (max x, min z),
// (min x, min z), turned by rotation_y and moved to the position.
std::array<Point, 4> footprint(const ElementRecord& e) {
  const int32_t* a = e.area;
  int32_t corners[4][2] = {{a[3], a[2]}, {a[0], a[2]}, {a[0], a[5]}, {a[3], a[5]}};
  std::array<Point, 4> out{};
  const int64_t px = e.position_x >> kPositionShift;
  const int64_t pz = e.position_z >> kPositionShift;
  for (int i = 0; i < 4; ++i) {
    rotate_pair(corners[i][0], corners[i][1], e.rotation_y);  // steps of 0 leave it alone
    out[i] = {corners[i][0] + px, corners[i][1] + pz};
  }
  return out;
}

__int128 cross(Point u, Point v) { return static_cast<__int128>(u.x) * v.z - static_cast<__int128>(u.z) * v.x; }

// q lies in the parallelogram spanned from f[0] by the edges to f[1] and f[3]:
// both parameters in [0, 1], inclusive. A footprint without area holds no
// point (its parameters are undefined).
bool inside(Point q, const std::array<Point, 4>& f) {
  Point u{f[1].x - f[0].x, f[1].z - f[0].z};
  Point v{f[3].x - f[0].x, f[3].z - f[0].z};
  Point d{q.x - f[0].x, q.z - f[0].z};
  __int128 det = cross(u, v);
  if (det == 0) return false;
  __int128 s = cross(d, v);  // s / det along u
  __int128 t = cross(u, d);  // t / det along v
  if (det < 0) {
    det = -det;
    s = -s;
    t = -t;
  }
  return s >= 0 && s <= det && t >= 0 && t <= det;
}

int pair_count_with(int last, int r, int c, uint8_t code) {
  int count = collision_map_pair_count(last);
  bool was = cell(r, c) != 0;
  bool will = code != 0;
  return count - (was ? 1 : 0) + (will ? 1 : 0);
}

}  // namespace

int32_t collision_distance(const ElementRecord& a, const ElementRecord& b) {
  uint64_t sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    int64_t d = (int64_t{a.ints()[field::kPositionX + axis]} - b.ints()[field::kPositionX + axis]) >> kPositionShift;
    sum += static_cast<uint64_t>(d * d);  // |d| < 2^24: no overflow
  }
  if (sum > UINT32_MAX) return kDistanceOverflow;
  return isqrt(static_cast<uint32_t>(sum));
}

bool footprints_touch(const ElementRecord& a, const ElementRecord& b) {
  // Vertical ranges [y + 512 * min y, y + 512 * max y], inclusive.
  auto bottom = [](const ElementRecord& e) { return int64_t{e.position_y} + (int64_t{e.area[4]} << kPositionShift); };
  auto top = [](const ElementRecord& e) { return int64_t{e.position_y} + (int64_t{e.area[1]} << kPositionShift); };
  if (bottom(a) > top(b) || bottom(b) > top(a)) return false;
  const std::array<Point, 4> fa = footprint(a);
  const std::array<Point, 4> fb = footprint(b);
  for (const Point& p : fa)
    if (inside(p, fb)) return true;
  for (const Point& p : fb)
    if (inside(p, fa)) return true;
  return false;
}

bool elements_collide(const ElementRecord& a, const ElementRecord& b) {
  const bool boxes = both_have(a, b, flag::kBoxCollisions);
  const int64_t reach = boxes ? int64_t{a.radius_max} + b.radius_max : int64_t{a.radius} + b.radius;
  // Axis test: 64-bit differences, so far-apart positions never wrap into near ones.
  for (int axis = 0; axis < 3; ++axis) {
    int64_t d = int64_t{a.ints()[field::kPositionX + axis]} - b.ints()[field::kPositionX + axis];
    if ((std::llabs(d) >> kPositionShift) >= reach) return false;
  }
  if (collision_distance(a, b) > reach) return false;
  return !boxes || footprints_touch(a, b);
}

void collision_pass() {
  CollisionPairList& list = collision_pairs();
  const int count = std::clamp(list.count, 0, kMaxCollisionPairs);
  // Every element of the project, not only those of the pairs: an element
  // whose last pair was removed would otherwise keep its bits for good.
  const int last = std::clamp(project().last, -1, kMaxElements - 1);
  for (int i = 0; i <= last; ++i) arena().elements[i].collision_bits = 0;
  for (int i = 0; i < count; ++i) {
    CollisionPair& p = list.entries[i];
    p.frame_result = 0;
    if (ElementRecord* e = element_from_ref(p.column_element)) e->collision_bits = 0;
    if (ElementRecord* e = element_from_ref(p.row_element)) e->collision_bits = 0;
  }
  for (int i = 0; i < count; ++i) {
    CollisionPair& p = list.entries[i];
    ElementRecord* a = element_from_ref(p.column_element);
    ElementRecord* b = element_from_ref(p.row_element);
    if (!a || !b || !both_have(*a, *b, flag::kCollidesMask)) continue;
    if (!elements_collide(*a, *b)) continue;
    a->collision_bits |= b->element_id;
    b->collision_bits |= a->element_id;
    p.frame_result = p.result;
  }
}

// --- channel map upkeep ------------------------------------------------------

int collision_map_pair_count(int last) {
  last = std::min(last, kMapSide - 1);
  int count = 0;
  for (int r = 0; r < last; ++r)
    for (int c = r + 1; c <= last; ++c) count += cell(r, c) != 0;
  return count;
}

bool collision_map_write(int a, int b, uint8_t code, int last) {
  last = std::min(last, kMapSide - 1);
  if (code > kMaxCode || a == b || a < 0 || b < 0 || a > last || b > last) return false;
  const int r = std::min(a, b), c = std::max(a, b);
  if (code != 0 && cell(r, c) == 0 && pair_count_with(last, r, c, code) > kMaxCollisionPairs) return false;
  cell(r, c) = code;
  collision_pairs_build(last);
  return true;
}

CollisionMapRow collision_map_row(int r) {
  CollisionMapRow row{};
  if (r >= 0 && r < kMapSide) std::memcpy(row.data(), &cell(r, 0), kMapSide);
  return row;
}

bool collision_map_row_restore(int r, const CollisionMapRow& row, int last) {
  if (r < 0 || r >= kMapSide) return false;
  last = std::min(last, kMapSide - 1);
  int count = collision_map_pair_count(last);
  for (int c = r + 1; c <= last; ++c) count += (row[c] != 0) - (cell(r, c) != 0);
  if (count > kMaxCollisionPairs && count > collision_map_pair_count(last)) return false;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  std::memcpy(&cell(r, 0), row.data(), kMapSide);
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
  return true;
}

}  // namespace vexor
