// X models drawn with textures of every kind makers have: JPEG and PNG made
// by the test, a real PNG-textured model of the corpus, damaged files that
// fall back as a damaged BMP does, and texel alpha (a PNG's own, or a BMP's
// from the ".pcx" alpha image beside it) blending over what lies behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/project_fixture.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "support/corpus.h"
#include "support/golden.h"
#include "support/image_maker.h"
#include "world/loader_fixtures.h"

namespace vexor::test {
namespace {

constexpr const char* kFullScreen = "0/0/639/479/0/20&40/8";
// Where the two squares at x -1.2 and 1.2, z 6 fall: their centres' columns,
// a quarter of a square's width, and a row through both.
constexpr int kLeftSquareX = 269, kRightSquareX = 371, kQuarter = 20, kRowY = 240;

// A square of side 2 at the origin facing the camera, lit by its own
// emissive material so that the texels show unchanged; `texture` empty
// gives an untextured square of `rgb` ("1;0;0").
std::string square_model(const std::string& texture, const std::string& rgb = "1;1;1", int half = 1) {
  const std::string h = std::to_string(half), m = std::to_string(-half);
  std::string material = "Material { " + rgb + ";1;; 0; 0;0;0;; " + rgb + ";;";
  if (!texture.empty()) material += " TextureFilename { \"" + texture + "\"; }";
  material += " }";
  return "xof 0303txt 0032\n"
         "Mesh Square {\n"
         "  4; " + m + ";" + h + ";0;, " + h + ";" + h + ";0;, " + h + ";" + m + ";0;, " + m + ";" + m + ";0;;\n"
         "  2; 3;0,1,2;, 3;0,2,3;;\n"
         "  MeshMaterialList { 1; 2; 0, 0;; " + material + " }\n"
         "  MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }\n"
         "}\n";
}

// 16 x 16: the left half orange, the right half teal.
std::vector<uint32_t> halves(uint32_t alpha = 0xFF) {
  std::vector<uint32_t> t(16 * 16);
  for (size_t i = 0; i < t.size(); ++i) t[i] = (alpha << 24) | ((i % 16) < 8 ? 0xF08020u : 0x20A0A0u);
  return t;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A 32-bit uncompressed BMP of 0xXXRRGGBB texels, top row first.
std::string bmp32(int width, int height, const std::vector<uint32_t>& texels) {
  std::string out = "BM";
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  };
  put32(uint32_t(54 + texels.size() * 4));
  put32(0);
  put32(54);
  put32(40);
  put32(uint32_t(width));
  put32(uint32_t(height));
  put32(1 | 32 << 16);  // one plane, 32 bits
  for (int i = 0; i < 6; ++i) put32(0);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) put32(texels[size_t(y * width + x)]);
  return out;
}

int channel_distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return most;
}

class TextureFormatsRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_vexor(dir_.path(), {"init", "."}), 0); }

  // An X-model element showing `file` (below xvisuals/) at x, z.
  static std::string model(const std::string& file, const char* x, const char* z) {
    std::string line = element_line(kModelType, "./xvisuals/" + file);
    set_line_field(&line, 3, "./sounds/null_.wav");
    set_line_field(&line, 33, "1");
    set_line_field(&line, 5, x);
    set_line_field(&line, 7, z);
    return line;
  }

  // Runs the camera and `models` for two steps; the picture after the last.
  display::Surface shoot(const std::vector<std::string>& models, const std::string& golden = "") {
    std::string camera = element_line(kCameraType, "./cameras/default_.03d", kFullScreen);
    set_line_field(&camera, 3, "./sounds/null_.wav");
    set_line_field(&camera, 33, "1");
    std::vector<std::string> lines = {camera};
    lines.insert(lines.end(), models.begin(), models.end());
    write_project_lines(dir_, "p", lines);
    write_display_mode(dir_, kMode640x480x32);
    const std::string png = dir_.file("shot.png");
    std::filesystem::remove(png);
    EXPECT_EQ(run_vexor(dir_.path(), {"run", "p.prj", "--headless", "--steps", "2", "--screenshot", "shot.png"}), 0);
    if (!golden.empty()) return expect_screenshot_golden(png, "tests/e2e/golden", golden);
    std::string error;
    auto picture = display::load_png(png, &error);
    EXPECT_TRUE(picture) << error;
    return picture ? std::move(*picture) : display::Surface(1, 1, display::PixelFormat::kXrgb8888);
  }

  void put(const std::string& name, const std::string& content) const { dir_.write("xvisuals/" + name, content); }

  TempFolder dir_;
};

TEST_F(TextureFormatsRun, ModelsWithJpegAndPngTextures) {
  put("photo.jpg", text_of(jpeg_file(16, 16, halves(), 95)));
  put("drawn.png", text_of(png_file(16, 16, halves(), PngKind::kRgb)));
  put("photo.x", square_model("photo.jpg"));
  put("drawn.x", square_model("drawn.png"));
  const display::Surface shot = shoot({model("photo.x", "-1.2", "6"), model("drawn.x", "1.2", "6")}, "x_model_jpeg_png");
  // Each square shows both halves of its texture.
  EXPECT_LE(channel_distance(shot.read(kLeftSquareX - kQuarter, kRowY), 0xF08020), 8);
  EXPECT_LE(channel_distance(shot.read(kLeftSquareX + kQuarter, kRowY), 0x20A0A0), 8);
  EXPECT_EQ(shot.read(kRightSquareX - kQuarter, kRowY) & 0xFFFFFF, 0xF08020u);
  EXPECT_EQ(shot.read(kRightSquareX + kQuarter, kRowY) & 0xFFFFFF, 0x20A0A0u);
}

// A JPEG or PNG that cannot be read leaves the model untextured, exactly as
// a BMP that cannot be read does.
TEST_F(TextureFormatsRun, DamagedJpegAndPngFallBackAsADamagedBmpDoes) {
  auto cut = [](std::string s) { return s.substr(0, s.size() / 2); };
  put("photo.jpg", cut(text_of(jpeg_file(16, 16, halves(), 95))));
  put("drawn.png", cut(text_of(png_file(16, 16, halves(), PngKind::kRgb))));
  put("plain.bmp", cut(bmp32(16, 16, halves())));
  put("photo.x", square_model("photo.jpg"));
  put("drawn.x", square_model("drawn.png"));
  put("plain.x", square_model("plain.bmp"));
  const display::Surface damaged = shoot({model("photo.x", "-1.2", "6"), model("drawn.x", "1.2", "6")});
  const display::Surface bmp = shoot({model("plain.x", "-1.2", "6"), model("plain.x", "1.2", "6")});
  EXPECT_EQ(differing_pixels(damaged, bmp, 0, 0, 640, 480), 0);
  EXPECT_EQ(damaged.read(kLeftSquareX - kQuarter, kRowY) & 0xFFFFFF, 0xFFFFFFu) << "an untextured white square";
}

// Texel alpha blends over the red square behind: a 32-bit BMP takes its
// alpha from the ".pcx" image of the same name (every index 128), a PNG
// brings its own (128).
TEST_F(TextureFormatsRun, TexelAlphaBlendsOverWhatLiesBehind) {
  put("wall.x", square_model("", "1;0;0", 4));
  put("glass.bmp", bmp32(16, 16, halves(0)));
  put("glass.pcx", pcx_filled(16, 16, 128));
  put("glass.x", square_model("glass.bmp"));
  put("tinted.png", text_of(png_file(16, 16, halves(128), PngKind::kRgba)));
  put("tinted.x", square_model("tinted.png"));
  const display::Surface shot =
      shoot({model("wall.x", "0", "9"), model("glass.x", "-1.2", "6"), model("tinted.x", "1.2", "6")}, "x_model_texel_alpha");
  // Half the texel and half the red wall: 0x20A0A0 at alpha 128 over 0xFF0000.
  auto blended = [](uint32_t texel) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
      const uint32_t t = (texel >> shift) & 255, w = (0xFF0000u >> shift) & 255;
      out |= ((t * 128 + w * 127 + 127) / 255) << shift;
    }
    return out;
  };
  for (int x : {kLeftSquareX, kRightSquareX}) {
    SCOPED_TRACE(x);
    EXPECT_LE(channel_distance(shot.read(x - kQuarter, kRowY), blended(0xF08020)), 2);
    EXPECT_LE(channel_distance(shot.read(x + kQuarter, kRowY), blended(0x20A0A0)), 2);
  }
  EXPECT_EQ(shot.read(320, 150) & 0xFFFFFF, 0xFF0000u) << "the wall itself";
}

// A real model whose material names a PNG: drawn textured, not plain.
TEST_F(TextureFormatsRun, CorpusModelWithAPngTexture) {
  VEXOR_NEEDS_CORPUS();
  for (const char* f : {"test.x", "test.png"})
    std::filesystem::copy_file(corpus_path(std::string("x/") + f), dir_.file(std::string("xvisuals/") + f));
  // Its material has no emissive colour: a white ambient light shows it.
  std::string light = element_line(kLightType, "-", "0/255-255-255/0");
  set_line_field(&light, 3, "./sounds/null_.wav");
  set_line_field(&light, 33, "1");
  const display::Surface textured = shoot({model("test.x", "0", "5"), light}, "x_model_corpus_png");
  std::filesystem::remove(dir_.file("xvisuals/test.png"));
  const display::Surface plain = shoot({model("test.x", "0", "5"), light});
  EXPECT_GT(differing_pixels(textured, plain, 0, 0, 640, 480), 2000);
}

}  // namespace
}  // namespace vexor::test
