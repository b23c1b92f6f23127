// Image aspects: flat-shape textures (PCX, PNG or JPEG), sprites, frames,
// backgrounds and counters (PCX), decoded into the aspect heap.
#include <cstring>
#include <span>
#include <vector>

#include "platform/fs/fs.h"
#include "core/arena.h"
#include "platform/formats/pcx.h"
#include "platform/rm/image_file.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"

namespace vexor {
namespace {

// v & (v - 1) clears the lowest set bit, so it is zero only when one bit is set; v > 0 rules out 0
// and negatives. For example, 64 & 63 = 0 passes, while 96 & 95 = 64 fails.
bool power_of_two(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Gives the smallest n with 2^n >= v: exact for powers of two, rounded up otherwise (100 gives 7),
// and 0 for v <= 1.
int log2_of(int32_t v) {
  int n = 0;
  while ((int32_t{1} << n) < v) ++n;
  return n;
}

// Success is judged only by the status pcx_load leaves in `image`. Callers must not use
// `image.data` when this returns false.
bool load_image(std::string_view source, PcxImage& image, PcxPaletteMode mode) {
  pcx_load(aspect_read_path(source), image, mode);
  return image.status == PcxStatus::kOk;
}

// A flat shape's image as A8R8G8B8 texels, top row first: a PCX through its
// palette, or a PNG or JPEG with the alpha it has. Empty unless both sides
// are powers of two.
struct FlatImage {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> texels;
};

FlatImage flat_shape_image(std::string_view source) {
  const std::string read = aspect_read_path(source);
  uint8_t magic[8] = {};
  // Reads at most 8 bytes, and the span covers only the bytes actually read, so a short file gives
  // the PNG and JPEG tests a shorter head.
  const std::span<const uint8_t> head(magic, fs::read_prefix(read, magic, sizeof magic));
  FlatImage out;
  if (rm::is_png(head) || rm::is_jpeg(head)) {
    rm::TexturePtr t = rm::load_image_file(read).texture;
    if (!t) return {};
    out = {t->width(), t->height(), std::move(t->pixels())};
  } else {
    PcxImage image;
    if (!load_image(source, image, PcxPaletteMode::kRawPalette)) return {};
    out.width = image.width;
    out.height = image.height;
    // The index bytes fill the first width * height entries of image.data, and the palette follows
    // them. Each index picks three bytes from it, read as red, green and blue.
    const size_t count = static_cast<size_t>(image.width) * image.height;
    const uint8_t* palette = image.data.data() + count;
    out.texels.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* rgb = palette + 3 * image.data[i];
      // Every PCX texel is made opaque; for example, palette bytes 0x12, 0x34, 0x56 give
      // 0xFF123456.
      out.texels[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
  }
  // This check covers both branches. A failing image comes back as an empty FlatImage, which
  // load_flat_shape treats as unusable.
  if (!power_of_two(out.width) || !power_of_two(out.height)) return {};
  return out;
}

// Appends the runs of one sprite: for every row, each stretch of non-zero
// pixels becomes a span (screen byte offset, length, x, row) followed by its
// indices, padded to whole words.
std::vector<uint8_t> encode_spans(const PcxImage& image) {
  std::vector<uint8_t> out;
  auto put = [&out](int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  const uint8_t* pixels = image.data.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * image.width;
    int32_t x = 0;
    while (x < image.width) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      int32_t start = x;
      while (x < image.width && row[x] != 0) ++x;
      int32_t length = x - start;
      // The offset a span starts at on a screen kFrameScreenWidth bytes wide. It is computed in 64
      // bits before narrowing, so row y, column start gives y * kFrameScreenWidth + start.
      put(static_cast<int32_t>(int64_t{y} * kFrameScreenWidth + start));
      put(length);
      put(start);
      put(y);
      // The run's raw indices follow its four header words. Padding to a multiple of 4 keeps the
      // next header word-aligned: a run of 5 gets 3 zero bytes.
      out.insert(out.end(), row + start, row + x);
      while (out.size() % 4 != 0) out.push_back(0);
    }
  }
  // The list always ends with this marker, so an image with no non-zero pixel encodes as the
  // marker alone.
  put(kSpanListEnd);
  return out;
}

// The frame image's 640 x 480 screen, row-major, run-length coded: a byte
// below 192 is one pixel; 192 + n (n 1..63) repeats the following byte n times.
std::vector<uint8_t> encode_frame(const PcxImage& image) {
  std::vector<uint8_t> out;
  // Pixels outside the image read as colour 0. A smaller image is padded to the full screen, and a
  // larger one is cropped to it.
  auto pixel = [&image](int x, int y) -> uint8_t {
    if (x >= image.width || y >= image.height) return 0;
    return image.data[static_cast<size_t>(y) * image.width + x];
  };
  for (int y = 0; y < kFrameScreenHeight; ++y) {
    int x = 0;
    while (x < kFrameScreenWidth) {
      uint8_t c = pixel(x, y);
      int n = 1;
      while (x + n < kFrameScreenWidth && n < 63 && pixel(x + n, y) == c) ++n;
      // A lone pixel of 192 or more must be escaped as 193 followed by the value, or the decoder
      // would read it as a repeat code. A run of five pixels of colour 7 becomes 197, 7.
      if (n == 1 && c < 192) {
        out.push_back(c);
      } else {
        out.push_back(static_cast<uint8_t>(192 + n));
        out.push_back(c);
      }
      // Runs stop at 63 and at the row's end, so no run crosses a row boundary.
      x += n;
    }
  }
  return out;
}

// Widths of the glyphs of a counter image's first row; empty unless there
// are exactly 13 glyphs, each followed by a separator pixel of colour 255.
std::vector<int32_t> counter_glyph_widths(const PcxImage& image) {
  const uint8_t* row = image.data.data();
  std::vector<int32_t> widths;
  int32_t x = 0;
  while (x < image.width) {
    int32_t start = x;
    while (x < image.width && row[x] != 255) ++x;
    if (x == start || x == image.width) return {};  // separator first, or a glyph without one
    widths.push_back(x - start);
    // Skips the separator. A row of 3 glyph pixels, 255, 4 glyph pixels, 255 gives widths {3, 4};
    // that count of 2 then fails the check below.
    ++x;
  }
  if (widths.size() != kCounterGlyphs) return {};
  return widths;
}

}  // namespace

// Tries the requested image, then the error image. If both fail, it still allocates one texel,
// leaves it as the heap gave it, sets a 1 x 1 size and reports kFallback.
AspectResult load_flat_shape(std::string_view path, ObjectRecord& o, int32_t start_flags) {
  o.kind_tag = kind::kFlatShape;
  FlatImage image = flat_shape_image(path);
  if (image.texels.empty()) image = flat_shape_image(working_path(kErrorImage));
  const bool usable = !image.texels.empty();
  int32_t width = usable ? image.width : 1;
  int32_t height = usable ? image.height : 1;
  size_t count = static_cast<size_t>(width) * height;
  int32_t at = aspect_heap_alloc(count * 4);
  if (at == 0) return AspectResult::kHeapFull;
  if (usable) {
    // With bit 4 of start_flags set, any texel whose RGB is zero becomes 0 entirely, alpha
    // included.
    bool black_transparent = (start_flags & 4) != 0;
    auto* texels = arena_pointer<uint32_t>(at);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t t = image.texels[i];
      texels[i] = (black_transparent && (t & 0xFFFFFFu) == 0) ? 0u : t;
    }
  }
  o.data = at;
  // A 256 x 64 image stores 256, 64, 4 and log2 8 in ints 2 to 5.
  o.ints()[2] = width;
  o.ints()[3] = height;
  o.ints()[4] = 4;
  o.ints()[5] = log2_of(width);
  return usable ? AspectResult::kOk : AspectResult::kFallback;
}

AspectResult load_sprite(std::string_view path, ObjectRecord& o) {
  o.kind_tag = kind::kSprite;
  PcxImage image;
  // A sprite that fails to load reports kFallback and leaves o.data untouched.
  if (!load_image(path, image, PcxPaletteMode::kDeviceValues)) return AspectResult::kFallback;
  size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> spans = encode_spans(image);
  // The heap block holds the span list followed by the colour table. The table is copied from the
  // bytes after the width * height indices.
  int32_t at = aspect_heap_alloc(spans.size() + kColourTableBytes);
  if (at == 0) return AspectResult::kHeapFull;
  uint8_t* p = arena_pointer<uint8_t>(at);
  std::memcpy(p, spans.data(), spans.size());
  std::memcpy(p + spans.size(), image.data.data() + count, kColourTableBytes);
  o.data = at;
  o.ints()[2] = static_cast<int32_t>(spans.size());
  o.ints()[3] = image.width;
  o.ints()[4] = image.height;
  // ints[2] is the span list's size, which is also the table's offset. ints[5] is the table's
  // absolute heap address.
  o.ints()[5] = at + static_cast<int32_t>(spans.size());
  return AspectResult::kOk;
}

AspectResult load_frame(std::string_view path, ObjectRecord& o) {
  o.kind_tag = kind::kFrame;
  PcxImage image;
  if (!load_image(path, image, PcxPaletteMode::kDeviceValues)) return AspectResult::kFallback;
  size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> coded = encode_frame(image);
  // Rounds the coded screen up to a multiple of 4 so the colour table is word-aligned: 1001 bytes
  // become 1004. The gap bytes are not written.
  size_t table = (coded.size() + 3) & ~size_t{3};
  int32_t at = aspect_heap_alloc(table + kColourTableBytes);
  if (at == 0) return AspectResult::kHeapFull;
  uint8_t* p = arena_pointer<uint8_t>(at);
  std::memcpy(p, coded.data(), coded.size());
  std::memcpy(p + table, image.data.data() + count, kColourTableBytes);
  o.data = at;
  o.ints()[2] = at + static_cast<int32_t>(table);
  return AspectResult::kOk;
}

AspectResult load_background(std::string_view path, ObjectRecord& o) {
  std::string source(path);
  // Attempt 0 uses the requested path and attempt 1 uses the default background. If both fail,
  // only kind_tag is set.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Only the `.g3d` and `.G3D` spellings mark a stored record. Any other name is read as a PCX.
    bool record_file = source.size() >= 4 && (source.compare(source.size() - 4, 4, ".g3d") == 0 ||
                                              source.compare(source.size() - 4, 4, ".G3D") == 0);
    if (record_file) {
      ObjectRecord stored{};
      if (fs::read_prefix(aspect_read_path(source), &stored, sizeof stored) == sizeof stored &&
          stored.kind_tag == kind::kBackground) {
        o = stored;
        return AspectResult::kOk;
      }
    } else {
      PcxImage image;
      if (load_image(source, image, PcxPaletteMode::kRawPalette)) {
        o.kind_tag = kind::kBackground;
        o.data = image.width;
        o.ints()[2] = image.height;
        // Keeps the top-left pixel's index byte.
        o.ints()[3] = image.data[0];
        return AspectResult::kOk;
      }
    }
    source = working_path(kDefaultBackground);
  }
  o.kind_tag = kind::kBackground;
  return AspectResult::kFallback;
}

AspectResult load_counter(std::string_view path, ObjectRecord& o) {
  o.kind_tag = kind::kCounter;
  PcxImage image;
  std::vector<int32_t> widths;
  if (load_image(path, image, PcxPaletteMode::kDeviceValues)) widths = counter_glyph_widths(image);
  // The default counter is loaded only when the requested one gave no usable widths.
  if (widths.empty() && load_image(working_path(kDefaultCounter), image, PcxPaletteMode::kDeviceValues)) {
    widths = counter_glyph_widths(image);
  }
  if (widths.empty()) return AspectResult::kFallback;
  size_t count = static_cast<size_t>(image.width) * image.height;
  // The pixels and colour table together are rounded up to a multiple of 4, so the int table after
  // them is word-aligned.
  size_t pixels = (count + kColourTableBytes + 3) & ~size_t{3};
  int32_t at = aspect_heap_alloc(pixels + kCounterTableInts * 4);
  if (at == 0) return AspectResult::kHeapFull;
  uint8_t* p = arena_pointer<uint8_t>(at);
  std::memcpy(p, image.data.data(), count + kColourTableBytes);
  int32_t table[kCounterTableInts] = {};
  table[0] = image.width;
  table[1] = image.height;
  int32_t start = at;
  // Row 0 starts at `at`, so each entry is the heap address of a glyph's first column. Widths 8
  // and 6 start at `at` and at + 9. Starts go in slots 2 to 14 and widths in slots 15 to 27.
  for (int g = 0; g < kCounterGlyphs; ++g) {
    table[2 + g] = start;
    table[15 + g] = widths[g];
    start += widths[g] + 1;  // the glyph and its separator
  }
  std::memcpy(p + pixels, table, sizeof table);
  // o.data points at the int table, not the pixels, which begin `pixels` bytes earlier.
  o.data = at + static_cast<int32_t>(pixels);
  return AspectResult::kOk;
}

}  // namespace vexor
