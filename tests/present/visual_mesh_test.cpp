// The mesh of one visual part: which view a triangle takes, the texture
// coordinates of every projection mode, morphing, normals, quality and
// material. Expected coordinates are worked out by hand from each view's
// axes, not from the wrap code.
#include "present/visual_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/engine_state.h"
#include "platform/rm/texture.h"
#include "present/visual_part.h"
#include "visual_fixtures.h"

namespace vexor {
namespace {

// The texture scale factor of the default scale 25000.
const double kFactor = 25000.0 * 1000.0 / 268435456.0;

double origin(int offset) { return (offset + 127.5) / 256.0; }

rm::Vec3 corner(const Triangle3ds& t, int k) { return {t[3 * k], t[3 * k + 1], t[3 * k + 2]}; }

// A model's triangles wind counter-clockwise seen from their front; the
// mesh face made of one lists its corners 0, 2, 1 so that the renderer
// sees it wind clockwise. kDrawn[k] is the triangle corner at face corner k.
constexpr int kDrawn[3] = {0, 2, 1};

// The face made of the triangle, or -1.
int face_at(const rm::Mesh& m, const Triangle3ds& t) {
  for (size_t f = 0; f < m.face_count(); ++f) {
    bool same = m.face(f).vertices.size() == 3;
    for (int k = 0; same && k < 3; ++k) same = m.vertex(m.face(f).vertices[size_t(k)]) == corner(t, kDrawn[k]);
    if (same) return int(f);
  }
  return -1;
}

VisualPart part_of(const test::PartSpec& spec) { return parse_visual_part(test::part_record(spec)); }

rm::TexturePtr small_texture() { return rm::Texture::from_pixels(2, 2, {1, 2, 3, 4}); }

TEST(VisualMesh, DominantViewTakesTheLargestNormalAxisAndItsWinding) {
  struct Row {
    const char* what;
    Triangle3ds t;
    int view;
  } rows[] = {
      {"facing -z", {0, 0, 0, 0, 1, 0, 1, 0, 0}, view::kBack},
      {"facing +z", {0, 0, 0, 1, 0, 0, 0, 1, 0}, view::kFront},
      {"facing -x", {0, 0, 0, 0, 0, 1, 0, 1, 0}, view::kLeft},
      {"facing +x", {0, 0, 0, 0, 1, 0, 0, 0, 1}, view::kRight},
      {"facing -y", {0, 0, 0, 1, 0, 0, 0, 0, 1}, view::kBottom},
      {"facing +y", {0, 0, 0, 0, 0, 1, 1, 0, 0}, view::kTop},
      {"mostly +y, a little z", {0, 0, 0, 0, 0.2f, 1, 1, 0, 0}, view::kTop},
      {"all three equal: z wins", {1, 0, 0, 0, 1, 0, 0, 0, 1}, view::kFront},
      {"x and y equal: y wins", {1, 0, 0, 0, 1, 0, 1, 0, 1}, view::kTop},
      // Below a thousandth every product is 0: no axis beats z, and 0 is not clockwise.
      {"smaller than a thousandth", {0, 0, 0, 0, 0, 0.0004f, 0, 0.0004f, 0}, view::kFront},
  };
  for (const Row& r : rows) EXPECT_EQ(dominant_view(r.t), r.view) << r.what;
}

// Each view projects along its own axis; (axis, sign) of u and v in the
// model's coordinates, as the view table's direction and up vectors give.
struct ViewAxes {
  int view;
  int u_axis, u_sign, v_axis, v_sign;
};
constexpr ViewAxes kViews[] = {
    {view::kBack, 0, 1, 1, -1},  {view::kRight, 2, 1, 1, -1}, {view::kFront, 0, -1, 1, -1},
    {view::kLeft, 2, -1, 1, -1}, {view::kTop, 0, 1, 2, -1},   {view::kBottom, 0, -1, 2, -1},
};

TEST(VisualMesh, SixViewsProjectEachTriangleAlongItsOwnView) {
  // One triangle per view, away from the origin so every coordinate counts.
  const Triangles base = {
      {1, 2, 3, 1, 4, 3, 2, 2, 3},  // -z: back
      {5, 1, 1, 5, 2, 1, 5, 1, 3},  // +x: right
      {1, 2, 3, 2, 2, 3, 1, 4, 3},  // +z: front
      {5, 1, 1, 5, 1, 3, 5, 2, 1},  // -x: left
      {1, 6, 1, 1, 6, 3, 2, 6, 1},  // +y: top
      {1, 6, 1, 2, 6, 1, 1, 6, 3},  // -y: bottom
  };
  test::PartSpec spec;
  spec.mode = 1;
  for (int i = 0; i < 12; ++i) spec.offsets[i] = 10 * (i + 1) * (i % 2 ? -1 : 1);
  const VisualPart part = part_of(spec);
  const rm::TexturePtr texture = small_texture();
  const rm::MeshPtr mesh = build_part_mesh(part, base, {}, texture);
  ASSERT_EQ(mesh->face_count(), base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    const ViewAxes& a = kViews[i];
    ASSERT_EQ(dominant_view(base[i]), a.view);
    const int f = face_at(*mesh, base[i]);
    ASSERT_GE(f, 0);
    EXPECT_EQ(mesh->face(size_t(f)).texture, texture);
    for (int k = 0; k < 3; ++k) {
      const size_t c = size_t(kDrawn[k]);
      const float p[3] = {base[i][3 * c], base[i][3 * c + 1], base[i][3 * c + 2]};
      const rm::TexCoord uv = mesh->texcoord(mesh->face(size_t(f)).vertices[size_t(k)]);
      const double u = kFactor * a.u_sign * p[a.u_axis] + origin(spec.offsets[2 * (a.view - 1)]);
      const double v = kFactor * a.v_sign * p[a.v_axis] + origin(spec.offsets[2 * (a.view - 1) + 1]);
      EXPECT_NEAR(uv.u, u, 1e-5) << "view " << a.view << " corner " << k;
      EXPECT_NEAR(uv.v, v, 1e-5) << "view " << a.view << " corner " << k;
    }
  }
  EXPECT_EQ(texture->shades, 32);
}

TEST(VisualMesh, FlatProjectionUsesTheOneViewOfThePart) {
  const Triangles base = {{1, 2, 3, 1, 4, 3, 2, 2, 3}, {5, 1, 1, 5, 2, 1, 5, 1, 3}};
  for (const ViewAxes& a : kViews) {
    test::PartSpec spec;
    spec.mode = 2;
    spec.view = a.view;
    spec.scale = 50000;
    spec.offsets[2 * (a.view - 1)] = -7;
    spec.offsets[2 * (a.view - 1) + 1] = 33;
    const rm::MeshPtr mesh = build_part_mesh(part_of(spec), base, {}, small_texture());
    ASSERT_EQ(mesh->face_count(), base.size());
    for (uint32_t vi = 0; vi < mesh->vertex_count(); ++vi) {
      const rm::Vec3 p = mesh->vertex(vi);
      const float c[3] = {p.x, p.y, p.z};
      EXPECT_NEAR(mesh->texcoord(vi).u, 2 * kFactor * a.u_sign * c[a.u_axis] + origin(-7), 1e-5) << a.view;
      EXPECT_NEAR(mesh->texcoord(vi).v, 2 * kFactor * a.v_sign * c[a.v_axis] + origin(33), 1e-5) << a.view;
    }
  }
  // A view outside 1-6 matches none of the six projections: no faces.
  test::PartSpec none;
  none.mode = 2;
  none.view = 7;
  EXPECT_EQ(build_part_mesh(part_of(none), base, {}, small_texture())->face_count(), 0u);
}

// Wraps around an axis: the angle is measured from the wrap's up vector
// towards its x axis, the height along its direction.
TEST(VisualMesh, CylinderSphereAndChromeWrapsFollowTheWrapTable) {
  struct Row {
    const char* what;
    int mode, direction;
    Triangle3ds t;
    double u[3], v_height[3];  // v = -factor * v_height + origin(vertical offset)
  } rows[] = {
      // Direction 1: around y, up = +z, x axis = -x.
      {"cylinder 1", 3, 1, {0, 2, 1, -1, 0, 0, 0, 1, -1}, {0, 0.25, 0.5}, {2, 0, 1}},
      // Direction 4: around y, up = +x, x axis = +z.
      {"cylinder 4", 3, 4, {1, 0, 0, 0, 3, 1, -1, 1, 0}, {0, 0.25, 0.5}, {0, 3, 1}},
      // Direction 5: around z, up = -y, x axis = -x; the height is the angle from +z over pi.
      {"sphere 5", 4, 5, {0, -1, 0, 0, 0, 2, 1, 0, 0}, {0, 0, 0.75}, {0.5, 0, 0.5}},
  };
  for (const Row& r : rows) {
    test::PartSpec spec;
    spec.mode = r.mode;
    spec.view = r.direction;
    spec.offsets[2 * (r.direction - 1) + 1] = 40;
    spec.offsets[2 * (r.direction - 1)] = 999;  // horizontal offsets are not used by wraps
    const rm::MeshPtr mesh = build_part_mesh(part_of(spec), {r.t}, {}, small_texture());
    ASSERT_EQ(mesh->face_count(), 1u);
    for (int k = 0; k < 3; ++k) {
      const int c = kDrawn[k];
      const rm::TexCoord uv = mesh->texcoord(mesh->face(0).vertices[size_t(k)]);
      EXPECT_NEAR(uv.u, r.u[c], 1e-5) << r.what << " corner " << c;
      EXPECT_NEAR(uv.v, -kFactor * r.v_height[c] + origin(40), 1e-5) << r.what << " corner " << c;
    }
  }

  // Chrome, direction 6 (x axis +x, y axis +y): u = 0.5 + 0.5 nx, v from
  // 0.5 - 0.5 ny, with the normals the part ends up with.
  struct ChromeRow {
    Triangle3ds t;
    double u, v_height;
  } chrome[] = {
      {{0, 0, 0, 0, 0, 1, 0, 1, 0}, 1.0, 0.5},  // facing +x
      {{0, 0, 0, 1, 0, 0, 0, 0, 1}, 0.5, 0.0},  // facing +y
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 0.5, 0.5},  // facing -z
  };
  for (const ChromeRow& r : chrome) {
    test::PartSpec spec;
    spec.mode = 5;
    spec.view = 6;
    const rm::MeshPtr mesh = build_part_mesh(part_of(spec), {r.t}, {}, small_texture());
    for (uint32_t vi = 0; vi < mesh->vertex_count(); ++vi) {
      EXPECT_NEAR(mesh->texcoord(vi).u, r.u, 1e-5);
      EXPECT_NEAR(mesh->texcoord(vi).v, -kFactor * r.v_height + origin(0), 1e-5);
    }
  }
}

TEST(VisualMesh, ColourOnlyFacesTakeThePartColourAndNoTexture) {
  test::PartSpec spec;
  spec.red = 128;
  spec.green = 64;
  spec.blue = 0;
  const rm::MeshPtr opaque = build_part_mesh(part_of(spec), test::strip(2), {}, small_texture());
  ASSERT_EQ(opaque->face_count(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(opaque->face(f).colour, (rm::Colour{0.5f, 0.25f, 0.0f, 1.0f}));
    EXPECT_EQ(opaque->face(f).texture, nullptr);
  }
  spec.translucent = 1;
  const rm::MeshPtr see_through = build_part_mesh(part_of(spec), test::strip(1), {}, nullptr);
  EXPECT_EQ(rm::colour_to_argb(see_through->face(0).colour), 0x80804000u);

  // Textured modes draw the texture on white, half see-through when translucent.
  test::PartSpec textured;
  textured.mode = 3;
  textured.translucent = 1;
  textured.transparent = 1;
  const rm::TexturePtr texture = small_texture();
  const rm::MeshPtr wrapped = build_part_mesh(part_of(textured), test::strip(1), {}, texture);
  EXPECT_EQ(rm::colour_to_argb(wrapped->face(0).colour), 0x80FFFFFFu);
  EXPECT_TRUE(texture->transparency);
  EXPECT_EQ(texture->transparent_colour, 0u);
}

TEST(VisualMesh, MorphingMovesMatchedFacesTowardsTheTarget) {
  const Triangles base = test::strip(3);
  const Triangles target = test::strip(3, 4);  // the same strip 4 units higher
  const Triangles one = {{10, 0, 0, 10, 2, 0, 12, 0, 0}};
  struct Row {
    const char* what;
    Triangles target;
    int percent;
    float rise[3];  // expected y offset of each base triangle's corners
  } rows[] = {
      {"at 100 onto the target", target, 100, {4, 4, 4}},
      {"at 50 half way", target, 50, {2, 2, 2}},
      {"at 0 not at all", target, 0, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    test::PartSpec spec;
    spec.morph = r.percent;
    const rm::MeshPtr mesh = build_part_mesh(part_of(spec), base, r.target, nullptr);
    for (size_t i = 0; i < base.size(); ++i) {
      Triangle3ds moved = base[i];
      for (int k = 0; k < 3; ++k) moved[size_t(3 * k + 1)] += r.rise[i];
      EXPECT_GE(face_at(*mesh, moved), 0) << r.what << ", triangle " << i;
    }
  }
  // A target of fewer triangles: the surplus base triangles go onto its last one.
  test::PartSpec full;
  full.morph = 100;
  const rm::MeshPtr onto_last = build_part_mesh(part_of(full), base, {target[0], one[0]}, nullptr);
  EXPECT_EQ(face_at(*onto_last, target[0]), 0);
  for (size_t f = 1; f < 3; ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(onto_last->vertex(onto_last->face(f).vertices[size_t(k)]), corner(one[0], kDrawn[k]));
}

TEST(VisualMesh, MorphingFindsFacesByTheirCoordinatesNotTheirOrder) {
  // Six views add faces grouped by view, so face order differs from the
  // model's; two equal triangles move one face each.
  const Triangle3ds top = {0, 1, 0, 0, 1, 1, 1, 1, 0};
  const Triangle3ds back = {0, 0, 0, 0, 1, 0, 1, 0, 0};
  const Triangles base = {top, back, top};
  auto lifted = [](Triangle3ds t, float by) {
    for (int k = 0; k < 3; ++k) t[size_t(3 * k)] += by;
    return t;
  };
  const Triangles target = {lifted(top, 2), lifted(back, 4), lifted(top, 6)};
  test::PartSpec spec;
  spec.mode = 1;
  spec.morph = 50;
  const rm::MeshPtr mesh = build_part_mesh(part_of(spec), base, target, small_texture());
  ASSERT_EQ(mesh->face_count(), 3u);
  for (const Triangle3ds& t : {lifted(top, 1), lifted(back, 2), lifted(top, 3)}) EXPECT_GE(face_at(*mesh, t), 0);
}

TEST(VisualMesh, QualityChoosesCreaseShadingAndMaterial) {
  // Two faces folded 60 degrees along the x axis.
  const float s = std::sqrt(3.0f) / 2;
  const Triangles fold = {{0, 0, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, s, -0.5f}};
  struct Row {
    int quality;
    rm::Quality render;
    bool shared_normals;  // corners on the fold share one averaged normal
  } rows[] = {
      {0, rm::Quality::kWireframe, true},
      {1, rm::Quality::kUnlitFlat, true},
      {2, rm::Quality::kGouraud, false},
      {3, rm::Quality::kGouraud, true},
  };
  for (const Row& r : rows) {
    test::PartSpec spec;
    spec.quality = r.quality;
    const rm::MeshPtr mesh = build_part_mesh(part_of(spec), fold, {}, nullptr);
    EXPECT_EQ(mesh->quality, r.render) << r.quality;
    EXPECT_TRUE(mesh->perspective);
    const rm::Vec3 a = mesh->normal(mesh->face(0).normals[0]);
    const rm::Vec3 b = mesh->normal(mesh->face(1).normals[0]);
    EXPECT_EQ(std::abs(rm::dot(a, b) - 1) < 1e-5f, r.shared_normals) << r.quality;
  }
  test::PartSpec metal;
  metal.material = 1;
  const rm::MeshPtr shiny = build_part_mesh(part_of(metal), fold, {}, nullptr);
  EXPECT_EQ(shiny->face(1).material.power, kMetalPower);
  const rm::MeshPtr dull = build_part_mesh(part_of(test::PartSpec{}), fold, {}, nullptr);
  EXPECT_EQ(dull->face(1).material.power, 0.0f);
}

TEST(VisualPart, RecordFieldsAndWorkingFolder) {
  test::PartSpec spec;
  spec.frame = 2;
  engine().working_folder = "/games/work/";
  spec.texture = ".\\images\\x.bmp";
  spec.mode = 4;
  spec.flip = 1;
  spec.translucent = 1;
  spec.transparent = 1;
  spec.scale = 1 << 28;
  for (int i = 0; i < 12; ++i) spec.offsets[i] = i + 1;
  spec.red = 300;
  spec.view = 5;
  spec.morph = 40;
  const VisualPart p = parse_visual_part(test::part_record(spec));
  EXPECT_EQ(p.frame, 2);
  EXPECT_EQ(p.texture, "/games/work/images/x.bmp");
  EXPECT_EQ(p.mode, TextureMode::kSphere);
  EXPECT_TRUE(p.flip && p.translucent && p.transparent);
  EXPECT_EQ(p.scale_factor(), 1000.0f);
  for (int v = 1; v <= kViewCount; ++v) {
    EXPECT_EQ(p.offset_u[size_t(v)], 2 * v - 1);
    EXPECT_EQ(p.offset_v[size_t(v)], 2 * v);
  }
  EXPECT_EQ(p.red, 255);
  EXPECT_EQ(p.view, 5);
  EXPECT_EQ(p.morph_percent, 40);
}

}  // namespace
}  // namespace vexor
