/*
 * Holds the one checkpoint table and the one racer table; race_tables_clear empties both,
 * checkpoints_clear only the checkpoints.
 */
#include "world/race_tables.h"

namespace vexor {
namespace {

CheckpointTable g_checkpoints;
RacerTable g_racers;

}  // namespace

CheckpointTable& checkpoint_table() { return g_checkpoints; }
RacerTable& racer_table() { return g_racers; }

void checkpoints_clear() {
  g_checkpoints.entries.fill(kClearCheckpoint);
  g_checkpoints.count = 0;
}

void race_tables_clear() {
  checkpoints_clear();
  g_racers.entries.fill(Racer{});
  g_racers.count = 0;
}

}  // namespace vexor
