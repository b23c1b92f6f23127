/*
 * Decodes texture images from bytes in memory. The BMP decoder lives here. load_image_file picks
 * BMP, PNG or JPEG by the file's first bytes, reads the whole file and hands it to that decoder.
 * Anything else goes to the PCX reader, whose palette it expands itself. Each path answers with an
 * ImageResult holding either a texture or a reason.
 */
#include "platform/rm/image_file.h"

#include <cstring>
#include <vector>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/formats/pcx.h"

namespace vexor::rm {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;


ImageResult fail(std::string why) { return {nullptr, "BMP: " + std::move(why)}; }

}  // namespace

ImageResult decode_bmp(std::span<const uint8_t> f) {
  if (f.size() < kFileHeaderBytes + kCoreHeaderBytes || f[0] != 'B' || f[1] != 'M')
    return fail("not a BMP file");
  // The file-size field is often wrong in real files; the real size is used.
  const uint32_t pixel_offset = load_le32(&f[10]);
  const uint32_t header_bytes = load_le32(&f[14]);
  // Only the 12-byte core header and info headers of 40 bytes or more are accepted; a longer
  // header is read through the fields it shares with the 40-byte one.
  if (header_bytes != kCoreHeaderBytes && header_bytes < kInfoHeaderBytes)
    return fail("unknown header size");
  if (kFileHeaderBytes + uint64_t(header_bytes) > f.size()) return fail("header past the end of the file");
  int64_t width, height;
  uint32_t bits, compression = kUncompressed, colours_used = 0;
  size_t palette_entry_bytes = 4;
  const uint8_t* h = &f[kFileHeaderBytes];
  // The core header has 16-bit sizes and 3-byte palette entries; the info header has signed 32-bit
  // sizes, a compression code and a used-colour count.
  if (header_bytes == kCoreHeaderBytes) {
    width = load_le16(h + 4);
    height = load_le16(h + 6);
    bits = load_le16(h + 10);
    palette_entry_bytes = 3;
  } else {
    width = int32_t(load_le32(h + 4));
    height = int32_t(load_le32(h + 8));
    bits = load_le16(h + 14);
    compression = load_le32(h + 16);
    colours_used = load_le32(h + 32);
  }
  // A negative height marks rows stored top first; otherwise the first stored row is the bottom
  // one.
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > kTextureMaxEdge || height > kTextureMaxEdge)
    return fail("bad image size");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return fail("unsupported bit depth " + std::to_string(bits));
  // Bit-field files are taken only at 32 bits, where the low 24 bits of each word are read as
  // blue, green, red.
  if (compression != kUncompressed && !(compression == kBitFields && bits == 32))
    return fail("compressed images are not supported");

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint64_t most = uint64_t{1} << bits;
    // A count of zero means the full 2^bits entries; entries past a smaller count stay opaque
    // black, so every index still lands in the table.
    const uint64_t count = colours_used == 0 ? most : colours_used;
    if (count > most) return fail("palette larger than the bit depth allows");
    const uint64_t at = kFileHeaderBytes + uint64_t(header_bytes);
    if (at + count * palette_entry_bytes > f.size()) return fail("palette past the end of the file");
    palette.assign(size_t(most), 0xFF000000u);
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* p = &f[size_t(at + i * palette_entry_bytes)];
      // Entries are stored blue, green, red and are packed here as opaque 0xAARRGGBB.
      palette[size_t(i)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits take 15 bytes, and (120 + 31) / 32
  // * 4 gives a stride of 16.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  // Done in 64 bits so it cannot wrap; past this check every row read below lies inside the file.
  if (uint64_t(pixel_offset) + stride * uint64_t(height) > f.size()) return fail("pixel data past the end of the file");

  std::vector<uint32_t> pixels(size_t(width * height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = &f[size_t(pixel_offset + stride * uint64_t(row))];
    const int64_t y = top_down ? row : height - 1 - row;
    uint32_t* dst = &pixels[size_t(y * width)];
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        // Packed pixels take the high bits first: at 1 bit, x = 10 reads byte 1 shifted by 5; at 4
        // bits, an even x takes the high nibble.
        case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette[src[x]]; break;
        case 24: {
          const uint8_t* p = src + x * 3;
          dst[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
          break;
        }
        default: dst[x] = 0xFF000000u | (load_le32(src + x * 4) & 0xFFFFFFu); break;
      }
    }
  }
  return {Texture::from_pixels(int32_t(width), int32_t(height), std::move(pixels)), {}};
}

ImageResult load_image_file(std::string_view path) {
  // The resolved path is used for reading and for messages; the texture is named after the path as
  // given.
  const std::string real = fs::resolve(path);
  uint8_t magic[8] = {};
  const size_t n = fs::read_prefix(real, magic, sizeof magic);
  if (n < 2) return {nullptr, "cannot read " + real};
  const std::span<const uint8_t> head(magic, n);
  using Decoder = ImageResult (*)(std::span<const uint8_t>);
  Decoder decode = nullptr;
  if (magic[0] == 'B' && magic[1] == 'M') decode = decode_bmp;
  else if (is_png(head)) decode = decode_png;
  else if (is_jpeg(head)) decode = decode_jpeg;
  ImageResult result;
  if (decode) {
    auto bytes = fs::read_bytes(real, kImageMaxFileBytes);
    if (!bytes) return {nullptr, "cannot read " + real};
    result = decode(*bytes);
  } else {
    PcxImage image;
    // Files matching no signature go to the PCX reader, and its status decides whether the file is
    // refused.
    pcx_load(real, image, PcxPaletteMode::kRawPalette);
    if (image.status != PcxStatus::kOk) return {nullptr, "not a readable BMP, PNG, JPEG or PCX image: " + real};
    const size_t count = size_t(image.width) * size_t(image.height);
    // Pixel indices come first, one byte each, followed by the palette block.
    if (image.data.size() < count + kPcxPaletteBytes) return {nullptr, "PCX: short data"};
    const uint8_t* pal = &image.data[count];
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* c = pal + size_t(image.data[i]) * 3;
      // Unlike BMP, these palette entries are stored red, green, blue.
      pixels[i] = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    result.texture = Texture::from_pixels(image.width, image.height, std::move(pixels));
    if (!result.texture) result.error = "PCX: image too large";
  }
  if (result.texture) result.texture->name = std::string(path);
  return result;
}

}  // namespace vexor::rm
