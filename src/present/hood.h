// The hood: the 3D background around every camera. Two X models from the
// data folder (hood<N>a.x and hood<N>b.x for the project's hood number N),
// scaled to just inside the back clip distance, textured with the project's
// 3D background image through cylinder wraps around the vertical axis, and
// drawn without depth before the main scene.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rm/math.h"
#include "platform/rm/texture.h"
#include "platform/rm/wrap.h"

namespace vexor {

// The image a hood shows when the project's own cannot be loaded.
inline constexpr const char* kDefaultHoodImage = "bckgrnds/bkgr000_.bmp";

// What the project's settings make of the hood: the uniform scale and the
// wrap of each half.
struct HoodLayout {
  float scale = 1;
  rm::Wrap wraps[2];
};

// back: back clip distance (world units); front: front value (1-100);
// rows: the image's bottom and top screen rows; repetitions: how often the
// image goes round.
HoodLayout hood_layout(float back, int32_t front, int32_t bottom_row, int32_t top_row, int32_t repetitions);

// The file of half 0 (a) or 1 (b) of hood `number`.
std::string hood_model_path(int32_t number, int half);

// Builds both hood frames under the background scene.
void build_hood();

// Moves both hood frames to where `camera` stands.
void hood_follow(const rm::Vec3& camera_position);

}  // namespace vexor
