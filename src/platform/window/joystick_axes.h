// Joystick readings as the engine reports them: axes x, y and z scaled to
// -1000..1000 with a dead zone round the centre, rotations raw in 0..65535,
// hats in hundredths of a degree.
#pragma once

#include <cstdint>

namespace vexor::platform {

inline constexpr int32_t kAxisRange = 1000;
// Axis readings within 15 % of the centre count as centred.
inline constexpr int32_t kAxisDeadZone = 150;
inline constexpr uint32_t kHatCentred = 0xFFFF;

// An axis of the device (-32768..32767) as -1000..1000: scaled linearly, then
// 0 inside the dead zone and rescaled outside it, so that leaving the dead
// zone starts from 0 and full travel still reaches +-1000.
int32_t axis_from_device(int32_t raw);

// A rotation axis of the device as its raw reading 0..65535 (centre 32768).
int32_t rotation_from_device(int32_t raw);

// Hat position bits (1 up, 2 right, 4 down, 8 left) as hundredths of a
// degree clockwise from up, kHatCentred when no direction is held.
uint32_t hat_from_device(int bits);

}  // namespace vexor::platform
