// Whole-screen pictures: a BMP file stretched over the display (bmp_show and
// loading screens) and the blank screen of `clear`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display/surface.h"
#include "platform/rm/texture.h"

namespace vexor {

// A BMP file decoded to 32-bit pixels. A palette image whose file carries
// no colour table is read through the 3-3-2 palette (3 bits red, 3 green,
// 2 blue). Null when the file is not a BMP the engine reads.
rm::TexturePtr decode_full_screen_bmp(std::span<const uint8_t> file);

// Stretches `image` over the whole of `target`, each target pixel the mean
// of the image pixels whose centres fall inside it (the nearest one when
// none does).
void stretch_halftone(const rm::Texture& image, display::Surface& target);

// Shows the BMP file on the display: drawn into the back buffer, flipped,
// and drawn again into the new back buffer. A missing file clears the
// screen instead; a file that cannot be read leaves the display as it was
// and gives false.
bool show_full_screen_image(std::string_view path);

// Blanks the display: both buffers black, the front one shown.
void clear_display();

// The whole screen in one colour of the UI palette (index = colour's low
// byte), shown at once; the `flash` built-in.
void flash_display(int32_t colour);

}  // namespace vexor
