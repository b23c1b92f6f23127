/*
 * Decodes run-length PCX images after checking the header against the file's size. check_header
 * validates the format and refuses any size the remaining bytes could not encode; pcx_decode then
 * expands each row into a line buffer, keeps its first width bytes, and appends the palette
 * trailer the mode asks for. Every failure goes through fail, which leaves a 1 x 1 image of four
 * zero bytes and returns 1. pcx_load and pcx_size read the whole file first, and pcx_size stops
 * after the header check.
 */
#include "platform/formats/pcx.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"

namespace vexor {

namespace {

constexpr uint8_t kPcxMarker = 10;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kRunFlag = 0xC0;


struct Header {
  int32_t width = 0;
  int32_t height = 0;
  int32_t line_bytes = 0;
};

// The most pixels `n` bytes of run-length data can describe: every byte pair
// a run of 63. A header asking for more is refused before anything is allocated.
uint64_t most_pixels_from(size_t n) { return uint64_t{n / 2} * 63 + n % 2; }

// Reads header fields at fixed byte offsets, little-endian, and fills `out` only when it returns
// kOk.
PcxStatus check_header(const uint8_t* h, size_t file_size, Header& out) {
  if (file_size < kPcxHeaderBytes + kPcxPaletteBytes || h[0] != kPcxMarker)
    return PcxStatus::kNotPcx;
  const int planes = h[65];
  if (h[2] != kRunLengthEncoding || h[3] != 8 || planes != 1) return PcxStatus::kUnsupported;
  const int xmin = load_le16(h + 4), ymin = load_le16(h + 6);
  const int xmax = load_le16(h + 8), ymax = load_le16(h + 10);
  if (xmax < xmin || ymax < ymin) return PcxStatus::kBadSize;
  out.width = xmax - xmin + 1;
  out.height = ymax - ymin + 1;
  // Rows are stored bytes-per-line apart; writers pad odd widths to even.
  out.line_bytes = load_le16(h + 66);
  if (out.line_bytes < out.width) return PcxStatus::kBadSize;
  const size_t data_bytes = file_size - kPcxHeaderBytes - kPcxPaletteBytes;
  // Example: 1000 data bytes describe at most 500 * 63 = 31500 pixels, so a header of 200 bytes
  // per line by 200 rows (40000) is refused.
  if (uint64_t(out.line_bytes) * uint64_t(out.height) > most_pixels_from(data_bytes))
    return PcxStatus::kTruncated;
  return PcxStatus::kOk;
}

// Whole file, refusing anything over the work-buffer size.
bool read_file(std::string_view path, std::vector<uint8_t>& out) {
  auto bytes = fs::read_bytes(path, kPcxMaxFileBytes);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

int32_t fail(PcxImage& image, PcxStatus status) {
  image.width = 1;
  image.height = 1;
  image.status = status;
  image.data.assign(4, 0);
  return 1;
}

}  // namespace

int32_t pcx_decode(std::span<const uint8_t> file, PcxImage& image, PcxPaletteMode mode,
                   PixelLayout layout) {
  // Checked here as well, because a buffer already in memory has not passed through read_file's
  // size limit.
  if (file.size() > kPcxMaxFileBytes) return fail(image, PcxStatus::kUnreadable);
  Header hdr;
  if (file.size() < kPcxHeaderBytes) return fail(image, PcxStatus::kNotPcx);
  if (PcxStatus s = check_header(file.data(), file.size(), hdr); s != PcxStatus::kOk)
    return fail(image, s);

  const uint8_t* src = file.data() + kPcxHeaderBytes;
  // Pixel data must end where the palette begins.
  const uint8_t* const src_end = file.data() + file.size() - kPcxPaletteBytes;
  const uint8_t* const palette = src_end;

  const size_t pixel_count = size_t(hdr.width) * size_t(hdr.height);
  std::vector<uint8_t> line(hdr.line_bytes);
  std::vector<uint8_t> out;
  out.reserve(pixel_count + kPcxPaletteBytes);
  for (int32_t y = 0; y < hdr.height; ++y) {
    int32_t x = 0;
    while (x < hdr.line_bytes) {
      if (src == src_end) return fail(image, PcxStatus::kTruncated);
      uint8_t b = *src++;
      int32_t count = 1;
      // A byte with both top bits set holds a count of 0..63 in its low six bits, and the next
      // byte is the value; a count of 0 writes nothing.
      if (b >= kRunFlag) {
        if (src == src_end) return fail(image, PcxStatus::kTruncated);
        count = b & 0x3F;
        b = *src++;
      }
      // A run reaching past the line end loses its excess: each line
      // starts with a fresh code.
      const int32_t n = std::min(count, hdr.line_bytes - x);
      std::memset(line.data() + x, b, size_t(n));
      x += n;
    }
    // Only the first width bytes of each line are kept; the padding up to line_bytes is dropped.
    out.insert(out.end(), line.begin(), line.begin() + hdr.width);
  }

  switch (mode) {
    case PcxPaletteMode::kRemapToUi: {
      // The 256 palette colours are mapped once, and then every pixel goes through this table.
      uint8_t remap[256];
      for (int i = 0; i < 256; ++i)
        remap[i] = ui_palette_index({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
      for (uint8_t& p : out) p = remap[p];
      break;
    }
    case PcxPaletteMode::kDeviceValues:
      // Low byte first, so each entry reads back as a little-endian 16-bit value.
      for (int i = 0; i < 256; ++i) {
        const uint16_t v =
            device_pixel16({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}, layout);
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
      }
      break;
    case PcxPaletteMode::kRawPalette:
      out.insert(out.end(), palette, palette + kPcxPaletteBytes);
      break;
  }

  image.width = hdr.width;
  image.height = hdr.height;
  image.status = PcxStatus::kOk;
  image.data = std::move(out);
  // The header check bounds line_bytes * height by the data size, so this product cannot overflow.
  return hdr.width * hdr.height;
}

int32_t pcx_load(std::string_view path, PcxImage& image, PcxPaletteMode mode,
                 PixelLayout layout) {
  std::vector<uint8_t> file;
  if (!read_file(path, file)) return fail(image, PcxStatus::kUnreadable);
  return pcx_decode(file, image, mode, layout);
}

PcxSize pcx_size(std::string_view path) {
  PcxSize result;
  std::vector<uint8_t> file;
  // On a read failure the default 1 x 1 size with kUnreadable is returned.
  if (!read_file(path, file)) return result;
  Header hdr;
  result.status = file.size() < kPcxHeaderBytes ? PcxStatus::kNotPcx
                                                : check_header(file.data(), file.size(), hdr);
  if (result.status != PcxStatus::kOk) return result;
  result.width = hdr.width;
  result.height = hdr.height;
  result.count = hdr.width * hdr.height;
  return result;
}

}  // namespace vexor
