/*
 * Loads the textures named by X-model materials through the shared texture cache. It reads the bit
 * depth from the image file's own header, and that depth decides whether the same-named PCX beside
 * the file is written into the texture's alpha bytes. A texture is stored in the cache before its
 * alpha is applied.
 */
#include "present/x_model_textures.h"

#include <bit>
#include <cstdint>
#include <span>

#include "core/engine_state.h"
#include "platform/formats/pcx.h"
#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/rm/image_file.h"
#include "present/texture_cache.h"
#include "world/asset_loaders.h"

namespace vexor {

namespace {

constexpr size_t kBmpFileHeader = 14;
// With the 12-byte core header the bit count sits 10 bytes into the info header, after 16-bit
// width and height. With the longer headers it sits 14 bytes in.
constexpr uint32_t kBmpCoreHeader = 12;  // the old header, with 16-bit sizes
constexpr size_t kPngDepth = 24, kPngColourType = 25;  // in the header chunk, after the signature
constexpr uint8_t kPngPalette = 3, kPngGreyAlpha = 4, kPngColourAlpha = 6;

bool power_of_two(int32_t v) { return v > 0 && std::has_single_bit(static_cast<uint32_t>(v)); }

// Only palettised and 32-bit images take alpha; the others keep theirs.
bool takes_alpha(int bits) { return bits == 4 || bits == 8 || bits == 32; }

}  // namespace

int image_file_bits(std::string_view path) {
  uint8_t h[kPcxHeaderBytes] = {};
  const size_t n = fs::read_prefix(path, h, sizeof h);
  // The 30-byte minimum covers the bit count of the longer header, which ends at byte 14 + 14 + 2.
  if (n >= 30 && h[0] == 'B' && h[1] == 'M') {
    const uint32_t header = load_le32(h + kBmpFileHeader);
    return load_le16(h + kBmpFileHeader + (header == kBmpCoreHeader ? 10 : 14));
  }
  // In a PCX header byte 3 is the bits per plane and byte 65 the plane count, so three 8-bit
  // planes give 24.
  if (n >= 66 && h[0] == 0x0A) return h[3] * h[65];
  const std::span<const uint8_t> head(h, n);
  // The length test makes sure the colour type byte was read. A palettised PNG reports its bit
  // depth, so an 8-bit palette counts as 8 and takes alpha.
  if (n > kPngColourType && rm::is_png(head)) {
    const uint8_t type = h[kPngColourType];
    if (type == kPngPalette) return h[kPngDepth];
    return type == kPngGreyAlpha || type == kPngColourAlpha ? 32 : 24;
  }
  if (rm::is_jpeg(head)) return 24;
  return 0;
}

std::string alpha_image_path(std::string_view texture_path) {
  const size_t slash = texture_path.rfind('/');
  const size_t dot = texture_path.rfind('.');
  // A dot counts only after the last slash. So "maps.v2/wood" becomes "maps.v2/wood.pcx" and
  // "wood.bmp" becomes "wood.pcx", while a ".pcx" texture names itself.
  const bool has_extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(texture_path.substr(0, has_extension ? dot : texture_path.size())) + ".pcx";
}

bool apply_alpha_image(rm::Texture& texture, std::string_view alpha_path) {
  const int32_t w = texture.width(), h = texture.height();
  const std::string real = fs::resolve(alpha_path);
  // The sizes are checked before the file is read, so a texture that is not a power of two in both
  // directions never opens its alpha image.
  if (!power_of_two(w) || !power_of_two(h) || !fs::exists(real)) return false;
  PcxImage alpha;
  pcx_load(real, alpha, PcxPaletteMode::kRawPalette);
  if (alpha.status != PcxStatus::kOk || alpha.width != w || alpha.height != h) return false;
  std::vector<uint32_t>& texels = texture.pixels();
  // Colour stays in the low 24 bits, and each byte of the alpha image, in texel order, goes into
  // the top 8.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (texels[i] & 0x00FFFFFFu) | uint32_t(alpha.data[i]) << 24;
  return true;
}

// A cached texture is returned before any file is read. Otherwise the image and its bit depth both
// come from the same read path.
rm::TexturePtr x_model_texture(std::string_view resolved) {
  if (resolved.empty()) return nullptr;  // the model's material names a missing file
  if (rm::TexturePtr known = texture_cache_find(resolved)) return known;
  const std::string read = aspect_read_path(resolved);
  rm::TexturePtr texture = rm::load_image_file(read).texture;
  const int bits = image_file_bits(read);
  // The read file is deleted in the stand-alone run whether or not the image loaded, and only
  // after both reads.
  if (engine().stand_alone) fs::remove_file(read);
  if (!texture) return nullptr;
  texture->name = std::string(resolved);
  texture->mipmap = true;
  texture_cache_store(resolved, texture);
  // A failure to apply alpha is ignored: the texture is still returned with the alpha it was
  // loaded with.
  if (takes_alpha(bits)) apply_alpha_image(*texture, alpha_image_path(resolved));
  return texture;
}

}  // namespace vexor
