// Encoders the seed corpus needs for formats the engine reads but never
// writes: BMP images and the binary and compressed forms of X files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexor::fuzz {

// An uncompressed BMP of `bits` per pixel (1, 4, 8, 24 or 32) with a
// gradient of colours, bottom-up unless `top_down`; `core_header` gives the
// old 12-byte header with 3-byte palette entries.
std::vector<uint8_t> bmp_image(int width, int height, int bits, bool top_down, bool core_header);

// The tokens of a text X file body (after its 16-byte header) in the binary
// token form: names, strings, integers, single floats, braces, separators and
// GUIDs, one token at a time.
std::vector<uint8_t> x_binary_body(std::string_view text_body);

// A whole compressed X file of `form` ("tzip" or "bzip") holding `body`:
// the declared size, then blocks of at most 32 KiB, each deflated with the
// output before it as its dictionary.
std::vector<uint8_t> x_compressed_file(std::string_view form, const std::vector<uint8_t>& body);

}  // namespace vexor::fuzz
