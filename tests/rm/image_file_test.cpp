/*
 * Feeds hand-built and generated image bytes to decode_bmp, decode_png and decode_jpeg, checking
 * the decoded texels, which come out as 0xAARRGGBB with the top row first. Damaged or oversize
 * input must yield no texture and a non-empty error. Helpers build a BMP byte by byte and patch
 * the size fields of files made by test::png_file and test::jpeg_file, so each broken case differs
 * from a good file in one way. load_image_file is checked to pick its reader by content, and a
 * corpus of real files, when present, checks sizes and refusals.
 */
#include "platform/rm/image_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "support/corpus.h"
#include "support/image_maker.h"
#include "support/temp_folder.h"

namespace vexor::rm {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian into four bytes that must already exist at at; the vector is never grown.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP with a 40-byte header; `palette` entries are 0x00RRGGBB.
Bytes bmp(int width, int height, int bits, const std::vector<uint32_t>& palette, const Bytes& rows) {
  // 54 is the 14-byte file header plus the 40-byte info header; the palette follows at four bytes
  // per entry, then the pixel rows.
  const size_t offset = 54 + palette.size() * 4;
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Fields written: total size at 2, pixel offset at 10, header size at 14, width and height at 18
  // and 22, one plane at 26, bit count at 28, palette count at 46; everything else, compression at
  // 30 included, stays zero.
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
  // Pixels are stored as BGR bytes, so 00 00 FF is red; the texture lists the top row first, so
  // blue and white come before red and green, each with alpha 255.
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
  // 4 x 4 at 24 bits needs four 12-byte rows, 48 bytes, but only 10 follow.
  Bytes no_pixels = bmp(4, 4, 24, {}, Bytes(10, 0));
  Bytes huge = bmp(1, 1, 24, {}, Bytes(4, 0));
  put32(huge, 18, 0x7FFFFFFF);
  // One real palette entry, with the count field then raised to 100000 so the entries would run
  // far past the file.
  Bytes big_palette = bmp(1, 1, 8, {0}, Bytes(4, 0));
  put32(big_palette, 46, 100000);
  Bytes index_past_palette_ok = bmp(1, 1, 8, {0x112233}, {200, 0, 0, 0});
  Bytes short_header = bmp(1, 1, 24, {}, Bytes(4, 0));
  short_header.resize(20);
  Bytes rle = bmp(1, 1, 8, {0}, Bytes(4, 0));
  // A compression value of 1 at offset 30 marks the pixels as run-length encoded.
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

// A 4 x 2 image with four distinct colours and four alphas.
const std::vector<uint32_t> kSmall = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xC0FFFFFF,
                                      0xFF102030, 0x40A0B0C0, 0xFF000000, 0x10FF8000};

// Expected texel for RGB files: alpha is lost, so it reads as 255.
uint32_t opaque(uint32_t t) { return t | 0xFF000000u; }
uint32_t grey_of(uint32_t t) {
  // Expected texel for grey files: the green byte copied into all three channels, with full alpha.
  const uint32_t g = (t >> 8) & 255;
  return 0xFF000000u | g << 16 | g << 8 | g;
}

TEST(RmImageFile, DecodesPngsOfEveryColourType) {
  struct Row {
    test::PngKind kind;
    uint32_t (*expected)(uint32_t);
  };
  const Row rows[] = {
      {test::PngKind::kRgba, [](uint32_t t) { return t; }},
      {test::PngKind::kRgb, opaque},
      {test::PngKind::kGrey, grey_of},
      {test::PngKind::kPalette, [](uint32_t t) { return t; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.kind));
    const Bytes file = test::png_file(4, 2, kSmall, row.kind);
    ASSERT_FALSE(file.empty());
    const ImageResult r = decode_png(file);
    ASSERT_TRUE(r.texture) << r.error;
    ASSERT_EQ(r.texture->width(), 4);
    ASSERT_EQ(r.texture->height(), 2);
    std::vector<uint32_t> expected;
    for (uint32_t t : kSmall) expected.push_back(row.expected(t));
    EXPECT_EQ(r.texture->pixels(), expected);
  }
}

// Flat halves survive the compression to within a few steps per channel.
TEST(RmImageFile, DecodesBaselineAndProgressiveJpegs) {
  std::vector<uint32_t> texels(32 * 16);
  // Left 16 columns one colour, right 16 another; the sample points (2,3) and (29,12) sit well
  // inside each half, away from the boundary between them.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 32) < 16 ? 0xFFC03020 : 0xFF2080E0;
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const ImageResult r = decode_jpeg(test::jpeg_file(32, 16, texels, 95, progressive));
    ASSERT_TRUE(r.texture) << r.error;
    ASSERT_EQ(r.texture->width(), 32);
    ASSERT_EQ(r.texture->height(), 16);
    for (const auto& [x, y] : {std::pair{2, 3}, std::pair{29, 12}}) {
      const uint32_t got = r.texture->texel(x, y), want = texels[size_t(y * 32 + x)];
      EXPECT_EQ(got >> 24, 255u);
      // Blue, green and red may each differ by up to 6 after lossy compression; alpha must stay
      // 255.
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), 6) << x;
    }
  }
}

// The width and height fields of a PNG's header chunk set to `edge`, with
// the chunk's check value made again so that only the size is wrong.
Bytes png_with_edge(Bytes file, uint32_t edge) {
  // Width and height sit at 16 and 20, big-endian, after the 8-byte signature and the chunk's
  // length and type; the check value covers the type and 13 data bytes from 12 and is stored at
  // 29.
  for (size_t at : {size_t{16}, size_t{20}})
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(edge >> (24 - 8 * i));
  const uint32_t crc = uint32_t(crc32(0, file.data() + 12, 17));
  for (int i = 0; i < 4; ++i) file[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
  return file;
}

// The frame header's height and width set to `edge`.
Bytes jpeg_with_edge(Bytes file, uint16_t edge) {
  // Finds the first baseline frame marker FF C0; a two-byte length and a precision byte follow, so
  // height starts at i+5 and width at i+7. The bound keeps i+8 in range, and without such a marker
  // the file comes back unchanged.
  for (size_t i = 0; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      for (size_t at : {i + 5, i + 7}) file[at] = uint8_t(edge >> 8), file[at + 1] = uint8_t(edge);
      break;
    }
  return file;
}

TEST(RmImageFile, RefusesBrokenPngsAndJpegs) {
  std::vector<uint32_t> texels(64 * 64, 0xFF336699);
  for (size_t i = 0; i < texels.size(); i += 7) texels[i] = 0xFFFFFFFF;  // something to compress
  const Bytes png = test::png_file(64, 64, texels, test::PngKind::kRgb);
  const Bytes jpeg = test::jpeg_file(64, 64, texels, 80);
  // The untouched files must decode, so each refusal below comes from its one change.
  ASSERT_TRUE(decode_png(png).texture);
  ASSERT_TRUE(decode_jpeg(jpeg).texture);
  auto cut = [](Bytes b) { return b.resize(b.size() / 2), b; };
  // Flipping bit 0x20 of byte 1 breaks the PNG signature or the JPEG start marker.
  auto wrong_magic = [](Bytes b) { return b[1] ^= 0x20, b; };
  // The header chunk ends at byte 33, so byte 40 lies in the next chunk's type, which that chunk's
  // check value covers.
  auto bad_crc = [](Bytes b) { return b[40] ^= 0xFF, b; };
  struct Row {
    const char* what;
    ImageResult (*decode)(std::span<const uint8_t>);
    Bytes file;
  };
  const Row rows[] = {
      {"empty PNG", decode_png, {}},
      {"PNG cut in half", decode_png, cut(png)},
      {"PNG signature wrong", decode_png, wrong_magic(png)},
      {"PNG chunk damaged", decode_png, bad_crc(png)},
      {"PNG wider than any texture", decode_png, png_with_edge(png, kTextureMaxEdge + 1)},
      {"PNG of zero size", decode_png, png_with_edge(png, 0)},
      {"BMP given as PNG", decode_png, bmp(1, 1, 24, {}, Bytes(4, 0))},
      {"empty JPEG", decode_jpeg, {}},
      {"JPEG cut in half", decode_jpeg, cut(jpeg)},
      {"JPEG marker wrong", decode_jpeg, wrong_magic(jpeg)},
      {"JPEG wider than any texture", decode_jpeg, jpeg_with_edge(jpeg, kTextureMaxEdge + 1)},
      {"JPEG of zero size", decode_jpeg, jpeg_with_edge(jpeg, 0)},
      {"PNG given as JPEG", decode_jpeg, png},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ImageResult r = row.decode(row.file);
    EXPECT_FALSE(r.texture);
    EXPECT_FALSE(r.error.empty());
  }
}

// The file's first bytes choose the reader, whatever its name says.
TEST(RmImageFile, LoadsPngAndJpegFilesByTheirContent) {
  test::TempFolder dir;
  auto put = [&dir](const char* name, const Bytes& b) { dir.write(name, std::string(b.begin(), b.end())); };
  const std::vector<uint32_t> texels(8 * 4, 0xFF40C080);
  put("a.bmp", test::png_file(8, 4, texels, test::PngKind::kRgb));
  put("b.png", test::jpeg_file(8, 4, texels, 90));
  for (const char* name : {"a.bmp", "b.png"}) {
    SCOPED_TRACE(name);
    const ImageResult r = load_image_file(dir.file(name));
    ASSERT_TRUE(r.texture) << r.error;
    EXPECT_EQ(r.texture->width(), 8);
    EXPECT_EQ(r.texture->name, dir.file(name));
  }
  Bytes broken = test::png_file(8, 4, texels, test::PngKind::kRgb);
  // 40 bytes keep the signature and header chunk but cut off the image data; the error must still
  // name PNG.
  broken.resize(40);
  put("c.png", broken);
  const ImageResult r = load_image_file(dir.file("c.png"));
  EXPECT_FALSE(r.texture);
  EXPECT_NE(r.error.find("PNG"), std::string::npos) << r.error;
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
      {"x/test.png", 512, 512},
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
    // This file only has to load with some width, since its size is not listed.
    if (std::string(row.file) == "pcx/indexed8.pcx") {
      ASSERT_TRUE(r.texture) << r.error;
      EXPECT_GT(r.texture->width(), 0);
      continue;
    }
    // A zero width in the table means the file must be refused with a reason.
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
