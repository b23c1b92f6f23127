// Image files that tests and the fuzz seeds make for themselves with the
// reference libraries: PNGs of each colour type and JPEGs, from A8R8G8B8
// texels (0xAARRGGBB), rows top first.
#pragma once

#include <cstdint>
#include <vector>

namespace vexor::test {

using Bytes = std::vector<uint8_t>;

enum class PngKind {
  kRgb,      // 8-bit colour, alpha dropped
  kRgba,     // 8-bit colour and alpha
  kGrey,     // 8-bit grey from the green channel
  kPalette,  // 8-bit indices into the texture's distinct colours (at most 256), alpha kept
};

// Empty when libpng refuses (a palette of more than 256 colours).
Bytes png_file(int width, int height, const std::vector<uint32_t>& texels, PngKind kind);

// A baseline JPEG (or a progressive one) at `quality` 1-100; alpha dropped.
Bytes jpeg_file(int width, int height, const std::vector<uint32_t>& texels, int quality, bool progressive = false);

}  // namespace vexor::test
