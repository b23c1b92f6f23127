// The fixed 256-colour UI palette, the mapping of any 24-bit colour into it,
// and the 16-bit device value of a colour for the display's pixel layout.
#pragma once

#include <array>
#include <cstdint>

namespace vexor {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kUiPaletteSize = 256;

// Indices the tools use by name.
namespace ui_colour {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kFrameShadow = 81;
inline constexpr uint8_t kLightGrey = 210;
inline constexpr uint8_t kHighlight = 251;
inline constexpr uint8_t kPage = 254;
inline constexpr uint8_t kWhite = 255;
}  // namespace ui_colour

// Black, a near-black grey, a 7 x 6 x 6 colour cube at 2..253, near-white, white.
const std::array<Rgb, kUiPaletteSize>& ui_palette();

// The palette index an image colour is remapped to. Not a least-distance
// search: the cube index is read off the scaled channels directly, with the
// four greys outside the cube caught first.
uint8_t ui_palette_index(Rgb colour);

// Channel positions of a 16-bit display surface: 5-6-5 unless the surface
// says otherwise (red shift 10 means 5-5-5).
struct PixelLayout {
  int red_shift = 11;
  int green_shift = 5;
  int blue_shift = 0;
};

uint16_t device_pixel16(Rgb colour, PixelLayout layout);

}  // namespace vexor
