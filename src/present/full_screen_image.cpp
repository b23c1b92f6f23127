/*
 * Puts whole-screen images on the display. A palette BMP whose colour table has no room before the
 * pixels is rebuilt with a generated 3-3-2 table; any other file goes unchanged to the general
 * decoder. stretch_halftone box-filters the image onto a surface. Each shown screen is drawn into
 * the back buffer and flipped; images and blanks are drawn twice so both buffers end up holding
 * them.
 */
#include "present/full_screen_image.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/presentation.h"
#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/formats/palette.h"
#include "platform/rm/image_file.h"

namespace vexor {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kBitCountAt = kFileHeaderBytes + 14;
constexpr size_t kColoursUsedAt = kFileHeaderBytes + 32;
constexpr size_t kPixelOffsetAt = 10;

// Entry i of the 3-3-2 palette as a BMP colour-table entry (blue, green, red, 0).
void put_332_entry(std::vector<uint8_t>& out, int i) {
  // Index 0xFF gives r = 7, g = 7, b = 3, which is white; index 0x20 gives r = 1, whose red byte
  // is 36.
  const int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
  out.push_back(static_cast<uint8_t>(b * 255 / 3));
  out.push_back(static_cast<uint8_t>(g * 255 / 7));
  out.push_back(static_cast<uint8_t>(r * 255 / 7));
  out.push_back(0);
}

}  // namespace

rm::TexturePtr decode_full_screen_bmp(std::span<const uint8_t> f) {
  // Files that are too short, or lack the "BM" mark, go straight to the general decoder.
  if (f.size() < kFileHeaderBytes + kInfoHeaderBytes || f[0] != 'B' || f[1] != 'M')
    return rm::decode_bmp(f).texture;
  const uint32_t header = load_le32(&f[kFileHeaderBytes]);
  const uint32_t bits = load_le16(&f[kBitCountAt]);
  const uint64_t pixels_at = load_le32(&f[kPixelOffsetAt]);
  const uint64_t table_at = kFileHeaderBytes + uint64_t{header};
  // Fewer than 4 bytes between the table start and the pixels means not one table entry fits. More
  // than 8 bits per pixel means the image has no palette.
  if (header < kInfoHeaderBytes || bits > 8 || pixels_at < table_at || pixels_at > f.size() ||
      pixels_at - table_at >= 4)
    return rm::decode_bmp(f).texture;
  // No room for a colour table before the pixels: give it the 3-3-2 one.
  std::vector<uint8_t> patched(f.begin(), f.begin() + static_cast<ptrdiff_t>(table_at));
  // 8 bits gives 256 entries; 4 bits gives 16, the first 16 of the 3-3-2 table.
  const int entries = 1 << bits;
  for (int i = 0; i < entries; ++i) put_332_entry(patched, i);
  store_le32(&patched[kPixelOffsetAt], static_cast<uint32_t>(patched.size()));
  // With the pixel offset pointing past the new table, a colours-used count of 0 declares the full
  // 2^bits table.
  store_le32(&patched[kColoursUsedAt], 0);
  // The pixels are taken from their old offset, so any bytes between the table start and the
  // pixels are dropped.
  patched.insert(patched.end(), f.begin() + static_cast<ptrdiff_t>(pixels_at), f.end());
  return rm::decode_bmp(patched).texture;
}

void stretch_halftone(const rm::Texture& image, display::Surface& target) {
  const int64_t sw = image.width(), sh = image.height();
  const int64_t tw = target.width(), th = target.height();
  // First source index whose centre (i + 1/2) lies at or past t * s / n.
  auto first_centre = [](int64_t t, int64_t s, int64_t n) {
    const int64_t a = 2 * t * s - n, b = 2 * n;
    // Both branches round up. For 640 source columns on 800 target columns, x = 1 gives ceil(480 /
    // 1600) = 1 and x = 2 gives ceil(1760 / 1600) = 2, so target column 1 averages source column 1
    // alone.
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
  };
  for (int64_t y = 0; y < th; ++y) {
    const int64_t r0 = first_centre(y, sh, th), r1 = std::min(sh, first_centre(y + 1, sh, th));
    for (int64_t x = 0; x < tw; ++x) {
      const int64_t c0 = first_centre(x, sw, tw), c1 = std::min(sw, first_centre(x + 1, sw, tw));
      uint32_t sum[3] = {0, 0, 0}, n = 0;
      for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c) {
          const uint32_t p = image.texel(static_cast<int32_t>(c), static_cast<int32_t>(r));
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
          ++n;
        }
      uint32_t colour;
      // When upscaling, a target pixel can contain no source centre, so the source pixel under the
      // target pixel's centre is used.
      if (n == 0) {
        colour = image.texel(static_cast<int32_t>(std::min(sw - 1, (2 * x + 1) * sw / (2 * tw))),
                             static_cast<int32_t>(std::min(sh - 1, (2 * y + 1) * sh / (2 * th))));
      } else {
        // Adding n / 2 rounds each channel's mean to the nearest value, and the top byte is left
        // 0.
        colour = (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
      }
      target.write(static_cast<int>(x), static_cast<int>(y), colour);
    }
  }
}

bool show_full_screen_image(std::string_view path) {
  EngineState& e = engine();
  if (!e.display) return false;
  const std::string real = fs::resolve(path);
  // A missing file is not a failure: the screen is blanked and true is returned.
  if (!fs::exists(real)) {
    clear_display();
    return true;
  }
  const auto bytes = fs::read_bytes(real);
  if (!bytes || bytes->size() > rm::kImageMaxFileBytes) return false;
  const rm::TexturePtr image = decode_full_screen_bmp(*bytes);
  if (!image) return false;
  stretch_halftone(*image, e.display->back());
  display_flip();
  stretch_halftone(*image, e.display->back());
  return true;
}

void clear_display() {
  EngineState& e = engine();
  if (!e.display) return;
  e.display->back().fill(0);
  display_flip();
  e.display->back().fill(0);
}

void flash_display(int32_t colour) {
  EngineState& e = engine();
  if (!e.display) return;
  // Only the low byte selects the entry: 0x1FF gives index 0xFF.
  const Rgb c = ui_palette()[static_cast<uint8_t>(colour)];
  e.display->back().fill((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
  display_flip();
}

}  // namespace vexor
