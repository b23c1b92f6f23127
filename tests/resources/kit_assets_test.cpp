// The generated kit read back through the engine's own readers and loaders:
// the generator and the readers must agree on every default asset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/formats/reader_3ds.h"
#include "platform/formats/visual_file.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "support/temp_folder.h"
#include "platform/formats/palette.h"
#include "platform/formats/pcx.h"
#include "platform/rm/image_file.h"
#include "platform/rm/xfile.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/ground_map.h"

namespace vexor {
namespace {

// The kit folder comes from a macro set at build time. The trailing slash lets relative names be
// appended directly.
const std::string kKit = VEXOR_KIT_DIR "/";

// Points the loaders at the kit as the working folder.
void use_kit_as_working_folder() {
  EngineState& s = engine();
  s.working_folder = kKit;
  s.data_folder = kKit + "data/";
  s.stand_alone = false;
  // The aspect heap is reset only after the folders are set.
  aspect_heap_reset();
}

// The whole file; empty when it cannot be read.
std::vector<uint8_t> file_bytes(const std::string& path) {
  auto bytes = fs::read_bytes(path);
  // A failed read gives an empty vector, so a byte comparison with an unreadable file fails as a
  // mismatch instead of crashing.
  return bytes ? *bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> kit_bytes(const std::string& name) { return file_bytes(kKit + name); }

TEST(KitAssets, ImagesDecodeAtTheirSizesWithTheUiPalette) {
  struct Row {
    const char* path;
    int32_t width, height;
  };
  const Row rows[] = {
      {"data/error.pcx", 64, 64},          {"sprites/default_.pcx", 32, 32},
      {"frames/default_.pcx", 640, 480},   {"bckgrnds/default_.pcx", 16, 16},
      {"counters/default_.pcx", 91, 9},    {"sprites/star_.pcx", 24, 24},
      {"sprites/basket_.pcx", 64, 24},     {"sprites/runner_.pcx", 48, 48},
      {"sprites/runner_.008", 48, 48},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    PcxImage image;
    // The return value is the pixel count, width x height. With kRawPalette, data holds one index
    // per pixel followed by kPcxPaletteBytes of palette.
    ASSERT_EQ(pcx_load(kKit + r.path, image, PcxPaletteMode::kRawPalette), r.width * r.height);
    EXPECT_EQ(image.status, PcxStatus::kOk);
    EXPECT_EQ(image.width, r.width);
    EXPECT_EQ(image.height, r.height);
    ASSERT_EQ(image.data.size(), size_t(r.width) * r.height + kPcxPaletteBytes);
    const uint8_t* palette = image.data.data() + size_t(r.width) * r.height;
    // Only the first kUiPaletteSize palette entries must match the UI palette.
    for (int i = 0; i < kUiPaletteSize; ++i) {
      const Rgb c{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
      ASSERT_EQ(c, ui_palette()[i]) << "palette entry " << i;
    }
  }
}

// The demo's runner: the sprite loader finds runner_.pcx, then runner_.002
// and on; each frame is a different pose.
TEST(KitAssets, RunnerFramesAreEightDifferentPoses) {
  std::set<std::vector<uint8_t>> poses;
  for (const char* name : {"runner_.pcx", "runner_.002", "runner_.003", "runner_.004", "runner_.005", "runner_.006",
                           "runner_.007", "runner_.008"}) {
    PcxImage image;
    ASSERT_EQ(pcx_load(kKit + "sprites/" + name, image, PcxPaletteMode::kRawPalette), 48 * 48) << name;
    // Only the first 48 x 48 bytes are taken, leaving the palette out. At least 200 of them must
    // be nonzero indices.
    const std::vector<uint8_t> pixels(image.data.begin(), image.data.begin() + 48 * 48);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; }), 200) << name;
    // The set drops identical frames, so a size of eight means no two poses repeat.
    poses.insert(pixels);
  }
  EXPECT_EQ(poses.size(), 8u);
  EXPECT_FALSE(std::filesystem::exists(kKit + "sprites/runner_.009")) << "eight frames only";
}

TEST(KitAssets, ErrorImageIsAnEightPixelChecker) {
  PcxImage image;
  ASSERT_EQ(pcx_load(kKit + "data/error.pcx", image, PcxPaletteMode::kRawPalette), 64 * 64);
  const uint8_t* palette = image.data.data() + 64 * 64;
  auto colour = [&](int x, int y) {
    const uint8_t* p = palette + 3 * image.data[size_t(y) * 64 + x];
    return Rgb{p[0], p[1], p[2]};
  };
  const Rgb black{0, 0, 0};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Each check is 8 x 8 pixels, and a check is dark when its column plus row is even. For
      // example (8, 0) gives 1 + 0 = 1, a light check, whose colour is tested below.
      bool dark = ((x / 8 + y / 8) % 2) == 0;
      ASSERT_EQ(colour(x, y) == black, dark) << x << "," << y;
    }
  }
  EXPECT_EQ(colour(8, 0), (Rgb{0xF0, 0x10, 0xF0}));
}

TEST(KitAssets, CounterGlyphsAreThirteenDistinctCellsOfOneSize) {
  PcxImage image;
  ASSERT_GT(pcx_load(kKit + "counters/default_.pcx", image, PcxPaletteMode::kRawPalette), 1);
  std::set<std::vector<uint8_t>> glyphs;
  // A width of 91 gives 91 / 13 = 7 columns per cell. The loop reads the first six columns and
  // skips the seventh, at x = 7g + 6, which separates glyphs.
  const int cell = image.width / 13;
  for (int g = 0; g < 13; ++g) {
    std::vector<uint8_t> pixels;
    bool inked = false;
    for (int y = 0; y < image.height; ++y) {
      for (int x = g * cell; x < (g + 1) * cell - 1; ++x) {
        uint8_t p = image.data[size_t(y) * image.width + x];
        // Index 255 marks separators and must not appear within a glyph's six columns.
        EXPECT_NE(p, 255) << "separator colour inside glyph " << g;
        inked |= p != 0;
        pixels.push_back(p);
      }
    }
    EXPECT_TRUE(inked) << "glyph " << g << " is blank";
    // The set drops duplicates, so 13 entries means all glyphs differ.
    glyphs.insert(pixels);
  }
  EXPECT_EQ(glyphs.size(), 13u);
}

// Every loader of a kind with a kit default, given the default itself and
// given a missing file (which must fall back to the default cleanly).
TEST(KitAssets, LoadersAcceptTheDefaultsDirectlyAndAsFallback) {
  using Loader = std::function<AspectResult(std::string_view, ObjectRecord&)>;
  struct Row {
    const char* path;
    int32_t kind;
    Loader load;
    bool falls_back;  // a missing file gives the kit default
  };
  const Row rows[] = {
      {"cameras/default_.03d", kind::kCamera, load_camera, true},
      {"data/error.pcx", kind::kFlatShape,
       [](std::string_view p, ObjectRecord& o) { return load_flat_shape(p, o, 0); }, true},
      {"sprites/default_.pcx", kind::kSprite, load_sprite, false},
      {"frames/default_.pcx", kind::kFrame, load_frame, false},
      {"bckgrnds/default_.pcx", kind::kBackground, load_background, true},
      {"counters/default_.pcx", kind::kCounter, load_counter, true},
      {"grndmaps/default_.m3d", kind::kBoundary, load_ground_map, true},
  };
  use_kit_as_working_folder();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    ObjectRecord o{};
    EXPECT_EQ(r.load(kKit + r.path, o), AspectResult::kOk);
    EXPECT_EQ(o.kind_tag, r.kind);
    EXPECT_NE(o.data, 0);
    // Rows marked false have no fallback check.
    if (!r.falls_back) continue;
    ObjectRecord fallback{};
    // A path that does not exist must still load as kOk, with the kind of that row.
    EXPECT_EQ(r.load(kKit + "missing/none.bin", fallback), AspectResult::kOk);
    EXPECT_EQ(fallback.kind_tag, r.kind);
  }
}

TEST(KitAssets, DefaultCameraIsTheWholeScreen) {
  use_kit_as_working_folder();
  ObjectRecord o{};
  ASSERT_EQ(load_camera(kKit + "cameras/default_.03d", o), AspectResult::kOk);
  // The loaded record's data is read as a block of 32-bit words.
  const int32_t* block = arena_pointer<int32_t>(o.data);
  // left, top, width, height, right, bottom
  EXPECT_EQ((std::array<int32_t, 6>{block[0], block[1], block[2], block[5], block[8], block[9]}),
            (std::array<int32_t, 6>{0, 0, 640, 480, 639, 479}));
  // The two words must agree as block[12] = -(2 ^ block[13]). For example, block[13] = 8 requires
  // block[12] = -256.
  EXPECT_EQ(block[12], -(1 << block[13])) << "lens and field-of-view code disagree";
  EXPECT_GT(block[13], 0);
}

TEST(KitAssets, CounterTableGivesThirteenGlyphsOfOneWidth) {
  use_kit_as_working_folder();
  ObjectRecord o{};
  ASSERT_EQ(load_counter(kKit + "counters/default_.pcx", o), AspectResult::kOk);
  const int32_t* table = arena_pointer<int32_t>(o.data);
  EXPECT_EQ(table[0], 91);
  EXPECT_EQ(table[1], 9);
  for (int g = 0; g < 13; ++g) {
    // Each glyph is six wide, the six columns the cell test above reads. Its start in table[2 + g]
    // lies seven beyond the previous one, which is one cell of 91 / 13.
    EXPECT_EQ(table[15 + g], 6) << "glyph " << g;
    if (g > 0) {
      EXPECT_EQ(table[2 + g] - table[1 + g], 7) << "glyph " << g;
    }
  }
}

// Signed volume of a closed mesh in the file's own axes: positive when every
// face winds counter-clockwise seen from outside.
double signed_volume(const Mesh3ds& mesh) {
  double v = 0;
  for (const Face3ds& f : mesh.faces) {
    const Vec3f& a = mesh.vertices[f.a];
    const Vec3f& b = mesh.vertices[f.b];
    const Vec3f& c = mesh.vertices[f.c];
    // This is the triple product a · (b × c) over 6, the signed volume of the tetrahedron from the
    // origin to the face. Summed over a closed mesh the origin cancels out: a unit cube gives 1.0,
    // and faces wound inward make it -1.0.
    v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
          double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
         6.0;
  }
  return v;
}

TEST(KitAssets, DefaultModelIsAClosedOutwardUnitCube) {
  Model3ds model = read_3ds_file(kKit + "3dsfiles/default_.3ds");
  ASSERT_EQ(model.status, Read3dsStatus::kOk);
  EXPECT_EQ(model.known_chunks, k3dsMinKnownChunks);
  ASSERT_EQ(model.meshes.size(), 1u);
  EXPECT_EQ(model.meshes[0].faces.size(), 12u);
  EXPECT_DOUBLE_EQ(signed_volume(model.meshes[0]), 1.0);
  for (const Triangle3ds& t : model_triangles(model)) {
    for (float c : t) {
      // Every coordinate being ±0.5, together with the volume of 1, means the corners are those of
      // a cube centred on the origin.
      EXPECT_EQ(std::abs(c), 0.5f);
    }
  }
}

TEST(KitAssets, GroundSourceIsAFlatSquareOnTheEnginesXzPlane) {
  Model3ds model = read_3ds_file(kKit + "grndmaps/default_.3ds");
  ASSERT_EQ(model.status, Read3dsStatus::kOk);
  std::vector<Triangle3ds> triangles = model_triangles(model);
  ASSERT_EQ(triangles.size(), 2u);
  double area = 0;
  for (const Triangle3ds& t : triangles) {
    // Each triangle holds three corners of x, y, z, so t[3i + 1] is the y of corner i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[3 * i + 1], 0.0f) << "corner off the ground plane";
    // This is half the cross product of two edges in the x-z plane: (x1 - x0)(z2 - z0) - (z1 -
    // z0)(x2 - x0).
    area += std::abs((t[3] - t[0]) * (t[8] - t[2]) - (t[5] - t[2]) * (t[6] - t[0])) / 2.0;
  }
  // Two triangles totalling 128 x 128 form a square of side 128.
  EXPECT_DOUBLE_EQ(area, 128.0 * 128.0);
}

TEST(KitAssets, GroundMapMatchesItsSourceAndTheEnginesOwnBuild) {
  test::TempFolder dir;
  for (const char* name : {"default_.3ds", "default_.m3d"})
    std::filesystem::copy_file(kKit + "grndmaps/" + name, dir.file(name));
  // The stored checksum agrees with the source: no rebuild.
  EXPECT_FALSE(prepare_ground_map(dir.file("default_.m3d"), false, nullptr));
  EXPECT_EQ(file_bytes(dir.file("default_.m3d")), kit_bytes("grndmaps/default_.m3d"));
  // Built again by the engine from the source: the same bytes.
  std::filesystem::remove(dir.file("default_.m3d"));
  // With the map removed the engine must build it, and the result must equal the kit's file byte
  // for byte.
  EXPECT_TRUE(prepare_ground_map(dir.file("default_.m3d"), false, nullptr));
  EXPECT_EQ(file_bytes(dir.file("default_.m3d")), kit_bytes("grndmaps/default_.m3d"));

  use_kit_as_working_folder();
  ObjectRecord o{};
  ASSERT_EQ(load_ground_map(kKit + "grndmaps/default_.m3d", o), AspectResult::kOk);
  // A side of 128 gives 128 x 1000 = 128000.
  EXPECT_EQ(o.ints()[3], 128000) << "grid width is twice the square's half side, in thousandths";
}

TEST(KitAssets, DefaultVisualNamesTheDefaultModelForOneFrame) {
  std::vector<uint8_t> bytes = kit_bytes("visuals/default_.v3d");
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(visual_file_frame_count(kKit + "visuals/default_.v3d"), 1);
  std::vector<std::string_view> parts = visual_frame_parts(text, 1);
  ASSERT_EQ(parts.size(), 1u);
  std::string part(parts[0]);
  for (int field : {3, 30}) {
    size_t at = 0;
    // Skipping field - 1 separators leaves at pointing to the first character of that field.
    for (int f = 1; f < field; ++f) at = part.find('|', at) + 1;
    std::string path = part.substr(at, part.find('|', at) - at);
    // Each path must start with "./". The two characters are stripped so the path can be joined to
    // the kit folder.
    ASSERT_EQ(path.rfind("./", 0), 0u) << path;
    Model3ds model = read_3ds_file(kKit + path.substr(2));
    EXPECT_EQ(model.status, Read3dsStatus::kOk) << "field " << field << ": " << path;
  }
}

TEST(KitAssets, NullSoundIsASilentPcmWave) {
  std::vector<uint8_t> w = kit_bytes("sounds/null_.wav");
  ASSERT_GE(w.size(), 44u);
  // WAV header fields are little-endian. For example, bytes 10 00 read as 16.
  auto u32 = [&w](size_t at) { return uint32_t(w[at]) | w[at + 1] << 8 | w[at + 2] << 16 | uint32_t(w[at + 3]) << 24; };
  auto u16 = [&w](size_t at) { return uint32_t(w[at]) | w[at + 1] << 8; };
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), w.size() - 8);
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  // The canonical 44-byte header is laid out as format at 20, channels at 22, rate at 24, byte
  // rate at 28, block size at 32 and bits at 34.
  EXPECT_EQ(u16(20), 1u);   // PCM
  EXPECT_EQ(u16(34), 16u);  // bits per sample
  // At 16 bits, a block is two bytes per channel, and the byte rate is the rate times the block
  // size.
  EXPECT_EQ(u16(32), u16(22) * 2);
  EXPECT_EQ(u32(28), u32(24) * u16(32));
  EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
  // All bytes after the 44-byte header are sample data, and there must be at least one.
  EXPECT_EQ(u32(40), w.size() - 44);
  EXPECT_GT(u32(40), 0u);
  for (size_t i = 44; i < w.size(); ++i) ASSERT_EQ(w[i], 0) << "sample byte " << i;
}

TEST(KitAssets, DefaultTextureIsACheckerMarkedAtItsTopLeft) {
  const rm::ImageResult image = rm::load_image_file(kKit + "images/default_.bmp");
  ASSERT_NE(image.texture, nullptr) << image.error;
  ASSERT_EQ(image.texture->width(), 64);
  ASSERT_EQ(image.texture->height(), 64);
  EXPECT_EQ(image.texture->texel(0, 0), 0xFFE07020u);
  EXPECT_EQ(image.texture->texel(7, 7), 0xFFE07020u);
  EXPECT_EQ(image.texture->texel(8, 0), 0xFF646464u);
  EXPECT_EQ(image.texture->texel(8, 8), 0xFFC8C8C8u);
  EXPECT_EQ(image.texture->texel(63, 0), 0xFF646464u);
}

// The demo crate's side: brown boards, red above green above blue, inside a
// frame of darker boards.
TEST(KitAssets, CrateTextureIsWoodInADarkerFrame) {
  const rm::ImageResult image = rm::load_image_file(kKit + "images/crate_.bmp");
  ASSERT_NE(image.texture, nullptr) << image.error;
  ASSERT_EQ(image.texture->width(), 128);
  ASSERT_EQ(image.texture->height(), 128);
  // Mean red, green and blue of the frame (the outer 12 texels) and of the middle.
  std::array<double, 3> frame{}, middle{};
  int frame_count = 0, middle_count = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Edge is the distance to the nearest border. For example, (5, 60) has edge 5 and belongs to
      // the frame, while (64, 64) has edge 63 and belongs to the middle.
      const int edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
      // Texels with edge 12 to 19 are left out, so the boundary between frame and boards counts
      // toward neither mean.
      if (edge >= 12 && edge < 20) continue;
      std::array<double, 3>& sum = edge < 12 ? frame : middle;
      const uint32_t t = image.texture->texel(x, y);
      // Shifts of 16, 8 and 0 take red, green and blue in turn.
      for (int c = 0; c < 3; ++c) sum[size_t(c)] += (t >> (16 - 8 * c)) & 0xFF;
      ++(edge < 12 ? frame_count : middle_count);
    }
  }
  for (int c = 0; c < 3; ++c) {
    frame[size_t(c)] /= frame_count;
    middle[size_t(c)] /= middle_count;
    EXPECT_GT(middle[size_t(c)], frame[size_t(c)] + 10) << "channel " << c;
  }
  for (const auto& mean : {frame, middle}) {
    // Red must exceed green by 30 and green exceed blue by 30, in both the frame and the middle.
    EXPECT_GT(mean[0], mean[1] + 30);
    EXPECT_GT(mean[1], mean[2] + 30);
  }
}

TEST(KitAssets, DefaultXModelIsAClosedOutwardUnitCube) {
  const rm::XLoadResult r = rm::load_x_file(kKit + "xvisuals/default_.x", {});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.model.objects.size(), 1u);
  // get_if gives null when the first object is not a frame, and the ASSERT below then stops.
  const rm::FramePtr* frame = std::get_if<rm::FramePtr>(&r.model.objects[0]);
  ASSERT_TRUE(frame && *frame);
  ASSERT_EQ((*frame)->visuals().size(), 1u);
  const rm::MeshPtr mesh = std::get<rm::MeshPtr>((*frame)->visuals()[0]);
  ASSERT_EQ(mesh->face_count(), 12u);
  const rm::Box box = (*frame)->hierarchy_box();
  EXPECT_EQ(box.min, (rm::Vec3{-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(box.max, (rm::Vec3{0.5f, 0.5f, 0.5f}));
  for (size_t f = 0; f < mesh->face_count(); ++f) {
    rm::Vec3 centre;
    for (uint32_t v : mesh->face(f).vertices) centre = centre + mesh->vertex(v);
    // Every face looks away from the cube's centre, on the side it lies on.
    EXPECT_NEAR(rm::dot(mesh->face_normal(f), centre * (1.0f / 3)), 0.5f, 1e-5) << f;
  }
}

}  // namespace
}  // namespace vexor
