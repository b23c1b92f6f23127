// Outline text: faces found by their Windows names, glyphs drawn the same
// every time, inside the text's cell, clipped to the surface.
#include <gtest/gtest.h>

#include "platform/display/surface.h"
#include "platform/fonts/fonts.h"

namespace vexor::fonts {
namespace {

using display::PixelFormat;
using display::Surface;

// Pixels that differ from the background, and their bounding box.
struct Ink {
  int count = 0;
  display::Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

Ink ink_of(const Surface& s, uint32_t background = 0) {
  Ink ink;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.read(x, y) != background) {
        ++ink.count;
        ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                   std::max(ink.box.bottom, y + 1)};
      }
  return ink;
}

bool same_pixels(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.read(x, y) != b.read(x, y)) return false;
  return true;
}

class FontsTest : public ::testing::Test {
 protected:
  const Font& open(const std::string& face, int height, int weight = 0) {
    std::string error;
    const Font* f = library_.open({face, height, weight}, &error);
    EXPECT_NE(f, nullptr) << error;
    if (!f) throw std::runtime_error(error);
    return *f;
  }
  FontLibrary library_;
};

TEST_F(FontsTest, WindowsFaceNamesFindMetricCompatibleFaces) {
  struct Row {
    const char* asked;
    const char* family;
    int weight;
    const char* style;
  } rows[] = {
      {"Arial", "Liberation Sans", 0, "Regular"},
      {"arial", "Liberation Sans", 700, "Bold"},
      {"Times New Roman", "Liberation Serif", 0, "Regular"},
      {"Courier New", "Liberation Mono", 400, "Regular"},
  };
  for (const Row& r : rows) {
    const Font& f = open(r.asked, 20, r.weight);
    EXPECT_EQ(f.family(), r.family) << r.asked;
    EXPECT_EQ(f.style(), r.style) << r.asked;
  }
  // A face nobody has still gives a font to draw with.
  EXPECT_GT(open("No Such Face 123", 20).text_width("abc"), 0);
}

TEST_F(FontsTest, PositiveHeightsAskForTheCellNegativeOnesForTheCharacter) {
  for (int h : {8, 12, 16, 28, 40, 64}) {
    const Font& cell = open("Arial", h);
    EXPECT_NEAR(cell.ascent() + cell.descent(), h, 1) << h;
    const Font& em = open("Arial", -h);
    // Arial's cell is 1.117 em high.
    EXPECT_NEAR(em.ascent() + em.descent(), h * 1.117, 1.0) << -h;
    EXPECT_GT(em.ascent() + em.descent(), cell.ascent() + cell.descent()) << h;
  }
  const Font& fallback = open("Arial", 0);
  EXPECT_NEAR(fallback.ascent() + fallback.descent(), kDefaultCellHeight, 1);
  // A monospaced face advances every character alike.
  const Font& mono = open("Courier New", 20);
  EXPECT_EQ(mono.text_width("iiii"), mono.text_width("WWWW"));
  EXPECT_EQ(mono.text_width("a\tb\n"), mono.text_width("ab"));  // control bytes take no room
}

TEST_F(FontsTest, TextIsDrawnInsideItsCellInItsColourTheSameEveryTime) {
  const Font& f = open("Arial", 28);
  const std::string text = "Vexor 42";
  Surface a(200, 60, PixelFormat::kXrgb8888), b(200, 60, PixelFormat::kXrgb8888);
  draw_text(a, f, text, 10, 15, 0x00FF8000);
  draw_text(b, f, text, 10, 15, 0x00FF8000);
  EXPECT_TRUE(same_pixels(a, b));
  Ink ink = ink_of(a);
  ASSERT_GT(ink.count, 150);
  // Within the cell: x from the pen to the pen plus the text's width, y
  // from the top of the cell to its bottom.
  EXPECT_GE(ink.box.left, 10);
  EXPECT_LE(ink.box.right, 10 + f.text_width(text) + 1);
  EXPECT_GT(ink.box.right, 10 + f.text_width(text) - 8);
  EXPECT_GE(ink.box.top, 15);
  EXPECT_LE(ink.box.bottom, 15 + f.ascent() + f.descent());
  // No descenders in this text: nothing below the baseline but an edge.
  EXPECT_LE(ink.box.bottom, 15 + f.ascent() + 1);
  // Full coverage shows the colour itself; edges lie between it and black.
  int full = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = a.read(x, y);
      if (p == 0x00FF8000) ++full;
      EXPECT_LE(p >> 8 & 0xFF, 0x80u);
      EXPECT_EQ(p & 0xFF, 0u);
    }
  EXPECT_GT(full, 50);
}

TEST_F(FontsTest, FacesSizesAndWeightsDrawDifferentPictures) {
  struct Row {
    const char* face;
    int height, weight;
  } rows[] = {{"Arial", 24, 0}, {"Times New Roman", 24, 0}, {"Courier New", 24, 0}, {"Arial", 24, 700}, {"Arial", 20, 0}};
  std::vector<Surface> pictures;
  std::vector<int> ink;
  for (const Row& r : rows) {
    pictures.emplace_back(240, 40, PixelFormat::kXrgb8888);
    draw_text(pictures.back(), open(r.face, r.height, r.weight), "Hamburgefonts", 2, 4, 0xFFFFFF);
    ink.push_back(ink_of(pictures.back()).count);
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_FALSE(same_pixels(pictures[i], pictures[j])) << i << " " << j;
  EXPECT_GT(ink[3], ink[0]);  // bold covers more
}

TEST_F(FontsTest, SixteenBitSurfacesGetTheSameBlendPacked) {
  const Font& f = open("Times New Roman", 30);
  Surface wide(160, 40, PixelFormat::kXrgb8888), narrow(160, 40, PixelFormat::kRgb565);
  wide.fill(0x00204060);
  narrow.fill(0x00204060);
  // The background is exact in 5-6-5, so both blend from the same values.
  ASSERT_EQ(narrow.read(0, 0), display::unpack_565(display::pack_565(0x00204060)));
  wide.fill(narrow.read(0, 0));
  draw_text(wide, f, "Quartz", 3, 2, 0x00F0E0D0);
  draw_text(narrow, f, "Quartz", 3, 2, 0x00F0E0D0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x)
      ASSERT_EQ(display::unpack_565(display::pack_565(wide.read(x, y))), narrow.read(x, y)) << x << "," << y;
  EXPECT_GT(ink_of(narrow, narrow.read(0, 0)).count, 100);
}

TEST_F(FontsTest, TextReachingPastAnEdgeShowsOnlyItsVisiblePart) {
  const Font& f = open("Arial", 28);
  const std::string text = "Clipped text";
  Surface whole(400, 100, PixelFormat::kXrgb8888);
  draw_text(whole, f, text, 100, 40, 0xFFFFFF);
  struct Row {
    int left, top, width, height;  // the small surface's place on the whole one
  } rows[] = {{130, 50, 60, 12}, {60, 20, 80, 40}, {150, 60, 300, 60}, {90, 30, 30, 30}};
  for (const Row& r : rows) {
    Surface part(r.width, r.height, PixelFormat::kXrgb8888);
    draw_text(part, f, text, 100 - r.left, 40 - r.top, 0xFFFFFF);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        ASSERT_EQ(part.read(x, y), whole.read(r.left + x, r.top + y)) << r.left << "," << r.top << " at " << x << "," << y;
  }
  // Far away in any direction: nothing drawn and nothing read out of place.
  Surface small(20, 20, PixelFormat::kXrgb8888);
  for (auto [x, y] : {std::pair{INT32_MIN, 0}, {INT32_MAX, 0}, {0, INT32_MIN}, {0, INT32_MAX}, {-5000, 5}, {5, 3000}})
    draw_text(small, f, text, x, y, 0xFFFFFF);
  EXPECT_EQ(ink_of(small).count, 0);
}

TEST_F(FontsTest, HugeSizesAreKeptToALargestCharacter) {
  const Font& f = open("Arial", 2000000000);
  EXPECT_LE(f.ascent() + f.descent(), 1200);
  EXPECT_GT(f.ascent() + f.descent(), 1000);
  EXPECT_LT(f.glyph('W').width, 1100);
  EXPECT_GT(f.glyph('W').width, 500);
}

}  // namespace
}  // namespace vexor::fonts
