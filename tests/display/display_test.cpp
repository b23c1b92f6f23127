/*
 * Checks the display layer: the six mode bits with their sizes and pixel formats, the two-buffer
 * flip chain and its lock, clipped fills in both formats, fill_words at every run length, and PNG
 * save and load. read turns a pixel of either format back into 0xRRGGBB, so one expected colour
 * serves both depths.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/fill_words.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

using display::PixelFormat;
using display::Surface;

// Each single bit from 1 to 32 names a mode, and a new flip chain's back buffer has that width and
// a pitch of width times bytes_per_pixel; 0, 3, 64 and -1 name none.
TEST(Display, ModeBitsNameSizeAndDepth) {
  const struct {
    int bit, width, height;
    PixelFormat format;
  } cases[] = {
      {1, 640, 480, PixelFormat::kRgb565},   {2, 640, 480, PixelFormat::kXrgb8888},
      {4, 800, 600, PixelFormat::kRgb565},   {8, 800, 600, PixelFormat::kXrgb8888},
      {16, 1024, 768, PixelFormat::kRgb565}, {32, 1024, 768, PixelFormat::kXrgb8888},
  };
  for (const auto& c : cases) {
    const auto mode = display::display_mode_for_bit(c.bit);
    ASSERT_TRUE(mode) << c.bit;
    EXPECT_EQ(mode->width, c.width);
    EXPECT_EQ(mode->height, c.height);
    EXPECT_EQ(mode->format, c.format);
    display::FlipChain chain(*mode);
    EXPECT_EQ(chain.back().width(), c.width);
    EXPECT_EQ(chain.back().pitch(), c.width * display::bytes_per_pixel(c.format));
  }
  for (int bad : {0, 3, 64, -1}) EXPECT_FALSE(display::display_mode_for_bit(bad)) << bad;
}

// After a flip the filled buffer is in front and the back reads 0; while the back is locked, flip
// returns false and swaps nothing.
TEST(Display, FlipSwapsBuffersAndWaitsForUnlock) {
  display::FlipChain chain(*display::display_mode_for_bit(1));
  chain.back().fill(0xFF0000);
  EXPECT_TRUE(chain.flip());
  EXPECT_EQ(chain.front().read(5, 5), 0xFF0000u);
  EXPECT_EQ(chain.back().read(5, 5), 0u);
  const display::LockedSurface locked = chain.back().lock();
  // Row 2 is found through the pitch, column 3 as a 16-bit word; 0x001F is all five blue bits,
  // read back as 0x0000FF.
  reinterpret_cast<uint16_t*>(locked.bits + 2 * locked.pitch)[3] = 0x001F;
  EXPECT_FALSE(chain.flip());
  chain.back().unlock();
  EXPECT_TRUE(chain.flip());
  EXPECT_EQ(chain.front().read(3, 2), 0x0000FFu);
}

// The rectangle {-5, 6, 3, 20} is clipped to x 0 to 2 and y 6 to 7; the XRGB case drops the 0xAB
// top byte, and the 565 case turns 0x12, 0x34, 0x56 into 0x10, 0x34, 0x52.
TEST(Display, FillIsClippedAndPacksEachFormat) {
  const struct {
    PixelFormat format;
    uint32_t colour, read_back;
  } cases[] = {
      {PixelFormat::kXrgb8888, 0xAB123456, 0x123456},
      {PixelFormat::kRgb565, 0x123456, 0x103452},  // 5-6-5 with high bits repeated below
      {PixelFormat::kRgb565, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    Surface s(10, 8, c.format);
    s.fill({-5, 6, 3, 20}, c.colour);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(s.read(x, y), (x < 3 && y >= 6) ? c.read_back : 0u) << x << "," << y;
  }
}

// Runs of every length around the 16- and 64-byte steps, from an odd start,
// are filled exactly: the words either side keep their value.
template <class T>
void expect_fill_words_exact(T value, T guard) {
  // The run starts at word 1, one guard before it and two after, so a misaligned start and
  // overruns at either end are caught for runs of 0 to 70 words.
  for (size_t count = 0; count <= 70; ++count) {
    std::vector<T> words(count + 3, guard);
    display::fill_words(words.data() + 1, count, value);
    for (size_t i = 0; i < words.size(); ++i)
      ASSERT_EQ(words[i], (i >= 1 && i <= count) ? value : guard) << sizeof(T) << "-byte words, run " << count << ", word " << i;
  }
}

TEST(Display, FillWordsWritesExactlyTheRun) {
  expect_fill_words_exact<uint16_t>(0xBEEF, 0x1234);
  expect_fill_words_exact<uint32_t>(0xDEADBEEF, 0x12345678);
  // The float case shows fill_words copies any 2- or 4-byte word unchanged.
  expect_fill_words_exact<float>(0.25f, -3.0f);
}

// A whole surface fills as one run; a part of each row leaves the rest.
TEST(Display, FillCoversWholeAndPartRowsOfWideSurfaces) {
  // A width of 83 makes rows that are no multiple of 16 or 64 bytes; the rectangle's right and
  // bottom edges, 76 and 4, are exclusive.
  for (const PixelFormat format : {PixelFormat::kXrgb8888, PixelFormat::kRgb565}) {
    Surface s(83, 5, format);
    s.fill(0x00FF00);
    s.fill({7, 1, 76, 4}, 0x0000FF);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 83; ++x) {
        const bool inner = x >= 7 && x < 76 && y >= 1 && y < 4;
        ASSERT_EQ(s.read(x, y), inner ? 0x0000FFu : 0x00FF00u) << x << "," << y;
      }
  }
}

// Each channel differs per pixel; the loaded pixels are compared with read on the source, since at
// 16 bits the stored colour is already reduced.
TEST(Display, PngRoundTripKeepsEveryPixel) {
  test::TempFolder dir;
  for (const PixelFormat format : {PixelFormat::kXrgb8888, PixelFormat::kRgb565}) {
    Surface s(13, 7, format);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) s.write(x, y, static_cast<uint32_t>(x * 19) << 16 | static_cast<uint32_t>(y * 36) << 8 | 0x5A);
    std::string error;
    ASSERT_TRUE(display::save_png(s, dir.file("s.png"), &error)) << error;
    const auto back = display::load_png(dir.file("s.png"), &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), 13);
    ASSERT_EQ(back->height(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(back->read(x, y), s.read(x, y));
  }
  // A file that is not a PNG fails with an error naming it, a missing file fails, and a 0 by 0
  // surface cannot be saved.
  std::string error;
  dir.write("bad.png", "not a png");
  EXPECT_FALSE(display::load_png(dir.file("bad.png"), &error));
  EXPECT_NE(error.find("bad.png"), std::string::npos);
  EXPECT_FALSE(display::load_png(dir.file("missing.png"), &error));
  EXPECT_FALSE(display::save_png(Surface(0, 0, PixelFormat::kXrgb8888), dir.file("e.png"), &error));
}

}  // namespace
}  // namespace vexor
