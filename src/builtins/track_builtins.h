// Recorded tracks: sampling an element's pose into the track recording, and
// playing a TRACK element's records into another element's velocity and
// spin, forwards, looping or backwards. The TRACK element's `track_data` is
// the play cursor, shared by every element that plays it. A cloned-model
// reference (bit 31) or any value that is not an element does nothing and
// gives 0.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_track_record);        // e → appends e's pose to the recording
VEXOR_BUILTIN(builtin_track_record_reset);  // → empties the recording
VEXOR_BUILTIN(builtin_track_play);          // e, track → 0; -1 at the end (nothing applied)
VEXOR_BUILTIN(builtin_track_play_loop);     // e, track → -1 when it wrapped to record 1, else 0
VEXOR_BUILTIN(builtin_track_play_back);     // e, track → -1 when it wrapped to the last record, else 0
VEXOR_BUILTIN(builtin_track_play_reset);    // track, n → the track; cursor at record n when it exists

}  // namespace vexor
