/*
 * Checks Wrap, which turns a point, and for chrome a normal, into texture coordinates. It covers
 * map on known points of each kind, apply_relative measuring chrome normals in a camera's frame,
 * and apply_to_face writing coordinates for one face's vertices only.
 */
#include "platform/rm/wrap.h"

#include <gtest/gtest.h>

namespace vexor::rm {
namespace {

TEST(RmWrap, TextureCoordinatesOfKnownPoints) {
  struct Row {
    const char* what;
    Wrap wrap;
    Vec3 point, normal;
    TexCoord expected;
  };
  // The flat rows fit u = x × 0.25 + 0.5: (2, 1, 0) gives 2 × 0.25 + 0.5 = 1.0 for u and 1 × 0.25
  // + 0.5 = 0.75 for v.
  const Wrap flat{WrapKind::kFlat, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, -0.5f, -0.5f, 0.25f, 0.25f};
  // A vertical cylinder whose seam faces -z, as the background hood uses.
  const Wrap cylinder{WrapKind::kCylinder, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 0.5f, 1, 2};
  const Wrap sphere{WrapKind::kSphere, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, 1};
  const Wrap chrome{WrapKind::kChrome, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, 1};
  // Cylinder heights fit v = y × 2 - 0.5, so y 1 gives 1.5 and y 0.25 gives 0.
  const Row rows[] = {
      {"flat centre", flat, {0, 0, 5}, {}, {0.5f, 0.5f}},
      {"flat right and up", flat, {2, 1, 0}, {}, {1.0f, 0.75f}},
      {"cylinder on its seam", cylinder, {0, 0, -1}, {}, {0, -0.5f}},
      // Wrap x axis is up x direction = (0,0,-1) x (0,1,0) = (1,0,0): a quarter turn.
      {"cylinder a quarter round", cylinder, {1, 0, 0}, {}, {0.25f, -0.5f}},
      {"cylinder half round and higher", cylinder, {0, 1, 1}, {}, {0.5f, 1.5f}},
      {"cylinder three quarters round", cylinder, {-3, 0.25f, 0}, {}, {0.75f, 0}},
      {"sphere pole", sphere, {0, 0, 2}, {}, {0, 0}},
      {"sphere equator", sphere, {0, 2, 0}, {}, {0, 0.5f}},
      {"chrome facing the viewer", chrome, {5, 5, 5}, {0, 0, -1}, {0.5f, 0.5f}},
      {"chrome facing right", chrome, {0, 0, 0}, {1, 0, 0}, {1, 0.5f}},
      {"chrome facing up", chrome, {0, 0, 0}, {0, 1, 0}, {0.5f, 0}},
      {"chrome facing down-left", chrome, {0, 0, 0}, {-0.6f, -0.8f, 0}, {0.2f, 0.9f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TexCoord t = row.wrap.map(row.point, row.normal);
    EXPECT_NEAR(t.u, row.expected.u, 1e-5f);
    EXPECT_NEAR(t.v, row.expected.v, 1e-5f);
  }
}

TEST(RmWrap, ChromeAppliedRelativeToACamera) {
  FramePtr root = Frame::create();
  FramePtr object = Frame::create(root);
  FramePtr camera = Frame::create(root);
  // The camera looks along scene +x, so a face whose normal is -x faces it.
  camera->set_orientation(nullptr, {1, 0, 0}, {0, 1, 0});
  camera->set_position(nullptr, {-10, 0, 0});
  Mesh mesh;
  const Vec3 p[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const Vec3 n[3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.add_face(p, n);
  const Wrap chrome{WrapKind::kChrome, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, 1};
  // The normal -x faces the camera and maps to the centre; +y maps to v 0, the top.
  chrome.apply_relative(mesh, *object, *camera);
  const TexCoord expected[3] = {{0.5f, 0.5f}, {0.5f, 0}, {0, 0.5f}};  // scene +z is camera -x
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(mesh.texcoord(i).u, expected[i].u, 1e-5f) << i;
    EXPECT_NEAR(mesh.texcoord(i).v, expected[i].v, 1e-5f) << i;
  }
}

TEST(RmWrap, FaceWrapTouchesOnlyThatFace) {
  Mesh mesh;
  const Vec3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Vec3 b[3] = {{4, 4, 0}, {5, 4, 0}, {4, 5, 0}};
  mesh.add_face(a);
  mesh.add_face(b);
  const Wrap flat{WrapKind::kFlat, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, 1};
  flat.apply_to_face(mesh, 1);
  EXPECT_EQ(mesh.texcoord(1), (TexCoord{0, 0}));
  // Vertices 3 to 5 belong to face 1: vertex 4 at (5, 4, 0) maps to (5, 4), while vertex 1 at (1,
  // 0, 0) keeps (0, 0) instead of (1, 0).
  EXPECT_EQ(mesh.texcoord(4), (TexCoord{5, 4}));
}

}  // namespace
}  // namespace vexor::rm
