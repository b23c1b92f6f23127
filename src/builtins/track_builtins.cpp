#include "builtins/track_builtins.h"

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "platform/fs/byte_order.h"
#include "world/element_types.h"
#include "world/references.h"
#include "world/track_recording.h"

namespace vexor {

using namespace motion;

namespace {

// The data block of a TRACK element's current object. Cursors are held as
// 64-bit values here so that stepping past either end cannot wrap around.
struct TrackBlock {
  int64_t start = 0, end = 0;

  // Only whole records inside the block are ever read: a brain can write any
  // value into the cursor, and a file need not be a whole number of records.
  bool has_record(int64_t cursor) const { return cursor >= start && cursor + kTrackRecordBytes <= end; }
  int64_t record(int64_t n) const { return start + n * kTrackRecordBytes; }
  int64_t last_record() const { return end - kTrackRecordBytes; }
};

// False when the element's current object is not a track. A block that does
// not lie inside the arena counts as a track without records.
bool track_block(const ElementRecord& t, TrackBlock* block) {
  if (current_kind(t) != kind::kTrack) return false;
  const ObjectRecord* o = object_from_ref(t.current_frame);
  const int32_t start = o->ints()[1], end = o->ints()[2];
  *block = {};
  if (end >= start && arena_contains(start, static_cast<size_t>(int64_t{end} - start))) *block = {start, end};
  return true;
}

// Velocity and spin from the record at `cursor`, negated for playing backwards.
void apply_record(ElementRecord& e, int64_t cursor, bool backwards) {
  const uint8_t* p = arena_pointer<uint8_t>(static_cast<int32_t>(cursor));
  int32_t v[kTrackRecordValues];
  for (int i = 0; i < kTrackRecordValues; ++i) {
    v[i] = static_cast<int32_t>(load_le32(p + 4 * i));
    if (backwards) v[i] = neg32(v[i]);
  }
  velocity_store(e, {v[0], v[1], v[2]});
  e.spin_x = v[3];
  e.spin_y = v[4];
  e.spin_z = v[5];
}

void cursor_store(ElementRecord& t, int64_t cursor) { t.track_data = static_cast<int32_t>(cursor); }

// The two elements of a play call and the track's data; `refused` is the
// result when there is nothing to play: 0 for references that are not
// elements, `not_a_track` when the track element holds no track.
struct Play {
  ElementRecord* player = nullptr;
  ElementRecord* track = nullptr;
  TrackBlock block;
  bool ready = false;
  int32_t refused = 0;

  // Applies the record at `cursor` and moves the cursor one record on.
  void step(int64_t cursor, bool backwards) {
    apply_record(*player, cursor, backwards);
    cursor_store(*track, backwards ? cursor - kTrackRecordBytes : cursor + kTrackRecordBytes);
  }
};

Play play_call(int32_t player, int32_t track, int32_t not_a_track) {
  Play p;
  p.player = element_arg(player);
  p.track = element_arg(track);
  if (!p.player || !p.track) return p;
  p.ready = track_block(*p.track, &p.block);
  if (!p.ready) p.refused = not_a_track;
  return p;
}

}  // namespace

VEXOR_BUILTIN(builtin_track_record) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const int32_t pose[kTrackRecordValues] = {e->position_x, e->position_y, e->position_z,
                                             e->rotation_x, e->rotation_y, e->rotation_z};
  track_recording_append(pose);
  return 0;
}

VEXOR_BUILTIN(builtin_track_record_reset) {
  track_recording_reset();
  return 0;
}

VEXOR_BUILTIN(builtin_track_play) {
  Play p = play_call(a1, a2, 0);
  if (!p.ready) return p.refused;
  const int64_t cursor = p.track->track_data;
  if (!p.block.has_record(cursor)) return -1;
  p.step(cursor, false);
  return 0;
}

VEXOR_BUILTIN(builtin_track_play_loop) {
  Play p = play_call(a1, a2, a1);
  if (!p.ready) return p.refused;
  int64_t cursor = p.track->track_data;
  int32_t wrapped = 0;
  if (!p.block.has_record(cursor)) {
    // Record 0 is an absolute pose; a closed path goes on from its first change.
    cursor = p.block.record(1);
    wrapped = -1;
    if (!p.block.has_record(cursor)) return wrapped;
  }
  p.step(cursor, false);
  return wrapped;
}

VEXOR_BUILTIN(builtin_track_play_back) {
  Play p = play_call(a1, a2, a1);
  if (!p.ready) return p.refused;
  const int64_t last = p.block.last_record();
  if (!p.block.has_record(last)) return -1;
  int64_t cursor = p.track->track_data;
  int32_t wrapped = 0;
  if (cursor <= p.block.start) {
    cursor = last;
    wrapped = -1;
  } else if (cursor > last) {
    // Past the end (a forward play finished): the last record is the first
    // to undo. Not a wrap.
    cursor = last;
  }
  p.step(cursor, true);
  return wrapped;
}

VEXOR_BUILTIN(builtin_track_play_reset) {
  ElementRecord* t = element_arg(a1);
  TrackBlock block;
  if (!t) return 0;
  if (track_block(*t, &block) && a2 >= 0 && block.record(a2) < block.end) cursor_store(*t, block.record(a2));
  return a1;
}

}  // namespace vexor
