// Canvas primitives, the device pixel table and the centred copy into a
// display surface.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/surface.h"
#include "ui/canvas.h"
#include "ui/pixel_table.h"

namespace vexor {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::clear(); }
  static int at(int x, int y) { return ui::get_pixel(x, y); }
  static int count(int colour) {
    int n = 0;
    for (uint8_t p : ui::canvas().pixels) n += p == colour;
    return n;
  }
};

TEST_F(CanvasTest, FillRectClipsAndRefusesStartsOutside) {
  struct Case {
    int x1, y1, x2, y2;
    int filled;
  } cases[] = {
      {10, 10, 19, 14, 50},      // inclusive on both ends
      {630, 0, 700, 0, 10},      // x2 clamped to 639
      {0, 470, 0, 600, 10},      // y2 clamped to 479
      {640, 0, 650, 5, 0},       // x1 past the right edge
      {-1, 0, 5, 5, 0},          // negative x1 is outside too
      {0, 480, 5, 490, 0},
      {5, 5, 4, 9, 0},           // x2 left of x1
  };
  for (const Case& c : cases) {
    ui::clear();
    ui::fill_rect(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(count(9), c.filled) << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2;
  }
}

TEST_F(CanvasTest, NegativeColourExclusiveOrsAndTwiceRestores) {
  ui::fill_rect(0, 0, 639, 479, 0x5A);
  ui::fill_rect(100, 100, 199, 199, -255);
  EXPECT_EQ(at(150, 150), 0x5A ^ 0xFF);
  EXPECT_EQ(at(99, 150), 0x5A);
  ui::fill_rect(100, 100, 199, 199, -255);
  EXPECT_EQ(count(0x5A), 640 * 480);
}

TEST_F(CanvasTest, PixelsOutsideAreIgnoredAndReadBackAsX) {
  ui::pixel(-1, 0, 7);
  ui::pixel(640, 0, 7);
  ui::pixel(0, 480, 7);
  EXPECT_EQ(count(7), 0);
  ui::pixel(639, 479, 7);
  EXPECT_EQ(at(639, 479), 7);
  EXPECT_EQ(at(700, 3), 700);
  EXPECT_EQ(at(-4, 3), -4);
}

TEST_F(CanvasTest, LineDrawsBothEndsAndRectFourSides) {
  ui::line(5, 5, 15, 9, 3);
  EXPECT_EQ(at(5, 5), 3);
  EXPECT_EQ(at(15, 9), 3);
  EXPECT_EQ(count(3), 11);  // one pixel per column of a shallow line
  ui::clear();
  ui::rect(10, 10, 20, 15, 4);
  EXPECT_EQ(count(4), 2 * 11 + 2 * 4);
  EXPECT_EQ(at(15, 12), 0);
}

TEST_F(CanvasTest, InvertLineErasesItselfAndSkipsLinesLeavingTheCanvas) {
  ui::fill_rect(0, 0, 639, 479, 20);
  ui::invert_line(10, 10, 200, 77);
  // Halves share their middle points, so some pixels are inverted twice:
  // the line is dotted, and every changed pixel is the inverse.
  const int changed = 640 * 480 - count(20);
  EXPECT_GT(changed, 60);
  EXPECT_EQ(count(static_cast<uint8_t>(~20)), changed);
  ui::invert_line(10, 10, 200, 77);
  EXPECT_EQ(count(20), 640 * 480);
  ui::invert_line(10, 10, 640, 77);
  EXPECT_EQ(count(20), 640 * 480);
}

TEST_F(CanvasTest, BlitScaledPicksNearestSourcePixels) {
  const std::vector<uint8_t> image{1, 2, 3, 4};  // 2 x 2
  ui::blit_scaled(image, 2, 2, 100, 100, 103, 103);
  const int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(100 + x, 100 + y), expected[y][x]) << x << "," << y;
  ui::blit_scaled(std::vector<uint8_t>{9}, 2, 2, 0, 0, 3, 3);  // image too small: nothing
  EXPECT_EQ(at(0, 0), 0);
}

TEST(PixelTable, EntriesFor565And555AndTheirWidening) {
  const PixelLayout k565{11, 5, 0}, k555{10, 5, 0};
  struct Case {
    int index;
    uint16_t v565, v555;
    uint32_t wide565;
  } cases[] = {
      {0, 0x0000, 0x0000, 0xFF000000},
      {255, 0xFFFF, 0x7FFF, 0xFFF8FCF8},
      {254, 0xFFDF, 0x7FFF, 0xFFF8F8F8},   // 0xF8 green drops to 62 of 63 in 5-6-5
      {2 + 36 * 6, 0xF082, 0x7842, 0xFFF01010},  // red 0xF0 on the darkest green and blue
  };
  const ui::PixelTable t565 = ui::build_pixel_table(k565), t555 = ui::build_pixel_table(k555);
  for (const Case& c : cases) {
    EXPECT_EQ(t565[c.index], c.v565) << c.index;
    EXPECT_EQ(t555[c.index], c.v555) << c.index;
    EXPECT_EQ(ui::widen_pixel(t565[c.index], k565), c.wide565) << c.index;
  }
  // 5-5-5 widening reads five green bits.
  EXPECT_EQ(ui::widen_pixel(0x7FFF, k555), 0xFFF8F8F8u);
}

TEST(PixelTable, CanvasIsCentredInTheLargerModes) {
  struct Mode {
    int width, height;
    display::PixelFormat format;
    int x, y;
  } modes[] = {
      {640, 480, display::PixelFormat::kRgb565, 0, 0},
      {800, 600, display::PixelFormat::kRgb565, 80, 60},
      {800, 600, display::PixelFormat::kXrgb8888, 80, 60},
      {1024, 768, display::PixelFormat::kRgb565, 192, 144},
      {1024, 768, display::PixelFormat::kXrgb8888, 192, 144},
  };
  ui::clear();
  ui::pixel(0, 0, 255);
  ui::pixel(639, 479, 255);
  const ui::PixelTable table = ui::build_pixel_table(PixelLayout{});
  for (const Mode& m : modes) {
    display::Surface s(m.width, m.height, m.format);
    s.fill(0x123456);
    ui::convert_canvas(ui::canvas().pixels.data(), table, PixelLayout{}, s);
    const uint32_t white = m.format == display::PixelFormat::kRgb565 ? 0xFFFFFF : 0xF8FCF8;
    EXPECT_EQ(s.read(m.x, m.y), white) << m.width;
    EXPECT_EQ(s.read(m.x + 639, m.y + 479), white) << m.width;
    EXPECT_EQ(s.read(m.x + 1, m.y), 0u) << m.width;
    if (m.x > 0) {
      EXPECT_NE(s.read(m.x - 1, m.y), 0u) << "outside the canvas is left alone";
    }
  }
}

}  // namespace
}  // namespace vexor
