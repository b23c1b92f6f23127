// Plane groups of volume shadows, judged by where they put points: inside
// the shadowed space behind a cube lit from above, or outside it; and the
// fixed plane list, which takes whole groups and never runs past its end.
#include "present/shadow_volume.h"

#include <gtest/gtest.h>

#include "platform/rm/mesh.h"

namespace vexor {
namespace {

// The unit cube's faces as triangles, wound as the engine winds them.
std::vector<Triangle> cube() {
  const rm::MeshPtr box = rm::make_box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  std::vector<Triangle> out;
  for (size_t f = 0; f < box->face_count(); ++f) {
    const std::vector<uint32_t>& v = box->face(f).vertices;
    out.push_back({box->vertex(v[0]), box->vertex(v[1]), box->vertex(v[2])});
    out.push_back({box->vertex(v[0]), box->vertex(v[2]), box->vertex(v[3])});
  }
  return out;
}

bool inside(const ShadowPlaneGroup& g, rm::Vec3 p) {
  for (const ShadowPlane& plane : g)
    if (rm::dot(plane.normal, p - plane.point) > 0) return false;
  return true;
}

bool inside_any(const std::vector<ShadowPlaneGroup>& groups, rm::Vec3 p) {
  for (const ShadowPlaneGroup& g : groups)
    if (inside(g, p)) return true;
  return false;
}

// A point light 10 above the cube, or light falling straight down.
const ShadowLight kAbove{{0, 10, 0}, {0, -1, 0}};

struct Probe {
  rm::Vec3 at;
  bool shadowed;
};
// Under the cube is shadowed; above it, beside it and beside its shadow are not.
const Probe kProbes[] = {{{0.1f, -3, -0.05f}, true},    {{0.3f, -1, -0.3f}, true}, {{0, 2, 0}, false},
                         {{2, -1, 0}, false},   {{0, -1, 2}, false},       {{0, 11, 0}, false}};

TEST(ShadowVolume, SilhouetteModeMakesOneGroupAroundTheCubeFromAPoint) {
  const std::vector<ShadowPlaneGroup> groups = shadow_volume_groups(cube(), 1, kAbove);
  ASSERT_EQ(groups.size(), 1u);
  // Only the top is lit: its four edges and the cap at the nearest corner.
  EXPECT_EQ(groups[0].size(), 5u);
  for (const Probe& p : kProbes) EXPECT_EQ(inside(groups[0], p.at), p.shadowed) << p.at.x << "," << p.at.y << "," << p.at.z;
}

TEST(ShadowVolume, SilhouetteOfACubeSeenCornerOnHasSixEdges) {
  const ShadowLight corner{{5, 5, -5}, {}};
  const std::vector<ShadowPlaneGroup> groups = shadow_volume_groups(cube(), 1, corner);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size(), 7u);
  EXPECT_TRUE(inside(groups[0], {-2, -2, 2}));
  EXPECT_FALSE(inside(groups[0], {2, 2, -2}));
}

TEST(ShadowVolume, FaceModesMakeAGroupForEachLitFace) {
  struct Row {
    int32_t mode;
    size_t groups;
  } rows[] = {{2, 2}, {3, 2}, {0, 0}, {4, 0}, {-1, 0}};
  for (const Row& r : rows) {
    const std::vector<ShadowPlaneGroup> groups = shadow_volume_groups(cube(), r.mode, kAbove);
    ASSERT_EQ(groups.size(), r.groups) << "mode " << r.mode;
    for (const ShadowPlaneGroup& g : groups) EXPECT_EQ(g.size(), 4u);
    if (r.groups == 0) continue;
    for (const Probe& p : kProbes) EXPECT_EQ(inside_any(groups, p.at), p.shadowed) << "mode " << r.mode;
  }
}

TEST(ShadowVolume, FaceModesLeaveTheLitFaceItselfOutOfItsShadow) {
  const std::vector<ShadowPlaneGroup> groups = shadow_volume_groups(cube(), 3, kAbove);
  EXPECT_FALSE(inside_any(groups, {0.1f, 0.5f, -0.2f}));
  EXPECT_TRUE(inside_any(groups, {0.1f, 0.49f, -0.2f}));
}

ShadowPlaneGroup group_of(size_t planes, float tag) {
  ShadowPlaneGroup g;
  for (size_t i = 0; i < planes; ++i) g.push_back({{tag, float(i), 0}, {0, 1, tag}});
  return g;
}

TEST(ShadowPlaneList, TakesWholeGroupsUntilFullAndKeepsItsEndMark) {
  ShadowPlaneList list;
  EXPECT_EQ(list.used(), 1);
  EXPECT_TRUE(list.groups().empty());
  // Groups of 7 planes take 43 floats each: 162 fit (6966 + the end mark).
  int taken = 0;
  while (list.add(group_of(7, float(taken)))) ++taken;
  EXPECT_EQ(taken, 162);
  EXPECT_EQ(list.used(), 162 * 43 + 1);
  EXPECT_LE(list.used(), kShadowPlaneFloats);
  // Refused groups change nothing; a smaller one still fits in what is left.
  const std::vector<float> before(list.floats().begin(), list.floats().end());
  EXPECT_FALSE(list.add(group_of(6, 1000)));
  EXPECT_EQ(std::vector<float>(list.floats().begin(), list.floats().end()), before);
  EXPECT_TRUE(list.add(group_of(5, 2000)));
  EXPECT_EQ(list.used(), 162 * 43 + 31 + 1);
  EXPECT_EQ(list.floats()[size_t(list.used() - 1)], 0.0f);
  const std::vector<ShadowPlaneGroup> groups = list.groups();
  ASSERT_EQ(groups.size(), 163u);
  EXPECT_EQ(groups[5].size(), 7u);
  EXPECT_EQ(groups[5][3].point.x, 5.0f);
  EXPECT_EQ(groups[5][3].point.y, 3.0f);
  EXPECT_EQ(groups[162].size(), 5u);
  EXPECT_EQ(groups[162][0].normal.z, 2000.0f);
  list.clear();
  EXPECT_TRUE(list.groups().empty());
  EXPECT_EQ(list.used(), 1);
}

}  // namespace
}  // namespace vexor
