// Whole scenes drawn through viewports by the software rasterizer, compared
// pixel for pixel with images in tests/rm/golden. With VEXOR_UPDATE_GOLDEN=1
// in the environment the images are written instead.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "platform/rm/viewport.h"
#include "platform/rm/visuals.h"
#include "platform/rm/wrap.h"
#include "support/golden.h"

namespace vexor::rm {
namespace {

// Every stage and viewport uses this size, and golden images are compared pixel for pixel, so
// changing it invalidates all of them.
constexpr int kWidth = 96, kHeight = 72;

void expect_golden(const display::Surface& surface, const std::string& name) {
  test::expect_golden_in(surface, "tests/rm/golden", name);
}

// A surface, its depth buffer and a scene with a camera at (0, 1.5, -5)
// looking at the origin, a white directional light and some ambient light.
struct Stage {
  display::Surface surface{kWidth, kHeight, display::PixelFormat::kXrgb8888};
  raster::DepthBuffer depth{kWidth, kHeight};
  raster::Rasterizer rasterizer;
  RenderDevice device;
  // Members initialise in declaration order: root must exist before camera and lights are created
  // under it, and camera before the viewport that takes it.
  FramePtr root = Frame::create();
  FramePtr camera = Frame::create(root);
  FramePtr lights = Frame::create(root);
  Viewport viewport{camera, 0, 0, kWidth, kHeight};

  Stage() {
    rasterizer.set_target({&surface, &depth});
    device.rasterizer = &rasterizer;
    camera->set_position(nullptr, {0, 1.5f, -5});
    // The direction (0, -1.5, 5) is the origin minus the camera position, so the camera looks at
    // the origin.
    camera->set_orientation(nullptr, {0, -1.5f, 5}, {0, 1, 0});
    viewport.set_front(1);
    viewport.set_back(50);
    viewport.set_field(0.5f);
    lights->set_orientation(nullptr, {0.5f, -1, 0.8f}, {0, 1, 0});
    lights->add_light(make_light(LightKind::kDirectional, {0.8f, 0.8f, 0.8f, 1}));
    lights->add_light(make_light(LightKind::kAmbient, {0.2f, 0.2f, 0.2f, 1}));
    // 0x203040 is the background: the counting tests below treat pixels still in this colour as
    // not drawn.
    surface.fill(0x203040);
  }
  // Each visual gets its own child of the root, turned 0.6 rad about y; the frame is returned so
  // tests can change it later.
  FramePtr add(const Visual& v, Vec3 at = {}) {
    FramePtr f = Frame::create(root);
    f->set_position(nullptr, at);
    f->set_quaternion(nullptr, quat_from_rotation({0, 1, 0}, 0.6f));
    f->add_visual(v);
    return f;
  }
  // Depth is cleared before each render, or the previous frame's depths would hide the new one.
  // The surface is not cleared, so tests that draw twice refill it with the background first.
  void draw() {
    viewport.clear_depth(device);
    viewport.render(*root, device);
  }
};

MeshPtr cube(Quality q, Colour c = {0.9f, 0.5f, 0.2f, 1}) {
  MeshPtr m = make_box_mesh({-1, -1, -1}, {1, 1, 1});
  m->set_colour(c);
  // Gouraud cubes use a crease of 1.6, wider than the 1.5708 rad between cube sides, so corners
  // share one normal; other qualities use 0 and keep a normal per side.
  m->generate_normals(q == Quality::kGouraud ? 1.6f : 0);
  m->quality = q;
  return m;
}

// A checkerboard of two colours in squares of `cell` texels.
TexturePtr checker(int size, int cell, uint32_t a, uint32_t b) {
  std::vector<uint32_t> pixels(size_t(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[size_t(y * size + x)] = ((x / cell + y / cell) % 2) ? b : a;
  return Texture::from_pixels(size, size, std::move(pixels));
}

// A closed cylinder side of `sides` quads around y, radius 1, height 2.
MeshPtr tube(int sides) {
  auto m = std::make_shared<Mesh>();
  const float step = 2 * std::numbers::pi_v<float> / float(sides);
  for (int i = 0; i < sides; ++i) {
    const float a0 = step * float(i), a1 = step * float(i + 1);
    const Vec3 p[4] = {{std::sin(a0), -1, std::cos(a0)}, {std::sin(a0), 1, std::cos(a0)},
                       {std::sin(a1), 1, std::cos(a1)}, {std::sin(a1), -1, std::cos(a1)}};
    m->add_face(p);
  }
  // With a crease of 1 rad, 12- and 16-sided tubes (turns of 0.52 and 0.39 rad between quads) get
  // shared normals, while a 5-sided tube (1.26 rad) keeps a normal per quad.
  m->generate_normals(1);
  return m;
}

TEST(RmRender, LitCubeInEachQuality) {
  struct Row {
    Quality quality;
    const char* golden;
  };
  for (Row row : {Row{Quality::kGouraud, "cube_gouraud"}, Row{Quality::kFlat, "cube_flat"},
                  Row{Quality::kWireframe, "cube_wireframe"}, Row{Quality::kUnlitFlat, "cube_unlit"}}) {
    SCOPED_TRACE(row.golden);
    // A fresh stage per quality, so no image carries pixels from the previous one.
    Stage s;
    s.add(cube(row.quality));
    s.draw();
    expect_golden(s.surface, row.golden);
  }
}

TEST(RmRender, DecalWithTransparentColour) {
  Stage s;
  TexturePtr t = checker(16, 4, 0xFF000000, 0xFFFFFF00);
  t->transparency = true;
  t->transparent_colour = 0x000000;
  t->decal = {2, 2, 8, 8};
  // The cube at z 3 lies behind the decal at the origin, seen from the camera at z -5, so it fills
  // the decal's transparent black checks.
  s.add(cube(Quality::kGouraud), {0, 0, 3});
  s.add(t, {0, 0.5f, 0});
  s.draw();
  expect_golden(s.surface, "decal");
}

TEST(RmRender, PlanarShadowOfACube) {
  Stage s;
  // The top of the floor slab is y = -1, the plane given to the shadow below.
  MeshPtr floor = make_box_mesh({-4, -1.2f, -4}, {4, -1, 4});
  floor->set_colour({0.6f, 0.8f, 0.6f, 1});
  FramePtr ground = Frame::create(s.root);
  ground->add_visual(floor);
  FramePtr lamp = Frame::create(s.root);
  lamp->set_position(nullptr, {-2, 5, -1});
  LightPtr point = make_light(LightKind::kPoint, {0.9f, 0.9f, 0.9f, 1});
  lamp->add_light(point);
  MeshPtr box = cube(Quality::kGouraud);
  // Scaled to half size and lifted to y 0.2, the box spans y -0.3 to 0.7 and does not touch the
  // floor.
  box->scale({0.5f, 0.5f, 0.5f});
  FramePtr holder = s.add(box, {0, 0.2f, 0});
  auto shadow = std::make_shared<Shadow>();
  // The shadow uses the same mesh on the same frame, so it takes the box's placement; its light is
  // the point lamp at (-2, 5, -1).
  shadow->mesh = box;
  shadow->light = point;
  shadow->plane_point = {0, -1, 0};
  shadow->plane_normal = {0, 1, 0};
  holder->add_visual(shadow);
  s.draw();
  expect_golden(s.surface, "shadow");
}

TEST(RmRender, ClippedVisualKeepsOneSideOfItsPlane) {
  Stage s;
  auto clipped = std::make_shared<ClippedVisual>();
  clipped->mesh = cube(Quality::kGouraud);
  // The cube spans y -1 to 1, so the part above 0.3 is cut away.
  ASSERT_TRUE(clipped->add_plane({0, 0.3f, 0}, {0, -1, 0}));  // keep below y = 0.3
  s.add(clipped);
  s.draw();
  expect_golden(s.surface, "clipped");
}

TEST(RmRender, CylinderAndChromeWraps) {
  {
    Stage s;
    MeshPtr m = tube(16);
    m->set_texture(checker(32, 8, 0xFFFF4040, 0xFFF0F0F0));
    m->perspective = true;
    const Wrap w{WrapKind::kCylinder, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 0, 2, 0.5f};
    // apply writes texture coordinates into the mesh before it is added and drawn.
    w.apply(*m);
    s.add(m);
    s.draw();
    expect_golden(s.surface, "wrap_cylinder");
  }
  {
    Stage s;
    MeshPtr m = cube(Quality::kGouraud, {1, 1, 1, 1});
    m->set_texture(checker(32, 4, 0xFF2060FF, 0xFFFFFFFF));
    FramePtr f = s.add(m);
    const Wrap chrome{WrapKind::kChrome, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, 1};
    // Chrome coordinates depend on the object's frame and the camera, so they are applied after
    // s.add has created and turned the frame.
    chrome.apply_relative(*m, *f, *s.camera);
    s.draw();
    expect_golden(s.surface, "wrap_chrome");
  }
}

TEST(RmRender, TwoViewportsOnOneSurface) {
  Stage s;
  s.add(cube(Quality::kGouraud));
  FramePtr side = Frame::create(s.root);
  side->set_position(nullptr, {5, 0, 0});
  // The second camera sits at x 5 and looks back along -x at the cube.
  side->set_orientation(nullptr, {-1, 0, 0}, {0, 1, 0});
  Viewport left{s.camera, 0, 0, kWidth / 2, kHeight};
  Viewport right{side, kWidth / 2, 0, kWidth / 2, kHeight};
  // Each viewport clears depth and renders in turn onto the same surface, which is not refilled
  // between them, so both views end up in one image.
  for (Viewport* v : {&left, &right}) {
    v->set_back(50);
    v->set_field(0.4f);
    v->clear_depth(s.device);
    v->render(*s.root, s.device);
  }
  expect_golden(s.surface, "two_viewports");
}

// Without golden images: what must and must not be drawn.
TEST(RmRender, HiddenFramesAndOverridesChangeWhatIsDrawn) {
  // Counts pixels equal to one exact colour; unlit flat cubes keep their colour exactly, so the
  // count measures how much of a mesh shows.
  auto count = [](const display::Surface& surface, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) n += surface.read(x, y) == colour;
    return n;
  };
  {
    Stage s;
    FramePtr f = s.add(cube(Quality::kUnlitFlat, {1, 0, 0, 1}));
    // Only the pick flag is set, not the render flag.
    f->traversal = kTraversePick;
    s.draw();
    EXPECT_EQ(count(s.surface, 0x203040), kWidth * kHeight) << "a render-disabled frame draws nothing";
  }
  {
    Stage s;
    FramePtr parent = Frame::create(s.root);
    FramePtr f = s.add(cube(Quality::kUnlitFlat, {1, 0, 0, 1}));
    // f becomes a child of parent, so the parent's colour and material mode can reach its mesh.
    parent->add_child(f);
    parent->colour = {0, 0, 1, 1};
    parent->material_mode = MaterialMode::kFromFrame;
    s.draw();
    EXPECT_EQ(count(s.surface, 0xFF0000), 0);
    EXPECT_GT(count(s.surface, 0x0000FF), 100) << "the frame colour reaches the child's mesh";
    // The child's own kFromMesh setting brings the mesh's red back.
    f->material_mode = MaterialMode::kFromMesh;
    s.surface.fill(0x203040);
    s.draw();
    EXPECT_GT(count(s.surface, 0xFF0000), 100);
    MaterialOverride o;
    o.flags = MaterialOverride::kDiffuse;
    o.diffuse = {0, 1, 0, 1};
    // The override sits on the parent and still wins over the child's kFromMesh.
    parent->material_override = o;
    s.surface.fill(0x203040);
    s.draw();
    EXPECT_GT(count(s.surface, 0x00FF00), 100) << "an override wins over the mesh colour";
  }
}

TEST(RmRender, FogAndDepthSettings) {
  auto count = [](const display::Surface& surface, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) n += surface.read(x, y) == colour;
    return n;
  };
  {
    // Fog that is already complete before the cube: only the fog colour shows.
    Stage s;
    s.add(cube(Quality::kUnlitFlat, {1, 0, 0, 1}));
    s.root->scene_settings.fog = true;
    s.root->scene_settings.fog_colour = {1, 1, 1, 1};
    s.root->scene_settings.fog_start = 0.5f;
    // Every point of the cube is more than 3 units from the camera at (0, 1.5, -5), well past
    // fog_end, so it takes the full fog colour.
    s.root->scene_settings.fog_end = 1;
    s.draw();
    EXPECT_EQ(count(s.surface, 0xFF0000), 0);
    EXPECT_GT(count(s.surface, 0xFFFFFF), 100);
  }
  {
    // A nearer cube hides a farther one, unless the nearer was drawn first
    // without depth testing and the farther one is drawn over it.
    Stage s;
    // Centred at z -1 and z 2, the red cube is nearer the camera and covers part of the blue one.
    FramePtr near = s.add(cube(Quality::kUnlitFlat, {1, 0, 0, 1}), {0, 0, -1});
    s.add(cube(Quality::kUnlitFlat, {0, 0, 1, 1}), {0, 0, 2});
    s.draw();
    const int red = count(s.surface, 0xFF0000);
    EXPECT_GT(red, 100);
    // Front-to-back sorting makes the red cube draw first.
    s.root->sort_mode = SortMode::kFrontToBack;
    near->zbuffer = ZBufferMode::kDisabled;
    s.surface.fill(0x203040);
    s.draw();
    EXPECT_LT(count(s.surface, 0xFF0000), red) << "the farther cube now covers part of the nearer";
  }
}

// Faces sharing vertices and normals but not their surface: each corner is
// lit for its own face, exactly as if every face had vertices of its own.
TEST(RmRender, SharedCornersDrawAsFacesOfTheirOwn) {
  const struct {
    Quality quality;
    float crease;  // 0: each face its own normals; wider: corners share them
  } rows[] = {{Quality::kGouraud, 1.6f}, {Quality::kGouraud, 0}, {Quality::kFlat, 0}, {Quality::kWireframe, 1.6f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.quality) * 10 + int(row.crease));
    // The cube's faces over its eight corners.
    MeshPtr box = cube(row.quality);
    auto shared = std::make_shared<Mesh>();
    shared->quality = row.quality;
    for (size_t i = 0; i < box->face_count(); ++i) {
      std::vector<uint32_t> corners;
      for (uint32_t v : box->face(i).vertices) {
        uint32_t k = 0;
        while (k < shared->vertex_count() && !(shared->vertex(k) == box->vertex(v))) ++k;
        corners.push_back(k < shared->vertex_count() ? k : shared->add_vertex(box->vertex(v)));
      }
      ASSERT_GE(shared->add_face_indexed(corners), 0);
    }
    ASSERT_EQ(shared->vertex_count(), 8u);
    // Normals are generated on the shared mesh, so with crease 1.6 the faces meeting at a corner
    // share one normal index.
    shared->generate_normals(row.crease);
    for (size_t i = 0; i < shared->face_count(); ++i) {
      Face& f = shared->face(i);
      // Neighbouring faces get different colours and face 2 gets its own material, so a corner
      // shared by several faces must still be lit with each face's colour and material.
      f.colour = i % 2 ? Colour{0.2f, 0.6f, 0.9f, 1} : Colour{0.9f, 0.5f, 0.2f, 1};
      if (i == 2) f.material = {8, {1, 1, 1, 1}, {0.1f, 0, 0, 1}};
    }
    auto separate = std::make_shared<Mesh>();
    separate->quality = shared->quality;
    // separate gives every face fresh vertices carrying the same positions, normals, texture
    // coordinates, colour and material; it is the reference the shared mesh must match.
    for (size_t i = 0; i < shared->face_count(); ++i) {
      const Face& f = shared->face(i);
      std::vector<Vec3> positions, normals;
      std::vector<TexCoord> uv;
      for (size_t k = 0; k < f.vertices.size(); ++k) {
        positions.push_back(shared->vertex(f.vertices[k]));
        normals.push_back(shared->normal(f.normals[k]));
        uv.push_back(shared->texcoord(f.vertices[k]));
      }
      const int32_t added = separate->add_face(positions, normals, uv);
      ASSERT_GE(added, 0);
      separate->face(size_t(added)).colour = f.colour;
      separate->face(size_t(added)).material = f.material;
    }
    Stage a, b;
    a.add(shared);
    b.add(separate);
    a.draw();
    b.draw();
    int drawn = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        drawn += a.surface.read(x, y) != 0x203040;
        differing += a.surface.read(x, y) != b.surface.read(x, y);
      }
    // More than 200 non-background pixels keep the comparison from passing on two empty images.
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(differing, 0);
  }
}

// The render device keeps room for per-vertex work from frame to frame. A
// mesh changed between two frames must then draw exactly as a device that
// never saw the first frame draws it.
TEST(RmRender, MeshChangedBetweenFramesDrawsAsOnAFreshDevice) {
  using Change = void (*)(const FramePtr&, const MeshPtr&);
  const struct {
    const char* what;
    Change change;
  } rows[] = {
      {"vertices moved",
       [](const FramePtr&, const MeshPtr& m) {
         // Every third vertex moves 1.3 times farther from the mesh origin.
         for (size_t i = 0; i < m->vertex_count(); i += 3) m->set_vertex(i, m->vertex(i) * 1.3f);
       }},
      {"normals turned",
       [](const FramePtr&, const MeshPtr& m) {
         // Every second normal is tilted toward +y and renormalised.
         for (size_t i = 0; i < m->normal_count(); i += 2) m->set_normal(i, normalise(m->normal(i) + Vec3{0, 1, 0}));
       }},
      {"faces and vertices added",
       [](const FramePtr&, const MeshPtr& m) {
         // A triangle reaching above the tube at z -1.2, its normal facing -z toward the camera.
         const uint32_t a = m->add_vertex({-1.5f, 1.2f, -1.2f}, {0, 0}), b = m->add_vertex({1.5f, 1.2f, -1.2f}, {1, 0});
         const uint32_t c = m->add_vertex({0, 2.2f, -1.2f}, {0.5f, 1});
         const uint32_t n = m->add_normal({0, 0, -1});
         const uint32_t corners[] = {a, c, b}, normals[] = {n, n, n};
         m->add_face_indexed(corners, normals);
       }},
      {"texture changed",
       [](const FramePtr&, const MeshPtr& m) { m->set_texture(checker(8, 1, 0xFF00FF00, 0xFF0000FF)); }},
      {"colour and material changed",
       [](const FramePtr&, const MeshPtr& m) {
         m->set_colour({0.3f, 0.9f, 0.4f, 1});
         m->set_material({6, {1, 1, 1, 1}, {0, 0, 0.2f, 1}});
       }},
      {"a smaller mesh in its place",
       [](const FramePtr& f, const MeshPtr& m) {
         // The 12-sided tube is swapped for a 5-sided one with fewer vertices, so slots left from
         // the larger mesh must not show.
         f->remove_visual(m);
         f->add_visual(tube(5));
       }},
      {"the frame moved",
       [](const FramePtr& f, const MeshPtr&) { f->set_position(nullptr, {0.4f, -0.3f, 0.5f}); }},
  };
  // A cube drawn before the tube in every frame: the two share the device's slots.
  auto build = [](Stage& s) {
    s.add(cube(Quality::kGouraud), {-2.5f, 0, 2});
    MeshPtr m = tube(12);
    m->set_texture(checker(16, 4, 0xFFFFFFFF, 0xFF804020));
    m->set_colour({0.9f, 0.7f, 0.5f, 1});
    m->perspective = true;
    return std::pair{s.add(m), m};
  };
  auto pixels = [](const Stage& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(s.surface.read(x, y));
    return out;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Stage kept;
    const auto [kept_frame, kept_mesh] = build(kept);
    kept.draw();
    const std::vector<uint32_t> first = pixels(kept);
    row.change(kept_frame, kept_mesh);
    kept.surface.fill(0x203040);
    kept.draw();
    // The pictures must differ, or the equality check below would not show that the change was
    // drawn at all.
    EXPECT_NE(pixels(kept), first) << "the change shows in the picture";

    Stage fresh;  // a device drawing its first frame
    const auto [fresh_frame, fresh_mesh] = build(fresh);
    // The fresh stage applies the change before its first and only draw.
    row.change(fresh_frame, fresh_mesh);
    fresh.draw();
    EXPECT_EQ(pixels(kept), pixels(fresh));
  }
}

}  // namespace
}  // namespace vexor::rm
