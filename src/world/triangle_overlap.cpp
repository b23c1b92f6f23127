#include "world/triangle_overlap.h"

#include <cmath>
#include <utility>

namespace vexor {

namespace {

float axis(rm::Vec3 p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// Signed distances of `t`'s vertices to the plane (n, d), tiny ones made 0.
std::array<float, 3> plane_distances(const Triangle& t, rm::Vec3 n, float d) {
  std::array<float, 3> out{};
  for (int k = 0; k < 3; ++k) {
    out[k] = rm::dot(n, t[k]) + d;
    if (std::fabs(out[k]) < kPlaneDistanceEpsilon) out[k] = 0;
  }
  return out;
}

// All three strictly on one side.
bool one_side(const std::array<float, 3>& d) { return d[0] * d[1] > 0 && d[0] * d[2] > 0; }

// The segment in which a triangle meets the other's plane, as parameters
// along the common line (`p` the vertices projected on it); false when the
// triangle lies in the plane.
bool interval(const std::array<float, 3>& p, const std::array<float, 3>& d, float& lo, float& hi) {
  // The vertex alone on its side is `a`; the segment runs along its two edges.
  auto cut = [&](int a, int b, int c) {
    lo = p[a] + (p[b] - p[a]) * d[a] / (d[a] - d[b]);
    hi = p[a] + (p[c] - p[a]) * d[a] / (d[a] - d[c]);
    if (lo > hi) std::swap(lo, hi);
    return true;
  };
  if (d[0] * d[1] > 0) return cut(2, 0, 1);
  if (d[0] * d[2] > 0) return cut(1, 0, 2);
  if (d[1] * d[2] > 0 || d[0] != 0) return cut(0, 1, 2);
  if (d[1] != 0) return cut(1, 0, 2);
  if (d[2] != 0) return cut(2, 0, 1);
  return false;
}

// 2D tests in the axis plane (i0, i1).
struct Plane2d {
  int i0, i1;
  float x(rm::Vec3 p) const { return axis(p, i0); }
  float y(rm::Vec3 p) const { return axis(p, i1); }

  // Segment v0-v1 against segment u0-u1.
  bool edges_cross(rm::Vec3 v0, rm::Vec3 v1, rm::Vec3 u0, rm::Vec3 u1) const {
    const float ax = x(v1) - x(v0), ay = y(v1) - y(v0);
    const float bx = x(u0) - x(u1), by = y(u0) - y(u1);
    const float cx = x(v0) - x(u0), cy = y(v0) - y(u0);
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
      const float e = ax * cy - ay * cx;
      if (f > 0) return e >= 0 && e <= f;
      return e <= 0 && e >= f;
    }
    return false;
  }

  // Point p strictly inside triangle t.
  bool inside(rm::Vec3 p, const Triangle& t) const {
    float d[3];
    for (int k = 0; k < 3; ++k) {
      const rm::Vec3 a = t[k], b = t[(k + 1) % 3];
      const float nx = y(b) - y(a), ny = -(x(b) - x(a));
      d[k] = nx * x(p) + ny * y(p) - nx * x(a) - ny * y(a);
    }
    return d[0] * d[1] > 0 && d[0] * d[2] > 0;
  }
};

bool coplanar_intersect(rm::Vec3 n, const Triangle& v, const Triangle& u) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // Drop the axis the normal is closest to.
  Plane2d pl{1, 2};
  if (ax > ay) {
    if (ax <= az) pl = {0, 1};
  } else {
    pl = ay > az ? Plane2d{0, 2} : Plane2d{0, 1};
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (pl.edges_cross(v[i], v[(i + 1) % 3], u[j], u[(j + 1) % 3])) return true;
  return pl.inside(v[0], u) || pl.inside(u[0], v);
}

}  // namespace

bool triangles_intersect(const Triangle& v, const Triangle& u) {
  const rm::Vec3 n1 = rm::cross(v[1] - v[0], v[2] - v[0]);
  const std::array<float, 3> du = plane_distances(u, n1, -rm::dot(n1, v[0]));
  if (one_side(du)) return false;
  const rm::Vec3 n2 = rm::cross(u[1] - u[0], u[2] - u[0]);
  const std::array<float, 3> dv = plane_distances(v, n2, -rm::dot(n2, u[0]));
  if (one_side(dv)) return false;

  // Project onto the largest component of the common line's direction.
  const rm::Vec3 line = rm::cross(n1, n2);
  int index = 0;
  float largest = std::fabs(line.x);
  if (std::fabs(line.y) > largest) largest = std::fabs(line.y), index = 1;
  if (std::fabs(line.z) > largest) index = 2;
  const std::array<float, 3> vp{axis(v[0], index), axis(v[1], index), axis(v[2], index)};
  const std::array<float, 3> up{axis(u[0], index), axis(u[1], index), axis(u[2], index)};

  float v_lo, v_hi, u_lo, u_hi;
  if (!interval(vp, dv, v_lo, v_hi)) return coplanar_intersect(n1, v, u);
  if (!interval(up, du, u_lo, u_hi)) return coplanar_intersect(n1, v, u);
  return !(v_hi < u_lo || u_hi < v_lo);
}

}  // namespace vexor
