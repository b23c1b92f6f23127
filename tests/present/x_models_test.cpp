// X-model objects built from loaded projects: frames, loose meshes and the
// animation set of a file, box files, frame-numbered files, packaged files,
// the default model, textures with alpha images, and the animation clock.
#include "present/x_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/engine_state.h"
#include "present/scene.h"
#include "present/texture_cache.h"
#include "present/visual_build.h"
#include "present/x_model_textures.h"
#include "support/corpus.h"
#include "visual_fixtures.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"
#include "world/scramble.h"

namespace vexor {
namespace {

// The element kind passed to test::element_line for every object these tests load, so each path
// becomes one model element.
constexpr int kModel = 13;

// An uncompressed BMP: 8-bit with a grey palette (index x + y), or 24-bit.
std::string bmp_file(int width, int height, int bits) {
  // BMP rows are padded to a multiple of four bytes: a 3-pixel 8-bit row takes (3 + 3) & ~3 = 4
  // bytes, and a 4-pixel 24-bit row keeps its 12.
  const int stride = (width * bits / 8 + 3) & ~3;
  // Only the 8-bit image carries a palette: 256 entries of four bytes each.
  const int palette = bits == 8 ? 256 * 4 : 0;
  // Pixel data follows the 14-byte file header, the 40-byte info header and the palette, so an
  // 8-bit file's pixels start at 54 + 1024 = 1078.
  const int offset = 54 + palette;
  // The height is written positive, which makes the rows bottom-up; the last field before the
  // pixels gives 256 palette colours for 8-bit images and none otherwise.
  std::string out = "BM" + test::le32(uint32_t(offset + stride * height)) + test::le32(0) +
                    test::le32(uint32_t(offset)) + test::le32(40) + test::le32(uint32_t(width)) +
                    test::le32(uint32_t(height)) + test::le16(1) + test::le16(uint16_t(bits)) + test::le32(0) +
                    test::le32(uint32_t(stride * height)) + test::le32(2835) + test::le32(2835) +
                    test::le32(bits == 8 ? 256 : 0) + test::le32(0);
  // Entry i holds blue, green and red all equal to i, so palette index x + y reads back as grey
  // level x + y.
  for (int i = 0; i < palette / 4; ++i) out += std::string{char(i), char(i), char(i), 0};
  // Because the rows are bottom-up, the first row stored is the image's last, y = height - 1.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // The 24-bit branch stores bytes in BMP order (blue 10x, green 10y, red 99), so every pixel
      // of a small image differs.
      if (bits == 8) row += char(x + y);
      else row += std::string{char(10 * x), char(10 * y), char(99)};
    }
    // Each row is filled with zero bytes up to the stride.
    row.resize(size_t(stride), '\0');
    out += row;
  }
  return out;
}

// The alpha of texel i is 16 * i, kept to its low 8 bits; a 4 x 4 ramp runs 0, 16, ..., 240, so
// texel 1 has alpha 16.
std::vector<uint8_t> alpha_ramp(int width, int height) {
  std::vector<uint8_t> a;
  for (int i = 0; i < width * height; ++i) a.push_back(uint8_t(16 * i));
  return a;
}

// A frame "Body" with a textured triangle, a loose triangle outside any
// frame, and an animation moving Body from x 0 at time 0 to x 10 at time 10.
const char* const kModelText = R"(xof 0303txt 0032
Frame Body {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh Tri {
    3; -1;0;-2;, 3;1;0;, 0;0;2;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;;
      Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "skin.bmp"; } }
    }
  }
}
Mesh Loose {
  3; 5;5;5;, 5;6;5;, 6;5;5;;
  1; 3;0,1,2;;
}
AnimationSet Walk {
  Animation { {Body} AnimationKey { 2; 2; 0;3;0,0,0;;, 10;3;10,0,0;;; } }
}
)";

// One triangle spanning 0..1 in x and y at z 0, so its box maximum is (1, 1, 0).
const char* const kSmallModelText = R"(xof 0303txt 0032
Mesh Small { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
)";

// Each test starts from a fresh folder holding the kit, m.x and its texture skin.bmp, with
// skin.pcx beside it as the texture's alpha image.
class XModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::copy_kit(dir);
    dir.write("models/skin.bmp", bmp_file(4, 4, 8));
    dir.write("models/skin.pcx", test::pcx_file(4, 4, alpha_ramp(4, 4)));
    dir.write("models/m.x", kModelText);
  }
  // Undoes what build changes: the scene, the visual objects and both engine flags, so the next
  // test starts from the defaults.
  void TearDown() override {
    scene_teardown();
    release_visual_objects();
    engine().no_scramble = false;
    engine().stand_alone = false;
  }

  // Some tests call this several times, one build per path list; each call writes the project,
  // loads it, sets up the scene and only then builds the visuals.
  void build(const std::vector<std::string>& paths, VisualBuildOptions options = {}, bool stand_alone = false) {
    std::vector<std::string> lines;
    for (const std::string& p : paths) lines.push_back(test::element_line(kModel, p));
    test::use_project(dir, lines);
    engine().no_scramble = false;
    engine().stand_alone = stand_alone;
    load_project_objects();
    scene_setup();
    build_visual_objects(options);
  }

  // An element's objects lie in a row starting at first_object, one per frame, so frame picks
  // among them.
  ObjectRecord& record(int element, int frame = 0) {
    return arena().objects[loader_state().first_object[size_t(element)] + frame];
  }
  rm::FramePtr frame_of(int element, int frame = 0) {
    return scene().objects[size_t(loader_state().first_object[size_t(element)] + frame)].frame;
  }
  // Three maxima then three minima, x, y, z, in thousandths of a unit: m.x spans x -1..6, y 0..6
  // and z -2..5, giving {6000, 6000, 5000, -1000, 0, -2000}.
  std::vector<int32_t> area(int element) {
    const int32_t* a = arena().elements[element].area;
    return {a, a + 6};
  }

  test::TempFolder dir;
};

TEST_F(XModelTest, FramesMeshesAndTheAnimationSetOfAFile) {
  build({dir.file("models/m.x")});
  const rm::FramePtr f = frame_of(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent(), scene().main_scene.get());
  // One child is the Body frame; the other holds the loose mesh.
  ASSERT_EQ(f->children().size(), 2u);
  const rm::FramePtr body = f->children()[0];
  EXPECT_EQ(body->name, "Body");
  ASSERT_EQ(f->children()[1]->visuals().size(), 1u) << "the loose mesh gets a frame of its own";
  EXPECT_EQ(record(0).ints()[model_int::kAnimation], 0);
  EXPECT_EQ(record(0).ints()[model_int::kSpeed], kNormalAnimationSpeed);
  ASSERT_NE(x_animation_set(0), nullptr);
  // Both meshes count: the loose triangle gives the maxima 6, 6, 5 and Body's triangle the minima
  // -1, 0, -2.
  EXPECT_EQ(area(0), (std::vector<int32_t>{6000, 6000, 5000, -1000, 0, -2000}));

  // The material's texture, found beside the model, with its alpha image.
  const rm::MeshPtr tri = std::get<rm::MeshPtr>(body->visuals().at(0));
  const rm::TexturePtr skin = tri->face(0).texture;
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->mipmap);
  // Texel (1, 0) is index 1 of the alpha ramp, so its alpha is 16.
  EXPECT_EQ(skin->texel(1, 0) >> 24, 16u);

  // Each render frame shows the set at tick / 1000, then moves the tick on.
  x_animation_step(record(0));
  EXPECT_FLOAT_EQ(body->local().m[3][0], 0.0f);
  // The previous step showed tick 0; body x reads 1.0 below only if that step moved the tick to
  // 1000.
  record(0).ints()[model_int::kSpeed] = 2500;
  x_animation_step(record(0));
  EXPECT_FLOAT_EQ(body->local().m[3][0], 1.0f);
  x_animation_step(record(0));
  EXPECT_FLOAT_EQ(body->local().m[3][0], 3.5f);
  // 1000 + 2500 + 2500 = 6000 after three steps.
  EXPECT_EQ(record(0).ints()[model_int::kTick], 6000);
}

TEST_F(XModelTest, TheAnimationTickWrapsIntoItsRange) {
  build({dir.file("models/m.x")});
  // A range start..end holds end - start + 1 ticks, so 0..9 holds 10: 8 + 3 = 11 goes round to 1,
  // and 9 + 25 = 34 to 4.
  struct Row {
    int32_t tick, speed, start, end, next;
  } rows[] = {
      {5, 1, 0, 9, 6},
      {8, 3, 0, 9, 1},       // past the end: from the start
      {0, -3, 0, 9, 7},      // before the start: from the end
      {0, -10, 0, 9, 10},    // the remainder of a whole turn back is 0: one past the end
      {9, 25, 0, 9, 4},
      {100, 1000, 0, 0, 1100},  // a range of one tick is no range
      {3, 1, 5, 2, 2},       // start above end: held at the end
      {2147483000, 1000, 0, 0, -2147483296},  // the tick wraps like every 32-bit value
  };
  for (const Row& r : rows) {
    ObjectRecord& o = record(0);
    o.ints()[model_int::kTick] = r.tick;
    o.ints()[model_int::kSpeed] = r.speed;
    o.ints()[model_int::kRangeStart] = r.start;
    o.ints()[model_int::kRangeEnd] = r.end;
    // Each row sets all four fields on the same record before a single step, so one row's values
    // do not carry into the next.
    x_animation_step(o);
    EXPECT_EQ(o.ints()[model_int::kTick], r.next) << r.tick << " + " << r.speed << " in " << r.start << ".." << r.end;
  }
  // At speed 0 the clock stands still and the set is not touched.
  ObjectRecord& o = record(0);
  o.ints()[model_int::kSpeed] = 0;
  o.ints()[model_int::kTick] = 4000;
  // Body is moved off its animated path first, so any pose the set applied would show in its
  // position.
  frame_of(0)->children()[0]->set_position(nullptr, {9, 9, 9});
  x_animation_step(o);
  EXPECT_EQ(o.ints()[model_int::kTick], 4000);
  EXPECT_EQ(frame_of(0)->children()[0]->position(nullptr), (rm::Vec3{9, 9, 9}));
}

// The box file is m.txt beside m.x: after a title line, numbers alternate maximum and minimum per
// axis, so 4000, -1000, 5000, -500, 6000, -7000 give maxima 4000, 5000, 6000 and minima -1000,
// -500, -7000.
TEST_F(XModelTest, ABoxFileGivesTheAreaInsteadOfTheGeometry) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<int32_t> area;
  } rows[] = {
      {"six numbers", "box of m\r\n4000\r\n-1000\r\n5000\r\n-500\r\n6000\r\n-7000\r\n",
       {4000, 5000, 6000, -1000, -500, -7000}},
      {"one line", "box\n1 -2 3 -4 5 -6\n", {1, 3, 5, -2, -4, -6}},
      {"five numbers: measured", "box\n1 2 3 4 5\n", {6000, 6000, 5000, -1000, 0, -2000}},
      {"not a number: measured", "box\n1 2 3 nan 5 6\n", {6000, 6000, 5000, -1000, 0, -2000}},
      {"out of range: measured", "box\n1 2 3 4 5 1e12\n", {6000, 6000, 5000, -1000, 0, -2000}},
  };
  for (const Row& r : rows) {
    // Each row rewrites the box file and rebuilds, so every row is checked on its own.
    dir.write("models/m.txt", r.text);
    build({dir.file("models/m.x")});
    EXPECT_EQ(area(0), r.area) << r.what;
  }
}

TEST_F(XModelTest, EveryFrameLoadsItsOwnNumberedFile) {
  dir.write("models/m_002.x", kSmallModelText);
  build({dir.file("models/m.x")});
  ASSERT_EQ(arena().elements[0].frame_count, 2);
  EXPECT_EQ(record(0, 1).ints()[model_int::kFrame], 2);
  EXPECT_EQ(record(0, 1).ints()[model_int::kAnimation], -1) << "the second file has no animation";
  ASSERT_NE(frame_of(0, 1), nullptr);
  EXPECT_NE(frame_of(0, 1), frame_of(0, 0));
  // The second frame's box comes from kSmallModelText alone.
  EXPECT_EQ(frame_of(0, 1)->hierarchy_box().max, (rm::Vec3{1, 1, 0}));
  // Frame 2 widens the box of frame 1.
  EXPECT_EQ(area(0), (std::vector<int32_t>{6000, 6000, 5000, -1000, 0, -2000}));
}

TEST_F(XModelTest, APackagedFileIsRestoredBesideItsTextures) {
  std::filesystem::create_directories(dir.file("pkg"));
  ASSERT_TRUE(scrambled_copy(dir.file("models/m.x"), dir.file("pkg/m.x"), false));
  ASSERT_TRUE(scrambled_copy(dir.file("models/skin.bmp"), dir.file("pkg/skin.bmp"), false));
  std::filesystem::copy_file(dir.file("models/skin.pcx"), dir.file("pkg/skin.pcx"));
  // A scrambled copy no longer begins with the text header of an X file.
  ASSERT_NE(dir.read("pkg/m.x").substr(0, 4), "xof ");
  // Built stand-alone, the only mode in which the scrambled files are read back.
  build({dir.file("pkg/m.x")}, {}, true);
  EXPECT_EQ(area(0), (std::vector<int32_t>{6000, 6000, 5000, -1000, 0, -2000}));
  EXPECT_EQ(record(0).ints()[model_int::kAnimation], 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("pkg/tempx.x")));
  // The texture is restored through the package's temporary file; its alpha image is plain.
  const rm::FramePtr body = frame_of(0)->children().at(0);
  const rm::TexturePtr skin = std::get<rm::MeshPtr>(body->visuals().at(0))->face(0).texture;
  ASSERT_NE(skin, nullptr);
  // Alpha 16 comes from the plain PCX; grey 1 is palette index x + y = 1 + 0 at texel (1, 0).
  EXPECT_EQ(skin->texel(1, 0), 0x10010101u);
  EXPECT_FALSE(std::filesystem::exists(engine().temp_file));
}

TEST_F(XModelTest, AMissingOrBrokenModelShowsTheDefault) {
  dir.write("models/broken.x", "xof 0303txt 0032\nFrame F { Mesh { 1e999; } }\n");
  // 1e39 is beyond the largest float.
  dir.write("models/huge.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1e39;1;0;, 1;0;0;; 1; 3;0,1,2;; }\n");
  for (const char* name : {"models/none.x", "models/broken.x", "models/huge.x"}) {
    build({dir.file(name)});
    // The default is a unit cube around the origin, half a unit (500) on each side, whether the
    // file is absent, unreadable or holds a coordinate too large for a float.
    EXPECT_EQ(area(0), (std::vector<int32_t>{500, 500, 500, -500, -500, -500})) << name;
    EXPECT_EQ(frame_of(0)->hierarchy_box().max, (rm::Vec3{0.5f, 0.5f, 0.5f})) << name;
  }
}

TEST_F(XModelTest, TheEditorKeepsNoAnimationSets) {
  // The editor option leaves each record without a set (-1) and takes no animation slots.
  build({dir.file("models/m.x"), dir.file("models/m.x")}, {.editor = true});
  EXPECT_EQ(record(0).ints()[model_int::kAnimation], -1);
  EXPECT_EQ(x_animation_slot_count(), 0);
  build({dir.file("models/m.x"), dir.file("models/m.x")});
  EXPECT_EQ(record(0).ints()[model_int::kAnimation], 0);
  // Without the editor option, each of the two elements takes its own slot, numbered in element
  // order.
  EXPECT_EQ(record(1).ints()[model_int::kAnimation], 1) << "every object loads its own model";
  EXPECT_NE(frame_of(0), frame_of(1));
}

TEST_F(XModelTest, ACorpusModelPlaysItsAnimationSet) {
  VEXOR_NEEDS_CORPUS();
  build({test::corpus_path("x/anim_test.x")});
  ASSERT_EQ(record(0).ints()[model_int::kAnimation], 0);
  const rm::AnimationSetPtr set = x_animation_set(0);
  ASSERT_NE(set, nullptr);
  ASSERT_FALSE(set->animations.empty());
  for (const rm::AnimationPtr& a : set->animations) {
    ASSERT_NE(a->frame(), nullptr) << a->frame_name;
    EXPECT_EQ(a->frame()->scene(), scene().main_scene.get()) << "animated frames belong to the object's frame";
  }
  const int32_t* area = arena().elements[0].area;
  // For every axis the measured minimum lies below the maximum, so the box has size on all three.
  for (int axis = 0; axis < 3; ++axis) EXPECT_LT(area[3 + axis], area[axis]);

  // Times 0 and 10 of the file's keys: some frame stands elsewhere.
  auto pose = [&set] {
    std::vector<rm::Mat4> out;
    for (const rm::AnimationPtr& a : set->animations) out.push_back(a->frame()->local());
    return out;
  };
  // At speed 10000 the two steps below show poses 10000 ticks apart.
  record(0).ints()[model_int::kSpeed] = 10000;
  x_animation_step(record(0));
  const std::vector<rm::Mat4> first = pose();
  x_animation_step(record(0));
  const std::vector<rm::Mat4> second = pose();
  float change = 0;
  for (size_t i = 0; i < first.size(); ++i)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) change += std::abs(first[i].m[r][c] - second[i].m[r][c]);
  // The sum of absolute differences over every matrix entry of every animated frame must exceed a
  // small threshold, so at least one frame moved.
  EXPECT_GT(change, 1e-3f);
}

TEST_F(XModelTest, AlphaImagesOnlyForPalettisedAndWholeColourTexturesOfOneSize) {
  struct Row {
    const char* what;
    std::string texture;
    std::string alpha;  // empty: no alpha image
    bool takes_alpha;
  } rows[] = {
      {"8-bit", bmp_file(4, 4, 8), test::pcx_file(4, 4, alpha_ramp(4, 4)), true},
      {"8-bit, 4 x 2", bmp_file(4, 2, 8), test::pcx_file(4, 2, alpha_ramp(4, 2)), true},
      {"24-bit", bmp_file(4, 4, 24), test::pcx_file(4, 4, alpha_ramp(4, 4)), false},
      {"other size", bmp_file(4, 4, 8), test::pcx_file(2, 2, alpha_ramp(2, 2)), false},
      {"not a power of two", bmp_file(3, 3, 8), test::pcx_file(3, 3, alpha_ramp(3, 3)), false},
      {"no alpha image", bmp_file(4, 4, 8), "", false},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string name = "t" + std::to_string(n++);
    dir.write(name + ".bmp", r.texture);
    if (!r.alpha.empty()) dir.write(name + ".pcx", r.alpha);
    const rm::TexturePtr t = x_model_texture(dir.file(name + ".bmp"));
    ASSERT_NE(t, nullptr) << r.what;
    EXPECT_TRUE(t->mipmap);
    // A texel takes the ramp's alpha 16 * i only when the alpha image is used; otherwise it stays
    // fully opaque at 0xFF.
    for (int32_t i = 0; i < t->width() * t->height(); ++i) {
      const uint32_t alpha = t->pixels()[size_t(i)] >> 24;
      EXPECT_EQ(alpha, r.takes_alpha ? uint32_t(16 * i) : 0xFFu) << r.what << " texel " << i;
    }
    // A second request for the same name returns the same texture pointer.
    EXPECT_EQ(x_model_texture(dir.file(name + ".bmp")), t) << "loaded once per name";
  }
  EXPECT_EQ(x_model_texture(""), nullptr) << "a file not found gives no texture";
  // The bit depth is read from the file itself: 8 for the palettised BMP and the PCX, 24 for the
  // whole-colour BMP.
  EXPECT_EQ(image_file_bits(dir.file("t0.bmp")), 8);
  EXPECT_EQ(image_file_bits(dir.file("t2.bmp")), 24);
  EXPECT_EQ(image_file_bits(dir.file("t0.pcx")), 8);
  // Only a dot in the file name counts as an extension; the dot in the folder "a.b" is kept, and a
  // name with no extension gets ".pcx" added.
  EXPECT_EQ(alpha_image_path("/a.b/c.BMP"), "/a.b/c.pcx");
  EXPECT_EQ(alpha_image_path("/a.b/c"), "/a.b/c.pcx");
}

}  // namespace
}  // namespace vexor
