/*
 * Converts raw device joystick readings into the engine's units. Axes are scaled linearly, cut to
 * 0 inside the dead zone and rescaled beyond it; rotations are shifted to start at 0; hat
 * direction bits become a clockwise angle.
 */
#include "platform/window/joystick_axes.h"

#include <algorithm>

namespace vexor::platform {

int32_t axis_from_device(int32_t raw) {
  const int64_t span = 65535;  // -32768..32767
  int64_t from_low = std::clamp<int64_t>(raw, -32768, 32767) + 32768;
  // Rounded to the nearest step so that the resting reading 0 lands on 0.
  int64_t v = (from_low * 2 * kAxisRange + span / 2) / span - kAxisRange;
  int64_t magnitude = v < 0 ? -v : v;
  if (magnitude <= kAxisDeadZone) return 0;
  // Rescales the travel beyond the dead zone onto 0..1000, so v = 575 gives (575 - 150) * 1000 /
  // 850 = 500 and v = 1000 still gives 1000.
  int64_t scaled = (magnitude - kAxisDeadZone) * kAxisRange / (kAxisRange - kAxisDeadZone);
  return static_cast<int32_t>(v < 0 ? -scaled : scaled);
}

int32_t rotation_from_device(int32_t raw) { return std::clamp(raw, -32768, 32767) + 32768; }

uint32_t hat_from_device(int bits) {
  constexpr int kUp = 1, kRight = 2, kDown = 4, kLeft = 8;
  // Opposed or three-way bit sets fall to default and read as centred.
  switch (bits & 15) {
    case kUp: return 0;
    case kUp | kRight: return 4500;
    case kRight: return 9000;
    case kDown | kRight: return 13500;
    case kDown: return 18000;
    case kDown | kLeft: return 22500;
    case kLeft: return 27000;
    case kUp | kLeft: return 31500;
    default: return kHatCentred;
  }
}

}  // namespace vexor::platform
