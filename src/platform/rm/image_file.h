// Texture images read from files: BMP (1, 4, 8, 24 and 32 bits, uncompressed),
// PCX (through the engine's PCX reader), PNG (every colour type, alpha kept)
// and JPEG (baseline and progressive, greyscale or colour). Every file is untrusted; a file
// that is not a complete image of a supported kind is refused with a reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/rm/texture.h"

namespace vexor::rm {

// Largest image file read.
inline constexpr size_t kImageMaxFileBytes = size_t{16} << 20;

struct ImageResult {
  TexturePtr texture;  // null on failure
  std::string error;   // why the file was refused
};

ImageResult decode_bmp(std::span<const uint8_t> file);
ImageResult decode_png(std::span<const uint8_t> file);
ImageResult decode_jpeg(std::span<const uint8_t> file);
// Whether the file's first bytes are those of the kind.
bool is_png(std::span<const uint8_t> file);
bool is_jpeg(std::span<const uint8_t> file);
// BMP, PNG, JPEG or PCX, chosen by the file's first bytes.
ImageResult load_image_file(std::string_view path);

}  // namespace vexor::rm
