// Races: checkpoint lines that racers cross in order, lap counting and the
// ranking of racers. The tables live in world/race_tables.h; the race update
// advances every racer once per logic step, before the collision pass. A
// cloned-model reference (bit 31) or any value that is not an element is
// never a racer and never crosses a checkpoint.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

// Each racer in table order that is crossing its next checkpoint moves on to
// the one after it; passing the last one starts a new lap at checkpoint 0.
void race_update();

VEXOR_BUILTIN(builtin_checkpoint_add);            // x1, z1, x2, z2 → appends a checkpoint
VEXOR_BUILTIN(builtin_checkpoint_height_set);     // y_max, y_min → band of the last one added
VEXOR_BUILTIN(builtin_checkpoint_reset);          // → no checkpoints
VEXOR_BUILTIN(builtin_checkpoint);                // e, k → -1 while e stands in checkpoint k's band
VEXOR_BUILTIN(builtin_race_on);                   // e → 0 when e became a racer, else e
VEXOR_BUILTIN(builtin_race_off);                  // e → e is no longer a racer
VEXOR_BUILTIN(builtin_race_lap);                  // e → laps done, -1 before the first start line
VEXOR_BUILTIN(builtin_race_lap_set);              // e, v → lap count v
VEXOR_BUILTIN(builtin_race_next_checkpoint);      // e → the checkpoint e must cross next
VEXOR_BUILTIN(builtin_race_next_checkpoint_set);  // e, v → next checkpoint v
VEXOR_BUILTIN(builtin_race_position);             // e → rank from 1

}  // namespace vexor
