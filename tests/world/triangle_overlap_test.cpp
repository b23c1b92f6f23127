// The triangle-triangle test against a separating-axis model written here
// in double precision: every candidate axis (both normals, the nine edge
// cross products and, for triangles in one plane, the in-plane edge
// normals) is tried, and the widest gap between the projections decides.
#include "world/triangle_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vexor {
namespace {

struct D3 {
  double x, y, z;
};
D3 sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot3(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross3(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 widen(rm::Vec3 v) { return {v.x, v.y, v.z}; }

// The widest gap between the triangles' projections over every candidate
// axis, in world units: above 0 they are apart by that much, at or below 0
// they share a point. For triangles known to share a plane only the
// in-plane axes are tried (along the normal the gap is always 0).
double separation(const Triangle& ta, const Triangle& tb, bool in_plane = false) {
  D3 a[3], b[3];
  for (int k = 0; k < 3; ++k) a[k] = widen(ta[size_t(k)]), b[k] = widen(tb[size_t(k)]);
  D3 ea[3], eb[3];
  for (int k = 0; k < 3; ++k) ea[k] = sub(a[(k + 1) % 3], a[k]), eb[k] = sub(b[(k + 1) % 3], b[k]);
  const D3 na = cross3(ea[0], ea[1]), nb = cross3(eb[0], eb[1]);
  std::vector<D3> axes;
  if (!in_plane) {
    axes = {na, nb};
    for (const D3& e : ea)
      for (const D3& f : eb) axes.push_back(cross3(e, f));
  }
  for (const D3& e : ea) axes.push_back(cross3(na, e));
  for (const D3& f : eb) axes.push_back(cross3(nb, f));
  double widest = -1e30;
  for (const D3& axis : axes) {
    const double length = std::sqrt(dot3(axis, axis));
    if (length < 1e-9) continue;
    double alo = 1e30, ahi = -1e30, blo = 1e30, bhi = -1e30;
    for (int k = 0; k < 3; ++k) {
      alo = std::min(alo, dot3(axis, a[k]) / length), ahi = std::max(ahi, dot3(axis, a[k]) / length);
      blo = std::min(blo, dot3(axis, b[k]) / length), bhi = std::max(bhi, dot3(axis, b[k]) / length);
    }
    widest = std::max(widest, std::max(blo - ahi, alo - bhi));
  }
  return widest;
}

Triangle moved(Triangle t, rm::Vec3 by) {
  for (rm::Vec3& p : t) p = p + by;
  return t;
}

// A triangle lying in y = 0 around the origin.
const Triangle kFloor{{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}};

TEST(TriangleOverlap, TableOfPairsAgreesWithTheSeparatingAxisModel) {
  struct Case {
    const char* what;
    Triangle a, b;
    bool meet;
  };
  const Case cases[] = {
      {"crossing through the middle", kFloor, {{{0, -1, 0}, {0, 1, 0.5f}, {0, 1, -0.5f}}}, true},
      {"an edge piercing the face", kFloor, {{{-0.2f, -1, 0}, {0.2f, 1, 0}, {0, 1, 0.6f}}}, true},
      {"a corner touching the face", kFloor, {{{0, 0, 0}, {0, 1, 0.5f}, {0.5f, 1, 0}}}, true},
      {"an edge lying on the face", kFloor, {{{-0.3f, 0, 0}, {0.3f, 0, 0}, {0, 1, 0}}}, true},
      {"a corner a hair above the face", kFloor, {{{0, 0.001f, 0}, {0, 1, 0.5f}, {0.5f, 1, 0}}}, false},
      {"an edge a hair above the face", kFloor, {{{-0.3f, 0.001f, 0}, {0.3f, 0.001f, 0}, {0, 1, 0}}}, false},
      {"coplanar, overlapping", kFloor, moved(kFloor, {0.5f, 0, 0}), true},
      {"coplanar, one inside the other", kFloor, {{{-0.1f, 0, -0.1f}, {0.1f, 0, -0.1f}, {0, 0, 0.1f}}}, true},
      {"coplanar, apart", kFloor, moved(kFloor, {2.5f, 0, 0}), false},
      {"parallel planes", kFloor, moved(kFloor, {0, 0.5f, 0}), false},
      {"upright, above the face", kFloor, {{{0, 0.5f, 0}, {0, 1.5f, 0.5f}, {0, 1.5f, -0.5f}}}, false},
      {"planes cross beside the face", kFloor, {{{5, -1, 0}, {5, 1, 0.5f}, {5, 1, -0.5f}}}, false},
      {"crossing the plane outside an edge", kFloor, {{{0, -1, -1.2f}, {0, 1, -1.2f}, {0, 0, -3}}}, false},
  };
  for (const Case& c : cases) {
    const double gap = separation(c.a, c.b);
    // The model itself must see each row as the row says, clearly.
    EXPECT_EQ(gap <= 1e-7, c.meet) << c.what << " (model gap " << gap << ")";
    EXPECT_EQ(triangles_intersect(c.a, c.b), c.meet) << c.what;
    EXPECT_EQ(triangles_intersect(c.b, c.a), c.meet) << c.what << ", the other way round";
  }
}

// Random pairs in a small cube, leaving out those within a thousandth of
// touching, where rounding may decide either way.
TEST(TriangleOverlap, RandomPairsAgreeWithTheSeparatingAxisModel) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<float> coord(-1, 1);
  auto random_triangle = [&] {
    Triangle t;
    for (rm::Vec3& p : t) p = {coord(rng), coord(rng), coord(rng)};
    return t;
  };
  int meeting = 0, apart = 0;
  for (int i = 0; i < 20000; ++i) {
    const Triangle a = random_triangle(), b = random_triangle();
    const double gap = separation(a, b);
    if (std::fabs(gap) < 1e-3) continue;
    const bool meet = gap < 0;
    (meet ? meeting : apart)++;
    ASSERT_EQ(triangles_intersect(a, b), meet) << "pair " << i << ", gap " << gap;
  }
  // Both outcomes must be well represented for the check to mean anything.
  EXPECT_GT(meeting, 1000);
  EXPECT_GT(apart, 1000);

  // Pairs in one plane take the in-plane path.
  meeting = apart = 0;
  for (int i = 0; i < 20000; ++i) {
    Triangle a = random_triangle(), b = random_triangle();
    for (Triangle* t : {&a, &b})
      for (rm::Vec3& p : *t) p.y = 0.25f;
    const double gap = separation(a, b, true);
    if (std::fabs(gap) < 1e-3) continue;
    const bool meet = gap < 0;
    (meet ? meeting : apart)++;
    ASSERT_EQ(triangles_intersect(a, b), meet) << "coplanar pair " << i << ", gap " << gap;
  }
  EXPECT_GT(meeting, 1000);
  EXPECT_GT(apart, 1000);
}

}  // namespace
}  // namespace vexor
