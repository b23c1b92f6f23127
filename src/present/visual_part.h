// One part record of a visual file, read into named values: the model and
// its morph target, how the part is textured, shaded and coloured. Paths
// come out with `/` separators and the working folder in place of "./".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

enum class TextureMode : int32_t {
  kColour = 0,
  kSixViews = 1,
  kFlat = 2,
  kCylinder = 3,
  kSphere = 4,
  kChrome = 5,
};

// Views and wrap directions, as the visual editor names them.
inline constexpr int kViewCount = 6;
namespace view {
inline constexpr int kBack = 1, kRight = 2, kFront = 3, kLeft = 4, kTop = 5, kBottom = 6;
}

struct VisualPart {
  int frame = 0;
  std::string texture;
  std::string model;
  TextureMode mode = TextureMode::kColour;
  int32_t quality = 3;
  int32_t material = 0;
  bool flip = false;
  bool translucent = false;
  bool transparent = false;     // black texels are not drawn
  int32_t texture_scale = 25000;
  // Texel offsets of views 1-6 (index 0 unused).
  std::array<int32_t, kViewCount + 1> offset_u{}, offset_v{};
  uint8_t red = 255, green = 255, blue = 255;
  int32_t view = 1;             // wrap direction, or the one view of a flat projection
  std::string morph_target;
  int32_t morph_percent = 0;

  // Texture scale as a factor: the value x 1000 / 2^28.
  float scale_factor() const;
};

VisualPart parse_visual_part(std::string_view record);

}  // namespace vexor
