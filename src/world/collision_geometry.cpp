#include "world/collision_geometry.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "fixed/isqrt.h"
#include "fixed/trig.h"

namespace vexor {
namespace {

constexpr int kPositionShift = 9;  // position units per thousandth: 512
constexpr int32_t kDistanceOverflow = 0x7FFFFFFF;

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

}  // namespace

bool both_have(const ElementRecord& a, const ElementRecord& b, int32_t bits) {
  return (a.flags & bits) == bits && (b.flags & bits) == bits;
}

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

}  // namespace vexor
