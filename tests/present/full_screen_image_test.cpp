// Whole-screen pictures: BMP files with and without a colour table,
// stretched over the display, shown in both buffers; and the blank screen.
#include "present/full_screen_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builtins/subsystem_hooks.h"
#include "core/engine_state.h"
#include "platform/formats/palette.h"
#include "present/scene_rig.h"

namespace vexor::test {
namespace {

// Appends v as four bytes, lowest first, the little-endian order that BMP header fields use.
void put32(std::string& s, uint32_t v) {
  for (int k = 0; k < 4; ++k) s.push_back(char(v >> (8 * k)));
}
// Appends only the low 16 bits of v, lowest byte first.
void put16(std::string& s, uint32_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}

// An 8-bit bottom-up BMP of one row per entry of `rows` (top row first);
// `table` holds 0x00RRGGBB entries and may be empty (no colour table).
std::string bmp8(const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint32_t>& table) {
  // rows must hold at least one row, and every row must be as long as the first, because the width
  // comes from rows[0] alone.
  const int width = int(rows[0].size()), height = int(rows.size());
  // Each stored row is padded to a multiple of four bytes: a width of 6 gives a stride of 8, and a
  // width of 2 gives 4.
  const int stride = (width + 3) & ~3;
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header. One row of six pixels with no
  // table gives 54 + 0 + 8 = 62.
  put32(s, uint32_t(54 + 4 * table.size() + size_t(stride) * height));
  put32(s, 0);
  put32(s, uint32_t(54 + 4 * table.size()));
  put32(s, 40);
  put32(s, uint32_t(width));
  put32(s, uint32_t(height));
  put16(s, 1);
  put16(s, 8);
  for (uint32_t v : {0u, 0u, 0u, 0u}) put32(s, v);
  // The count of colours used is zero when table is empty, and that is how a file without a colour
  // table is written.
  put32(s, uint32_t(table.size()));
  put32(s, 0);
  for (uint32_t c : table) put32(s, c);
  for (int y = height - 1; y >= 0; --y) {
    for (uint8_t p : rows[size_t(y)]) s.push_back(char(p));
    for (int pad = width; pad < stride; ++pad) s.push_back(0);
  }
  return s;
}

// The span points into s, so it must not outlive s. The calls below use it within the same full
// expression.
std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(FullScreenImage, FilesWithoutAColourTableUseThreeThreeTwo) {
  // Under 3-3-2, bits 7-5 are red, 4-2 green and 1-0 blue. 0x49 is 010 010 01: red and green sit
  // at level 2 of 7 and come out as 0x48, and blue sits at level 1 of 3 and comes out as 0x55.
  const std::string plain = bmp8({{0x00, 0xE0, 0x1C, 0x03, 0xFF, 0x49}}, {});
  const rm::TexturePtr t = decode_full_screen_bmp(bytes(plain));
  ASSERT_TRUE(t);
  const uint32_t want[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x484855};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(t->texel(x, 0) & 0xFFFFFF, want[x]) << x;
  // A file with its own table keeps it.
  const std::string own = bmp8({{0, 1}}, {0x123456, 0xABCDEF});
  const rm::TexturePtr u = decode_full_screen_bmp(bytes(own));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->texel(0, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(u->texel(1, 0) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_FALSE(decode_full_screen_bmp(bytes(std::string("BM") + std::string(60, '\0'))));
}

TEST(FullScreenImage, StretchAveragesWhenShrinkingAndRepeatsWhenGrowing) {
  std::vector<uint32_t> pixels(16);
  // Red rises by 16 per pixel, blue falls by 16 and green stays 0, so pixel 5 is red 80, blue 175.
  for (int i = 0; i < 16; ++i) pixels[size_t(i)] = uint32_t(i * 16) << 16 | uint32_t(255 - i * 16);
  const rm::TexturePtr big = rm::Texture::from_pixels(4, 4, pixels);
  display::Surface half(2, 2, display::PixelFormat::kXrgb8888);
  stretch_halftone(*big, half);
  // Each target pixel: the mean of a 2 x 2 block, rounded.
  auto mean = [&](int x, int y) {
    uint32_t r = 0, b = 0;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const uint32_t p = pixels[size_t((2 * y + dy) * 4 + 2 * x + dx)];
        r += p >> 16;
        b += p & 0xFF;
      }
    // Adding 2 before dividing by 4 rounds to nearest. The top-left block (pixels 0, 1, 4 and 5)
    // has red 0 + 16 + 64 + 80 = 160, which gives 162 / 4 = 40.
    return (r + 2) / 4 << 16 | (b + 2) / 4;
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(half.read(x, y), mean(x, y)) << x << "," << y;
  const rm::TexturePtr small = rm::Texture::from_pixels(2, 1, {0xFF0000, 0x0000FF});
  display::Surface wide(5, 2, display::PixelFormat::kXrgb8888);
  stretch_halftone(*small, wide);
  // Five columns come from two, and column 2 already takes the right-hand pixel. Both rows match
  // because the source has only one row.
  const uint32_t row[] = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.read(x, y), row[x]) << x << "," << y;
}

TEST(FullScreenImage, ShownInBothBuffersOrTheScreenClearedWhenTheFileIsMissing) {
  SceneRig rig;
  rig.dir.write("images/two.bmp", bmp8({{0xE0, 0x03}}, {}));
  rig.dir.write("images/broken.bmp", "BM broken");
  display::FlipChain& d = *engine().display;
  // On the 640 x 480 display, each of the two pixels covers half the width in every row: columns 0
  // to 319 are red and 320 to 639 are blue.
  ASSERT_TRUE(show_full_screen_image(rig.path("images/two.bmp")));
  for (display::Surface* s : {&d.front(), &d.back()}) {
    EXPECT_EQ(s->read(0, 0), 0xFF0000u);
    EXPECT_EQ(s->read(319, 479), 0xFF0000u);
    EXPECT_EQ(s->read(320, 0), 0x0000FFu);
    EXPECT_EQ(s->read(639, 479), 0x0000FFu);
  }
  // A file that exists but cannot be read fails, and the screen keeps its picture.
  EXPECT_FALSE(show_full_screen_image(rig.path("images/broken.bmp")));
  EXPECT_EQ(d.front().read(0, 0), 0xFF0000u);
  // A missing file counts as success and blanks both buffers.
  EXPECT_TRUE(show_full_screen_image(rig.path("images/none.bmp")));
  EXPECT_EQ(d.front().read(0, 0), 0u);
  EXPECT_EQ(d.back().read(639, 479), 0u);
  d.back().fill(0x808080);
  d.front().fill(0x808080);
  clear_display();
  EXPECT_EQ(d.front().read(5, 5), 0u);
  EXPECT_EQ(d.back().read(5, 5), 0u);
}

TEST(FullScreenImage, FlashShowsOnePaletteColourAtOnce) {
  SceneRig rig;
  ASSERT_EQ(subsystem_hooks().flash_screen, &flash_display) << "the flash built-in reaches the screen";
  display::FlipChain& d = *engine().display;
  // Per the cases, the palette index is the low byte of the value: 0x1FE gives 254 and -1 gives
  // 255.
  struct Row {
    int32_t colour;
    uint8_t index;
  } rows[] = {{255, 255}, {0x1FE, 254}, {-1, 255}, {100, 100}};
  for (const Row& r : rows) {
    d.front().fill(0x123456);
    flash_display(r.colour);
    const Rgb c = ui_palette()[r.index];
    uint32_t expected = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    // A 16-bit screen cannot hold every 24-bit colour, so the expected value goes through the same
    // pack and unpack.
    if (d.front().format() == display::PixelFormat::kRgb565) expected = display::unpack_565(display::pack_565(expected));
    EXPECT_EQ(d.front().read(0, 0), expected) << r.colour;
    EXPECT_EQ(d.front().read(639, 479), expected) << r.colour;
  }
}

}  // namespace
}  // namespace vexor::test
