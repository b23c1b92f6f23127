#include "platform/rm/image_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/corpus.h"

namespace vexor::rm {
namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP with a 40-byte header; `palette` entries are 0x00RRGGBB.
Bytes bmp(int width, int height, int bits, const std::vector<uint32_t>& palette, const Bytes& rows) {
  const size_t offset = 54 + palette.size() * 4;
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(offset + rows.size()));
  put32(b, 10, uint32_t(offset));
  put32(b, 14, 40);
  put32(b, 18, uint32_t(width));
  put32(b, 22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bits);
  put32(b, 46, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) put32(b, 54 + i * 4, palette[i]);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

TEST(RmImageFile, DecodesBmpRowsBottomUpWithPadding) {
  // 24 bits, 2 x 2: rows are 6 bytes padded to 8, the bottom row first.
  const Bytes rows24 = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // bottom: red, green
                        0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0};  // top: blue, white
  ImageResult r = decode_bmp(bmp(2, 2, 24, {}, rows24));
  ASSERT_TRUE(r.texture) << r.error;
  EXPECT_EQ(r.texture->pixels(), (std::vector<uint32_t>{0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}));

  // 8 bits, 3 x 1 with a two-colour palette.
  r = decode_bmp(bmp(3, 1, 8, {0x123456, 0xABCDEF}, {1, 0, 1, 0}));
  ASSERT_TRUE(r.texture) << r.error;
  EXPECT_EQ(r.texture->pixels(), (std::vector<uint32_t>{0xFFABCDEF, 0xFF123456, 0xFFABCDEF}));
}

TEST(RmImageFile, RefusesBrokenBmps) {
  struct Row {
    const char* what;
    Bytes file;
  };
  Bytes no_pixels = bmp(4, 4, 24, {}, Bytes(10, 0));
  Bytes huge = bmp(1, 1, 24, {}, Bytes(4, 0));
  put32(huge, 18, 0x7FFFFFFF);
  Bytes big_palette = bmp(1, 1, 8, {0}, Bytes(4, 0));
  put32(big_palette, 46, 100000);
  Bytes index_past_palette_ok = bmp(1, 1, 8, {0x112233}, {200, 0, 0, 0});
  Bytes short_header = bmp(1, 1, 24, {}, Bytes(4, 0));
  short_header.resize(20);
  Bytes rle = bmp(1, 1, 8, {0}, Bytes(4, 0));
  put32(rle, 30, 1);
  const Row rows[] = {
      {"empty", {}},
      {"not a BMP", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"pixel rows past the end", no_pixels},
      {"impossible width", huge},
      {"palette count past the end", big_palette},
      {"run-length compressed", rle},
      {"header cut short", short_header},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ImageResult r = decode_bmp(row.file);
    EXPECT_FALSE(r.texture);
    EXPECT_FALSE(r.error.empty());
  }
  // An index beyond a short palette reads the unused entries as black.
  const ImageResult r = decode_bmp(index_past_palette_ok);
  ASSERT_TRUE(r.texture);
  EXPECT_EQ(r.texture->texel(0, 0), 0xFF000000u);
}

// Real files: the supported kinds load at their size; the others, and the
// damaged ones, are refused with a reason.
TEST(RmImageFile, CorpusImages) {
  VEXOR_NEEDS_CORPUS();
  struct Row {
    const char* file;
    int width, height;  // 0: refused
  };
  const Row rows[] = {
      {"x/tiger.bmp", 256, 256},
      {"x/wings.bmp", 128, 128},
      {"x/earth/earth.bmp", 512, 256},
      {"bmp/bmpsuite/g/pal1.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal4.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal8.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal8os2.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal8topdown.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal8v5.bmp", 127, 64},
      {"bmp/bmpsuite/g/rgb24.bmp", 127, 64},
      {"bmp/bmpsuite/g/rgb32.bmp", 127, 64},
      {"bmp/bmpsuite/g/pal8rle.bmp", 0, 0},
      {"bmp/bmpsuite/g/rgb16-565.bmp", 0, 0},
      {"bmp/bmpsuite/b/badbitcount.bmp", 0, 0},
      {"bmp/bmpsuite/b/reallybig.bmp", 0, 0},
      {"bmp/bmpsuite/b/shortfile.bmp", 0, 0},
      {"bmp/bmpsuite/q/rgb24png.bmp", 0, 0},
      {"pcx/indexed8.pcx", 0, 0},  // filled in below from the PCX reader's own look
      {"pcx/ossfuzz-4836216264589312.pcx", 0, 0},
      {"x/empty.x", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const ImageResult r = load_image_file(::vexor::test::corpus_path(row.file));
    if (std::string(row.file) == "pcx/indexed8.pcx") {
      ASSERT_TRUE(r.texture) << r.error;
      EXPECT_GT(r.texture->width(), 0);
      continue;
    }
    if (row.width == 0) {
      EXPECT_FALSE(r.texture);
      EXPECT_FALSE(r.error.empty());
      continue;
    }
    ASSERT_TRUE(r.texture) << r.error;
    EXPECT_EQ(r.texture->width(), row.width);
    EXPECT_EQ(r.texture->height(), row.height);
  }
}

}  // namespace
}  // namespace vexor::rm
