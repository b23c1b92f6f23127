#include "platform/rm/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexor::rm {
namespace {

void expect_near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A unit cube of twelve triangles over eight shared vertices (the split of
// each side alternates, so corners meet one or two triangles per side).
MeshPtr triangle_cube() {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < 8; ++i) m->add_vertex({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  // Sides as corner quads, clockwise seen from outside.
  const uint32_t sides[6][4] = {{0, 2, 3, 1}, {5, 7, 6, 4}, {4, 6, 2, 0}, {1, 3, 7, 5}, {2, 6, 7, 3}, {4, 0, 1, 5}};
  for (int s = 0; s < 6; ++s) {
    const auto& q = sides[s];
    const uint32_t t1[3] = {q[0], q[1], q[2]}, t2[3] = {q[0], q[2], q[3]};
    const uint32_t u1[3] = {q[0], q[1], q[3]}, u2[3] = {q[1], q[2], q[3]};
    if (s % 2) {
      m->add_face_indexed(t1);
      m->add_face_indexed(t2);
    } else {
      m->add_face_indexed(u1);
      m->add_face_indexed(u2);
    }
  }
  return m;
}

TEST(RmMesh, FaceNormalsPointOutOfTheCube) {
  MeshPtr m = triangle_cube();
  for (size_t f = 0; f < m->face_count(); ++f) {
    const Face& face = m->face(f);
    Vec3 centre;
    for (uint32_t v : face.vertices) centre = centre + m->vertex(v);
    centre = centre * (1.0f / 3) - Vec3{0.5f, 0.5f, 0.5f};
    EXPECT_GT(dot(m->face_normal(f), centre), 0) << "face " << f;
  }
}

TEST(RmMesh, NormalGenerationWithAndWithoutCrease) {
  const float s = 1 / std::sqrt(3.0f);
  struct Row {
    float crease;
    bool smooth;  // every corner of the cube gets the diagonal normal
  };
  for (Row row : {Row{0, false}, Row{1.5f, false}, Row{1.5708f, true}, Row{3.0f, true}}) {
    SCOPED_TRACE(row.crease);
    MeshPtr m = triangle_cube();
    m->generate_normals(row.crease);
    for (size_t f = 0; f < m->face_count(); ++f) {
      const Face& face = m->face(f);
      ASSERT_EQ(face.normals.size(), face.vertices.size());
      for (size_t k = 0; k < face.vertices.size(); ++k) {
        const Vec3 p = m->vertex(face.vertices[k]);
        const Vec3 n = m->normal(face.normals[k]);
        if (row.smooth) {
          expect_near(n, Vec3{p.x * 2 - 1, p.y * 2 - 1, p.z * 2 - 1} * s);
        } else {
          // Triangles of one side share its plane's normal even below a crease of 0.
          expect_near(n, m->face_normal(f));
        }
      }
    }
    // Shared normals: one per distinct corner normal.
    EXPECT_EQ(m->normal_count(), row.smooth ? 8u : 24u);
  }
}

TEST(RmMesh, IndexedFacesAndAccessorsCheckTheirIndices) {
  Mesh m;
  m.add_vertex({0, 0, 0});
  m.add_vertex({1, 0, 0});
  m.add_vertex({0, 1, 0});
  const uint32_t good[3] = {0, 1, 2}, bad[3] = {0, 1, 3}, two[2] = {0, 1};
  EXPECT_EQ(m.add_face_indexed(good), 0);
  EXPECT_EQ(m.add_face_indexed(bad), -1);
  EXPECT_EQ(m.add_face_indexed(two), -1);
  const uint32_t normals[3] = {0, 0, 0};
  EXPECT_EQ(m.add_face_indexed(good, normals), -1) << "no normals exist yet";
  EXPECT_FALSE(m.set_vertex(3, {1, 1, 1}));
  EXPECT_TRUE(m.set_vertex(2, {1, 1, 1}));
  EXPECT_EQ(m.vertex(2), (Vec3{1, 1, 1}));
  EXPECT_EQ(m.vertex(99), (Vec3{}));
  EXPECT_FALSE(m.set_texcoord(3, {1, 1}));
}

TEST(RmMesh, ScaleBoxColourAndOptimise) {
  MeshPtr m = make_box_mesh({-1, -2, -3}, {1, 2, 3});
  EXPECT_EQ(m->face_count(), 6u);
  m->scale({2, 1, 0.5f});
  const Box b = m->box();
  expect_near(b.min, {-2, -2, -1.5f});
  expect_near(b.max, {2, 2, 1.5f});
  m->set_colour({1, 0, 0, 0.5f});
  for (size_t f = 0; f < m->face_count(); ++f) EXPECT_EQ(m->face(f).colour, (Colour{1, 0, 0, 0.5f}));
  const Vec3 p[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const int32_t added = m->add_face(p);
  EXPECT_EQ(m->face(size_t(added)).colour, (Colour{1, 0, 0, 0.5f})) << "new faces take the mesh colour";
  // A stray normal nobody uses is dropped; the faces keep theirs.
  m->add_normal({0, 0, 1});
  const size_t used = m->normal_count() - 1;
  const Vec3 first = m->normal(m->face(0).normals[0]);
  m->optimise();
  EXPECT_EQ(m->normal_count(), used);
  expect_near(m->normal(m->face(0).normals[0]), first);
}

}  // namespace
}  // namespace vexor::rm
