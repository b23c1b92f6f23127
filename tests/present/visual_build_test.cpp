// Visual objects built from loaded projects: which records make which
// frame, the model reader's fallback, shared meshes, the element's box, the
// roots frames go under and the texture cache.
#include "present/visual_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/arena.h"
#include "present/scene.h"
#include "present/texture_cache.h"
#include "support/corpus.h"
#include "visual_fixtures.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"

namespace vexor {
namespace {

// Element type numbers for visual-file lines and for flat-shape lines.
constexpr int kVisual = 11, kFlat = 2;

class VisualBuildTest : public ::testing::Test {
 protected:
  // The copied kit supplies the default model 3dsfiles/default_.3ds and the 64-wide default
  // texture that the fallbacks below use.
  void SetUp() override { test::copy_kit(dir); }
  void TearDown() override {
    scene_teardown();
    release_visual_objects();
  }

  // Loads the elements and builds the scene from them.
  void build(const std::vector<std::string>& lines) {
    // The lines are written as the project, its objects loaded and the scene set up before the
    // visual objects are built. Tests call build more than once, and each call starts over.
    test::use_project(dir, lines);
    load_project_objects();
    scene_setup();
    build_visual_objects();
  }

  std::string visual(const std::string& name, const std::vector<test::PartSpec>& parts) {
    dir.write(name, test::visual_file(parts));
    // Writes the visual file and returns an element line that points at it.
    return test::element_line(kVisual, dir.file(name));
  }

  // An element's frames take consecutive objects from this index, so frame f (counted from 0) is
  // object first_object + f.
  int first_object(int element) { return loader_state().first_object[size_t(element)]; }
  SceneObject& object(int k) { return scene().objects[size_t(k)]; }

  // Face count of every mesh of object k's frame, in the order added.
  std::vector<size_t> part_faces(int k) {
    std::vector<size_t> out;
    if (!object(k).frame) return out;
    for (const rm::Visual& v : object(k).frame->visuals())
      if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&v)) out.push_back((*m)->face_count());
    return out;
  }

  // std::get throws if visual n is not a mesh, and at() throws if there is no visual n, so a wrong
  // layout fails the test.
  rm::MeshPtr mesh(int k, size_t n = 0) { return std::get<rm::MeshPtr>(object(k).frame->visuals().at(n)); }

  test::PartSpec part(int frame, const std::string& model) {
    test::PartSpec p;
    p.frame = frame;
    // Models are named relative to the working folder.
    p.model = "./" + model;
    return p;
  }

  test::TempFolder dir;
};

TEST_F(VisualBuildTest, FramesTakeTheirRecordsInFileOrderWhereverTheyStand) {
  for (int n = 1; n <= 3; ++n) dir.write("m" + std::to_string(n) + ".3ds", test::model_3ds(test::strip(n)));
  struct Row {
    const char* what;
    std::vector<test::PartSpec> parts;
    std::vector<std::vector<size_t>> faces;  // per frame, per part
  } rows[] = {
      {"runs 1, 1, 2, 1: three frames, frame 1 of three parts",
       {part(1, "m1.3ds"), part(1, "m2.3ds"), part(2, "m3.3ds"), part(1, "m3.3ds")},
       {{1, 2, 3}, {3}, {}}},
      {"frame 2 listed first",
       {part(2, "m2.3ds"), part(1, "m1.3ds"), part(2, "m3.3ds")},
       {{1}, {2, 3}, {}}},
  };
  // Frames are counted by runs of equal frame numbers (1, 1 | 2 | 1 gives three), but each part
  // joins the frame its number names, in file order. With m<n> holding n faces, frame 1 gets 1, 2
  // and 3 faces, and frame 3 exists with none.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    build({visual("v.v3d", r.parts)});
    ASSERT_EQ(arena().elements[0].frame_count, int32_t(r.faces.size()));
    for (size_t f = 0; f < r.faces.size(); ++f) {
      EXPECT_EQ(part_faces(first_object(0) + int(f)), r.faces[f]) << "frame " << f + 1;
      ASSERT_NE(object(first_object(0) + int(f)).frame, nullptr) << "every frame gets a frame";
    }
  }
}

TEST_F(VisualBuildTest, TheFirstPartOfAFrameChoosesItsRoot) {
  dir.write("m.3ds", test::model_3ds(test::strip(1)));
  // v's frame 2 starts with an opaque part and gets a translucent one only later, while w's frame
  // 1 starts translucent.
  test::PartSpec see_through = part(2, "m.3ds");
  see_through.translucent = 1;
  test::PartSpec see_through_first = see_through;
  see_through_first.frame = 1;
  build({visual("v.v3d", {part(2, "m.3ds"), part(1, "m.3ds"), see_through}),
         visual("w.v3d", {see_through_first, part(1, "m.3ds"), part(2, "m.3ds")})});
  // Frame 2 of v starts opaque and frame 1 of w translucent; later parts do not count.
  EXPECT_EQ(object(first_object(0)).frame->parent(), scene().main_scene.get());
  EXPECT_EQ(object(first_object(0) + 1).frame->parent(), scene().main_scene.get());
  EXPECT_EQ(object(first_object(1)).frame->parent(), scene().overlay_scene.get());
  EXPECT_EQ(object(first_object(1) + 1).frame->parent(), scene().main_scene.get());
}

TEST_F(VisualBuildTest, ModelsNeedFiveKnownChunksAndFiniteCoordinates) {
  const float inf = std::numeric_limits<float>::infinity();
  dir.write("one.3ds", test::model_3ds(test::strip(1)));
  // Written with the flag false, unlike one.3ds. Like the text file, the NaN and infinite
  // coordinates and the missing file, it falls back to the default cube.
  dir.write("four.3ds", test::model_3ds(test::strip(1), false));
  dir.write("text.3ds", "not a model");
  dir.write("nan.3ds", test::model_3ds({{0, 0, 0, 1, std::numeric_limits<float>::quiet_NaN(), 0, 1, 0, 0}}));
  dir.write("inf.3ds", test::model_3ds({{0, 0, 0, 1, 1, inf, 1, 0, 0}}));
  struct Row {
    const char* model;
    size_t faces;  // the default cube has 12
  } rows[] = {{"one.3ds", 1},  {"four.3ds", 12}, {"text.3ds", 12},
              {"nan.3ds", 12}, {"inf.3ds", 12},  {"missing.3ds", 12}};
  for (const Row& r : rows) {
    build({visual("v.v3d", {part(1, r.model)})});
    EXPECT_EQ(part_faces(first_object(0)), std::vector<size_t>{r.faces}) << r.model;
  }
  // Without the default model as well, the part is empty and nothing loops.
  std::filesystem::remove(dir.file("3dsfiles/default_.3ds"));
  build({visual("v.v3d", {part(1, "four.3ds")})});
  EXPECT_EQ(part_faces(first_object(0)), std::vector<size_t>{0});
}

TEST_F(VisualBuildTest, FlippedFacesWindTheOtherWayAndMorphOntoTheFlippedTarget) {
  const Triangle3ds t = {0, 0, 0, 0, 1, 0, 1, 0, 0};
  const Triangle3ds w = {0, 0, 4, 0, 2, 4, 2, 0, 4};
  dir.write("a.3ds", test::model_3ds({t}));
  dir.write("b.3ds", test::model_3ds({w}));
  const test::PartSpec plain = part(1, "a.3ds");
  test::PartSpec flipped = plain;
  flipped.flip = 1;
  test::PartSpec morphed = flipped;
  morphed.target = "./b.3ds";
  morphed.morph = 100;
  build({visual("p.v3d", {plain}), visual("f.v3d", {flipped}), visual("m.v3d", {morphed})});
  const rm::MeshPtr p = mesh(first_object(0));
  const rm::MeshPtr f = mesh(first_object(1));
  const rm::MeshPtr m = mesh(first_object(2));
  // A face is drawn with its second and third corners exchanged; flipped,
  // it keeps the file's order and so winds the other way.
  const int drawn[3] = {0, 2, 1};
  // For the plain part, drawn corner k is file corner drawn[k]: (0,0,0), (1,0,0), (0,1,0). The
  // flipped part keeps (0,0,0), (0,1,0), (1,0,0). With morph 100 toward b, its corners are w's, in
  // that same unswapped order.
  for (int k = 0; k < 3; ++k) {
    const int c = drawn[k];
    EXPECT_EQ(p->vertex(p->face(0).vertices[size_t(k)]), (rm::Vec3{t[3 * c], t[3 * c + 1], t[3 * c + 2]}));
    EXPECT_EQ(f->vertex(f->face(0).vertices[size_t(k)]), (rm::Vec3{t[3 * k], t[3 * k + 1], t[3 * k + 2]}));
    EXPECT_EQ(m->vertex(m->face(0).vertices[size_t(k)]), (rm::Vec3{w[3 * k], w[3 * k + 1], w[3 * k + 2]}));
  }
}

// Modelling programs wind faces counter-clockwise seen from outside; every
// face of such a model must reach the renderer facing out, or it is drawn
// inside out. Each face's normal (b - a) x (c - a), as the renderer takes
// it, points away from the middle of these convex models.
TEST_F(VisualBuildTest, ModelsFromModellingProgramsFaceOutwards) {
  VEXOR_NEEDS_CORPUS();
  std::vector<std::string> lines;
  const std::vector<std::string> files = {"3ds/RotatingCube.3DS", "3ds/cube_with_diffuse_texture.3DS"};
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = "m" + std::to_string(i) + ".3ds";
    std::filesystem::copy_file(test::corpus_path(files[i]), dir.file(name));
    lines.push_back(visual("v" + std::to_string(i) + ".v3d", {part(1, name)}));
  }
  // The kit's own default model is checked the same way.
  lines.push_back(visual("kit.v3d", {part(1, "3dsfiles/default_.3ds")}));
  build(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const rm::MeshPtr m = mesh(first_object(int(i)));
    ASSERT_GT(m->face_count(), 0u) << i;
    rm::Vec3 middle{};
    for (uint32_t v = 0; v < m->vertex_count(); ++v) middle = middle + m->vertex(v);
    // middle is the mean of the vertices, which lies inside these convex models.
    middle = middle * (1.0f / float(m->vertex_count()));
    int inward = 0;
    for (size_t f = 0; f < m->face_count(); ++f) {
      const rm::Vec3 a = m->vertex(m->face(f).vertices[0]), b = m->vertex(m->face(f).vertices[1]),
                     c = m->vertex(m->face(f).vertices[2]);
      // A face counts as inward when its normal does not point away from middle; a zero dot
      // product, such as a degenerate face gives, counts as inward too.
      inward += rm::dot(rm::cross(b - a, c - a), (a + b + c) * (1.0f / 3) - middle) <= 0;
    }
    EXPECT_EQ(inward, 0) << (i < files.size() ? files[i] : "the kit's default model");
  }
}

TEST_F(VisualBuildTest, ElementsOfOneVisualFileShareMeshesAndBox) {
  dir.write("m.3ds", test::model_3ds(test::strip(2)));
  dir.write("n.3ds", test::model_3ds(test::strip(3)));
  const std::string shared = visual("v.v3d", {part(1, "m.3ds"), part(2, "n.3ds")});
  test::PartSpec see_through = part(1, "m.3ds");
  see_through.translucent = 1;
  build({shared, visual("other.v3d", {see_through}), shared});
  // Elements 0 and 2 come from the same file, with element 1 loaded between them.
  const int a = first_object(0), b = first_object(2);
  for (int f = 0; f < 2; ++f) {
    // Each of element 2's objects names element 0's matching object as its master, and element 0's
    // objects are their own masters.
    EXPECT_EQ(object(b + f).master, a + f);
    EXPECT_EQ(object(a + f).master, a + f);
    ASSERT_NE(object(b + f).frame, object(a + f).frame) << "each object has a frame of its own";
    EXPECT_EQ(object(b + f).frame->parent(), object(a + f).frame->parent());
    EXPECT_EQ(mesh(b + f), mesh(a + f));
  }
  // The translucent part of other.v3d gets a mesh of its own, although it names the same m.3ds,
  // and goes under the overlay.
  EXPECT_NE(mesh(first_object(1)), mesh(a));
  EXPECT_EQ(object(first_object(1)).frame->parent(), scene().overlay_scene.get());
  // A vertex moved through one element moves in the other.
  mesh(b)->set_vertex(0, {7, 7, 7});
  EXPECT_EQ(mesh(a)->vertex(0), (rm::Vec3{7, 7, 7}));
  // The six area values are shared as well.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(arena().elements[2].area[n], arena().elements[0].area[n]);
}

TEST_F(VisualBuildTest, AreaIsTheBoxOfFrameOneInThousandths) {
  const Triangle3ds small = {-1, -2, -3, 0.25f, 5, 0, 4, 0, 6};
  const Triangle3ds other = {0, 0, -0.5f, 0, 0.5f, 0, 0.5f, 0, 0};
  const Triangle3ds huge = {-90, -90, -90, 90, 90, 90, 0, 0, 0};
  dir.write("small.3ds", test::model_3ds({small}));
  dir.write("other.3ds", test::model_3ds({other}));
  dir.write("huge.3ds", test::model_3ds({huge}));
  build({visual("v.v3d", {part(1, "small.3ds"), part(1, "other.3ds"), part(2, "huge.3ds")})});
  // Only frame 1 counts: over small and other, x reaches at most 4, y 5 and z 6, and at least -1,
  // -2 and -3, each times 1000. huge, in frame 2, would have given ±90000.
  const int32_t expected[6] = {4000, 5000, 6000, -1000, -2000, -3000};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(arena().elements[0].area[n], expected[n]) << n;
}

TEST_F(VisualBuildTest, TexturesAreSharedByNameAndFallBackToTheDefault) {
  dir.write("m.3ds", test::model_3ds(test::strip(1)));
  dir.write("t.pcx", test::pcx_filled(4, 4, 9));
  test::PartSpec own = part(1, "m.3ds");
  own.mode = 2;
  own.view = 1;
  own.texture = "./t.pcx";
  own.transparent = 1;
  test::PartSpec missing = own;
  missing.texture = "./nowhere.bmp";
  test::PartSpec colour = own;
  colour.mode = 0;
  colour.texture = "./colour_only.bmp";
  build({visual("a.v3d", {own, missing}), visual("b.v3d", {own, colour})});
  // The textures of part 0 (own) and part 1 (missing file).
  const rm::TexturePtr t = mesh(first_object(0), 0)->texture();
  const rm::TexturePtr fallback = mesh(first_object(0), 1)->texture();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(t->width(), 4);
  EXPECT_TRUE(t->mipmap);
  EXPECT_TRUE(t->transparency);
  EXPECT_EQ(fallback->width(), 64) << "the kit's default texture";
  // b's own part gets the same texture object from the cache, and its colour-only part gets none.
  EXPECT_EQ(mesh(first_object(1), 0)->texture(), t);
  EXPECT_EQ(mesh(first_object(1), 1)->texture(), nullptr);
  // The cache holds t.pcx and the default texture only.
  EXPECT_EQ(texture_cache_size(), 2) << "colour-only parts load no texture";
  EXPECT_EQ(texture_cache_find(dir.file("t.pcx")), t);
}

TEST_F(VisualBuildTest, FlatShapesAreDecalsUnderTheOverlay) {
  // An 8 × 8 picture of colour 5 with texel (0, 0) at 0, the colour checked below as transparent.
  std::vector<uint8_t> pixels(64, 5);
  pixels[0] = 0;
  dir.write("f.pcx", test::pcx_file(8, 8, pixels));
  build({test::element_line(kFlat, dir.file("f.pcx"))});
  const SceneObject& o = object(first_object(0));
  ASSERT_NE(o.flat_texture, nullptr);
  ASSERT_NE(o.frame, nullptr);
  EXPECT_EQ(o.frame->parent(), scene().overlay_scene.get());
  ASSERT_EQ(o.frame->visuals().size(), 1u);
  EXPECT_EQ(std::get<rm::TexturePtr>(o.frame->visuals()[0]), o.flat_texture);
  EXPECT_EQ(o.flat_texture->width(), 8);
  // For the 8-wide picture, the decal is 8/5 wide and high, with its origin at 4, half the texels.
  EXPECT_FLOAT_EQ(o.flat_texture->decal.width, 8.0f / 5);
  EXPECT_FLOAT_EQ(o.flat_texture->decal.height, 8.0f / 5);
  EXPECT_EQ(o.flat_texture->decal.origin_x, 4);
  EXPECT_EQ(o.flat_texture->decal.origin_y, 4);
  EXPECT_TRUE(o.flat_texture->transparency);
  EXPECT_EQ(o.flat_texture->transparent_colour, 0u);
  // The texels come from the object's data in the arena: texel (1, 0) equals its second 32-bit
  // word.
  EXPECT_EQ(o.flat_texture->texel(1, 0), arena_pointer<uint32_t>(arena().objects[first_object(0)].data)[1]);
}

TEST_F(VisualBuildTest, ABuildStartsOverWithoutLeftovers) {
  dir.write("m.3ds", test::model_3ds(test::strip(1)));
  build({visual("v.v3d", {part(1, "m.3ds")})});
  // A second build on the same load.
  build_visual_objects();
  // The main scene holds the one visual frame plus kSplineCount others, and the part still has one
  // face, so nothing from the first build remains.
  EXPECT_EQ(scene().main_scene->children().size(), 1u + kSplineCount);
  EXPECT_EQ(part_faces(first_object(0)), std::vector<size_t>{1});
}

}  // namespace
}  // namespace vexor
