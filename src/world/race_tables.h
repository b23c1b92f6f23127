// The checkpoint and racer tables of races. Checkpoints are vertical planes
// standing on a ground line, with a height band; racers take them strictly in
// order, counting a lap each time the last one is passed. Coordinates are
// stored in thousandths of a world unit (position units shifted right by 9).
#pragma once

#include <array>
#include <cstdint>

namespace vexor {

inline constexpr int kMaxCheckpoints = 1000;
inline constexpr int kRacerSlots = 256;
inline constexpr int kMaxRacers = 255;

struct Checkpoint {
  int32_t x1, z1, x2, z2;  // ends of the ground line
  int32_t y_max, y_min;    // height band
};

// An entry that has never been added has both ends at the origin, so no
// element ever crosses it, and no height limits.
inline constexpr Checkpoint kClearCheckpoint{0, 0, 0, 0, INT32_MAX, INT32_MIN};

struct CheckpointTable {
  std::array<Checkpoint, kMaxCheckpoints> entries;
  int32_t count;
};

struct Racer {
  int32_t element;  // element reference
  int32_t lap;
  int32_t next_checkpoint;
  int32_t unused;  // always 0
};

struct RacerTable {
  std::array<Racer, kRacerSlots> entries;
  int32_t count;
};

CheckpointTable& checkpoint_table();
RacerTable& racer_table();

// Every checkpoint back to kClearCheckpoint, count 0.
void checkpoints_clear();
// Both tables as a project starts: no checkpoints, no racers.
void race_tables_clear();

}  // namespace vexor
