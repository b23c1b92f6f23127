// The track recording: one element's pose sampled once per frame into the
// arena's track buffer, kept as the file image of a track (.i3d) so that the
// run can write it out unchanged. Record 0 is the absolute pose of the first
// frame; every later record is the change from the frame before. The 24
// bytes after the last record hold the last absolute pose, the base of the
// next difference.
#pragma once

#include <cstdint>
#include <span>

#include "core/arena.h"

namespace vexor {

// Six little-endian 32-bit values: position x, y, z, rotation x, y, z.
inline constexpr int kTrackRecordBytes = 24;
inline constexpr int kTrackRecordValues = 6;

// Records the buffer takes, leaving room for the absolute slot after them.
inline constexpr int kTrackRecordCapacity = static_cast<int>(kTrackBufferBytes / kTrackRecordBytes) - 1;

// Empties the recording; every project initialisation does it.
void track_recording_reset();

// Appends one frame's pose; false (nothing written) when the buffer is full.
bool track_recording_append(const int32_t (&pose)[kTrackRecordValues]);

// The records written so far, as the file image.
std::span<const uint8_t> track_recording();

}  // namespace vexor
