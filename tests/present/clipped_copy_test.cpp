// Clipped copies of meshes: the planes the rasterizer takes stay planes,
// any further ones are cut into the copy's faces.
#include "present/clipped_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexor {
namespace {

using Plane = rm::ClippedVisual::Plane;

TEST(ClippedCopy, CutMeshKeepsTheNormalSideAndCarriesCoordinatesAlongTheCut) {
  const rm::MeshPtr box = rm::make_box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  box->set_colour({1, 0, 0, 1});
  const Plane keep_right[] = {{{0, 0, 0}, {1, 0, 0}}};
  const rm::MeshPtr half = cut_mesh(*box, keep_right);
  // The +x side whole, the four sides across the plane halved, -x gone.
  EXPECT_EQ(half->face_count(), 5u);
  const rm::Box b = half->box();
  EXPECT_FLOAT_EQ(b.min.x, 0);
  EXPECT_FLOAT_EQ(b.max.x, 0.5f);
  EXPECT_FLOAT_EQ(b.min.y, -0.5f);
  for (size_t f = 0; f < half->face_count(); ++f) {
    EXPECT_EQ(half->face(f).colour, (rm::Colour{1, 0, 0, 1}));
    EXPECT_EQ(half->face(f).normals.size(), half->face(f).vertices.size());
  }
  // Where a side spanning u 0..1 across x is cut at its middle, u is 0.5.
  int cut_corners = 0;
  for (size_t i = 0; i < half->vertex_count(); ++i) {
    if (half->vertex(i).x != 0) continue;
    ++cut_corners;
    const rm::TexCoord uv = half->texcoord(i);
    EXPECT_TRUE(uv.u == 0.5f || uv.v == 0.5f) << uv.u << "," << uv.v;
    EXPECT_NEAR(rm::modulus(half->normal(i)), 1.0f, 1e-6f);
  }
  EXPECT_EQ(cut_corners, 8);
}

TEST(ClippedCopy, PlanesBeyondTheRasterizersAreCutIntoTheCopy) {
  const rm::MeshPtr box = rm::make_box_mesh({-1, -1, -1}, {1, 1, 1});
  std::vector<Plane> planes;
  for (int i = 0; i < rm::kMaxClipPlanesPerVisual; ++i) planes.push_back({{0, 0, -5}, {0, 0, 1}});
  const std::shared_ptr<rm::ClippedVisual> few = clipped_copy(box, planes);
  EXPECT_EQ(few->mesh, box);
  EXPECT_EQ(few->planes().size(), planes.size());

  planes.push_back({{0.25f, 0, 0}, {-1, 0, 0}});  // keeps x <= 0.25
  planes.push_back({{0, -0.5f, 0}, {0, 1, 0}});   // keeps y >= -0.5
  const std::shared_ptr<rm::ClippedVisual> many = clipped_copy(box, planes);
  EXPECT_EQ(many->planes().size(), size_t(rm::kMaxClipPlanesPerVisual));
  ASSERT_NE(many->mesh, box);
  const rm::Box b = many->mesh->box();
  EXPECT_FLOAT_EQ(b.max.x, 0.25f);
  EXPECT_FLOAT_EQ(b.min.y, -0.5f);
  EXPECT_FLOAT_EQ(b.min.x, -1);
  EXPECT_FLOAT_EQ(b.max.y, 1);
}

}  // namespace
}  // namespace vexor
