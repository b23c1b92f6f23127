#include "platform/formats/pcx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/corpus.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

std::string corpus(const std::string& name) { return ::vexor::test::corpus_path("pcx/" + name); }

struct Fixture {
  int width = 4;
  int height = 2;
  int line_bytes = 4;
  std::vector<uint8_t> pixels;  // width * height
};

// A second, independent writer: runs of equal bytes, and literals below
// 0xC0, as ordinary paint programs write them.
Bytes encode(const Fixture& f) {
  Bytes out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  auto put16 = [&](size_t at, int v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  put16(4, 3);  // non-zero origin: the size comes from the differences
  put16(6, 7);
  put16(8, 3 + f.width - 1);
  put16(10, 7 + f.height - 1);
  out[65] = 1;
  put16(66, f.line_bytes);
  for (int y = 0; y < f.height; ++y) {
    Bytes line(f.line_bytes, 0);
    for (int x = 0; x < f.width; ++x) line[x] = f.pixels[y * f.width + x];
    for (size_t x = 0; x < line.size();) {
      size_t n = 1;
      while (x + n < line.size() && n < 63 && line[x + n] == line[x]) ++n;
      if (n == 1 && line[x] < 0xC0) {
        out.push_back(line[x]);
      } else {
        out.push_back(uint8_t(0xC0 | n));
        out.push_back(line[x]);
      }
      x += n;
    }
  }
  out.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    out.push_back(uint8_t(i));
    out.push_back(uint8_t(255 - i));
    out.push_back(uint8_t(i * 7));
  }
  return out;
}

Bytes palette_of(const Bytes& file) { return Bytes(file.end() - 768, file.end()); }

void expect_failed(int32_t count, const PcxImage& image, PcxStatus status) {
  EXPECT_EQ(count, 1);
  EXPECT_EQ(image.status, status);
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.data, Bytes(4, 0));
}

TEST(Pcx, CorpusFilesDecodeOrAreRefused) {
  VEXOR_NEEDS_CORPUS();
  struct Row {
    const char* file;
    PcxStatus status;
    int width, height;
  } rows[] = {
      {"indexed8.pcx", PcxStatus::kOk, 32, 32},
      {"Format_Indexed8.pcx", PcxStatus::kOk, 96, 96},
      {"Format_Grayscale8.pcx", PcxStatus::kOk, 96, 96},
      {"ccbug_463951.pcx", PcxStatus::kOk, 581, 400},  // lines padded to 584
      {"odd_stride.pcx", PcxStatus::kOk, 371, 150},    // odd line length
      {"01r_00.pcx", PcxStatus::kNotPcx, 1, 1},        // no palette; lines shorter than the width
      {"16color.pcx", PcxStatus::kUnsupported, 1, 1},  // 1 bit, 4 planes
      {"CGA_FSD.pcx", PcxStatus::kUnsupported, 1, 1},  // 2 bits
      {"ICONDOC.pcx", PcxStatus::kUnsupported, 1, 1},  // 1 bit, 3 planes
      {"mono.pcx", PcxStatus::kUnsupported, 1, 1},
      {"pil184.pcx", PcxStatus::kUnsupported, 1, 1},
      {"indexed4.pcx", PcxStatus::kNotPcx, 1, 1},      // too short for a 256-colour palette
      {"rgb.pcx", PcxStatus::kUnsupported, 1, 1},      // 24-bit, 3 planes
      {"dice_rgba.pcx", PcxStatus::kUnsupported, 1, 1},
      {"p_4_planes.pcx", PcxStatus::kNotPcx, 1, 1},
      {"PCX.pcx", PcxStatus::kNotPcx, 1, 1},
      {"ossfuzz-4836216264589312.pcx", PcxStatus::kNotPcx, 1, 1},
      {"no_such_file.pcx", PcxStatus::kUnreadable, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    for (PcxPaletteMode mode :
         {PcxPaletteMode::kRemapToUi, PcxPaletteMode::kDeviceValues, PcxPaletteMode::kRawPalette}) {
      PcxImage image;
      const int32_t count = pcx_load(corpus(r.file), image, mode);
      if (r.status != PcxStatus::kOk) {
        expect_failed(count, image, r.status);
        continue;
      }
      EXPECT_EQ(image.status, PcxStatus::kOk);
      EXPECT_EQ(count, r.width * r.height);
      EXPECT_EQ(image.width, r.width);
      EXPECT_EQ(image.height, r.height);
      const size_t trailer = mode == PcxPaletteMode::kRemapToUi      ? 0
                             : mode == PcxPaletteMode::kDeviceValues ? 512
                                                                     : 768;
      EXPECT_EQ(image.data.size(), size_t(count) + trailer);
    }
    const PcxSize size = pcx_size(corpus(r.file));
    EXPECT_EQ(size.status, r.status);
    EXPECT_EQ(size.width, r.width);
    EXPECT_EQ(size.height, r.height);
    EXPECT_EQ(size.count, r.width * r.height);
  }
}

TEST(Pcx, FixturesRoundTripThroughAnIndependentWriter) {
  struct Row {
    int width, height, line_bytes;
  } rows[] = {{4, 2, 4}, {5, 3, 6}, {1, 1, 2}, {7, 4, 10}, {130, 3, 130}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.width);
    Fixture f{r.width, r.height, r.line_bytes, {}};
    for (int i = 0; i < r.width * r.height; ++i)
      f.pixels.push_back(uint8_t(i % 5 == 0 ? 0xC7 : (i / 3) * 11));  // runs, and bytes >= 0xC0
    const Bytes file = encode(f);
    PcxImage image;
    ASSERT_EQ(pcx_decode(file, image, PcxPaletteMode::kRawPalette), r.width * r.height);
    EXPECT_EQ(Bytes(image.data.begin(), image.data.end() - 768), f.pixels);
    EXPECT_EQ(Bytes(image.data.end() - 768, image.data.end()), palette_of(file));
  }
}

TEST(Pcx, PaletteModes) {
  Fixture f{2, 1, 2, {3, 200}};
  const Bytes file = encode(f);
  const Bytes pal = palette_of(file);
  auto colour = [&](int i) { return Rgb{pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]}; };

  PcxImage image;
  ASSERT_EQ(pcx_decode(file, image, PcxPaletteMode::kRemapToUi), 2);
  EXPECT_EQ(image.data, (Bytes{ui_palette_index(colour(3)), ui_palette_index(colour(200))}));

  const PixelLayout k555{10, 5, 0};
  ASSERT_EQ(pcx_decode(file, image, PcxPaletteMode::kDeviceValues, k555), 2);
  ASSERT_EQ(image.data.size(), 2u + 512u);
  EXPECT_EQ(image.data[0], 3);
  EXPECT_EQ(image.data[1], 200);
  for (int i : {0, 1, 200, 255}) {
    const uint16_t v = device_pixel16(colour(i), k555);
    EXPECT_EQ(image.data[2 + 2 * i], v & 0xFF) << i;
    EXPECT_EQ(image.data[3 + 2 * i], v >> 8) << i;
  }
}

// A run longer than the rest of its line loses the excess; the next line
// starts with a fresh code.
TEST(Pcx, RunPastTheLineEndIsCutThere) {
  Fixture f{4, 2, 4, {0, 0, 0, 0, 1, 2, 3, 4}};
  Bytes file = encode(f);
  // Line 1 as one run of 9 bytes of value 6, instead of 4.
  const Bytes line1 = {0xC9, 6};
  file[128] = line1[0];
  file[129] = line1[1];
  PcxImage image;
  ASSERT_EQ(pcx_decode(file, image, PcxPaletteMode::kRawPalette), 8);
  EXPECT_EQ(Bytes(image.data.begin(), image.data.begin() + 8), (Bytes{6, 6, 6, 6, 1, 2, 3, 4}));
}

TEST(Pcx, BrokenFixturesAreRefused) {
  const Fixture good{4, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Row {
    const char* what;
    void (*damage)(Bytes&);
    PcxStatus status;
  } rows[] = {
      {"wrong marker", [](Bytes& b) { b[0] = 11; }, PcxStatus::kNotPcx},
      {"shorter than header and palette", [](Bytes& b) { b.resize(128 + 767); },
       PcxStatus::kNotPcx},
      {"uncompressed encoding", [](Bytes& b) { b[2] = 0; }, PcxStatus::kUnsupported},
      {"4 bits per pixel", [](Bytes& b) { b[3] = 4; }, PcxStatus::kUnsupported},
      {"3 planes", [](Bytes& b) { b[65] = 3; }, PcxStatus::kUnsupported},
      {"xmax below xmin", [](Bytes& b) { b[8] = 2; b[9] = 0; }, PcxStatus::kBadSize},
      {"ymax below ymin", [](Bytes& b) { b[10] = 6; b[11] = 0; }, PcxStatus::kBadSize},
      {"line shorter than width", [](Bytes& b) { b[66] = 3; }, PcxStatus::kBadSize},
      // 65535 x 65535 from a few bytes: refused before any allocation.
      {"huge size",
       [](Bytes& b) {
         b[4] = b[5] = b[6] = b[7] = 0;
         b[8] = b[10] = 0xFE;
         b[9] = b[11] = b[66] = b[67] = 0xFF;
       },
       PcxStatus::kTruncated},
      // The last two literals missing. (With only one missing, the palette
      // marker byte would stand in for it.)
      {"data short of the last row", [](Bytes& b) { b.erase(b.end() - 771, b.end() - 769); },
       PcxStatus::kTruncated},
      // The last code is a run flag whose value byte would be the palette's
      // first (the palette marker removed, as some writers leave it out).
      {"run cut after its count",
       [](Bytes& b) {
         b[b.size() - 770] = 0xC1;
         b.erase(b.end() - 769);
       },
       PcxStatus::kTruncated},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Bytes file = encode(good);
    r.damage(file);
    PcxImage image;
    expect_failed(pcx_decode(file, image, PcxPaletteMode::kRemapToUi), image, r.status);
  }
}

TEST(Pcx, EveryTruncationOfARealFileIsRefusedCleanly) {
  VEXOR_NEEDS_CORPUS();
  std::ifstream in(corpus("indexed8.pcx"), std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(file.size(), 900u);
  // Cutting the file moves the palette into the pixel data, so the data run
  // out. (Cutting only the last byte leaves the data whole, and the palette
  // marker byte is then read as the first palette byte.)
  for (size_t n = 0; n + 1 < file.size(); ++n) {
    PcxImage image;
    const Bytes cut(file.begin(), file.begin() + n);
    EXPECT_EQ(pcx_decode(cut, image, PcxPaletteMode::kRemapToUi), 1) << n;
  }
}

TEST(Pcx, FilesOverTheWorkBufferAreRefused) {
  const Fixture f{4, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
  Bytes file = encode(f);
  const auto path = std::filesystem::path(::testing::TempDir()) / "vexor_big.pcx";
  // Valid image data, padded to one byte over the limit before the palette.
  file.insert(file.end() - 769, kPcxMaxFileBytes + 1 - file.size(), 0);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  PcxImage image;
  expect_failed(pcx_load(path.string(), image, PcxPaletteMode::kRemapToUi), image,
                PcxStatus::kUnreadable);
  EXPECT_EQ(pcx_size(path.string()).count, 1);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vexor
