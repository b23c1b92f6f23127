// PCX images: 8-bit, one plane, run-length encoded, with a 256-colour palette
// in the file's last 768 bytes. Every file is untrusted: a file that is not
// such an image, or whose data run out early, is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/formats/palette.h"

namespace vexor {

// Files are read whole; anything larger is refused rather than half-read.
inline constexpr size_t kPcxMaxFileBytes = size_t{1} << 20;
inline constexpr size_t kPcxHeaderBytes = 128;
inline constexpr size_t kPcxPaletteBytes = 768;

// What follows the pixels in the decoded data.
enum class PcxPaletteMode : int {
  kRemapToUi = 0,    // nothing; pixels are remapped to the UI palette
  kDeviceValues = 1, // 256 little-endian 16-bit device pixel values
  kRawPalette = 2,   // the file's 768 palette bytes unchanged
};

enum class PcxStatus {
  kOk,
  kUnreadable,   // missing, or larger than kPcxMaxFileBytes
  kNotPcx,       // wrong marker byte, or too short to hold header and palette
  kUnsupported,  // not 8 bits, one plane, run-length encoded
  kBadSize,      // max below min, or a line shorter than the width
  kTruncated,    // the run-length data end before the last row
};

struct PcxImage {
  int32_t width = 1;
  int32_t height = 1;
  PcxStatus status = PcxStatus::kUnreadable;
  // width * height indices, row after row, then the palette trailer of the
  // mode. After a failure: four zero bytes.
  std::vector<uint8_t> data;
};

// Result of a header-only look. width * height, or 1 with a 1 x 1 size.
struct PcxSize {
  int32_t width = 1;
  int32_t height = 1;
  int32_t count = 1;
  PcxStatus status = PcxStatus::kUnreadable;
};

// Decodes the file into `image`; returns width * height, or 1 on failure.
int32_t pcx_load(std::string_view path, PcxImage& image, PcxPaletteMode mode,
                 PixelLayout layout = {});
// The same for a file already in memory.
int32_t pcx_decode(std::span<const uint8_t> file, PcxImage& image, PcxPaletteMode mode,
                   PixelLayout layout = {});

// Reads only the header; accepts exactly the files whose header pcx_load accepts.
PcxSize pcx_size(std::string_view path);

}  // namespace vexor
