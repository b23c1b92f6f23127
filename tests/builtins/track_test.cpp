// Track recording and playing through compiled brains. Brains run on element
// 0, so that element#n names element n; element 1 plays, element 2 is the
// TRACK element whose records sit at the start of the aspect heap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "platform/fs/byte_order.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/references.h"
#include "world/track_recording.h"

namespace vexor::test {
namespace {

using Record = std::array<int32_t, 6>;

// Record k of the four-record track: k*10 + 1 .. k*10 + 6, so that every
// value tells which record and which field it came from.
Record numbered(int k) { return {k * 10 + 1, k * 10 + 2, k * 10 + 3, k * 10 + 4, k * 10 + 5, k * 10 + 6}; }
// Play-back applies each record with every sign turned, so its expectations negate the numbered
// records.
Record negated(const Record& r) { return {-r[0], -r[1], -r[2], -r[3], -r[4], -r[5]}; }

// Splits recorded bytes into records of six little-endian int32 values; a trailing part shorter
// than kTrackRecordBytes is dropped, because the loop needs a whole record past at.
std::vector<Record> records_of(std::span<const uint8_t> bytes) {
  std::vector<Record> out;
  for (size_t at = 0; at + kTrackRecordBytes <= bytes.size(); at += kTrackRecordBytes) {
    Record r;
    for (int i = 0; i < 6; ++i) r[i] = static_cast<int32_t>(load_le32(bytes.data() + at + 4 * i));
    out.push_back(r);
  }
  return out;
}

class TrackTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    track_recording_reset();
  }
  void TearDown() override {
    track_recording_reset();
    BuiltinTest::TearDown();
  }

  // Makes element 2 a TRACK whose data is `records` followed by `tail` stray
  // bytes; its cursor at the start.
  void make_track(const std::vector<Record>& records, int tail = 0) {
    give_frames(kTrack, 10, 1, kind::kTrack);
    uint8_t* data = arena().aspect_heap;
    // The filler covers the records, the stray tail and one record beyond, so any read past the
    // data would show as filler values in applied().
    std::memset(data, 0x55, records.size() * kTrackRecordBytes + tail + kTrackRecordBytes);
    for (size_t k = 0; k < records.size(); ++k)
      for (int i = 0; i < 6; ++i) store_le32(data + k * kTrackRecordBytes + 4 * i, static_cast<uint32_t>(records[k][i]));
    start_ = arena_value(data);
    // Object 10's ints 1 and 2 bound the data, from its start to its end after the records and the
    // tail; the element's track_data is the play cursor.
    arena().objects[10].ints()[1] = start_;
    arena().objects[10].ints()[2] = start_ + static_cast<int32_t>(records.size() * kTrackRecordBytes) + tail;
    el(kTrack).track_data = start_;
  }
  std::vector<Record> four() { return {numbered(0), numbered(1), numbered(2), numbered(3)}; }

  // Compiles `line` once (its result goes to x) and runs it on element 0.
  void compile(const std::string& line) { ASSERT_TRUE(rig_.compile({"var x", "var y", "var z", line})) << rig_.error(); }
  int32_t call() {
    // No numbered record, negated or not, holds 99, so a player left at 99 in all six values shows
    // that nothing was applied.
    el(kPlayer).velocity_x = el(kPlayer).velocity_y = el(kPlayer).velocity_z = 99;
    el(kPlayer).spin_x = el(kPlayer).spin_y = el(kPlayer).spin_z = 99;
    rig_.run(el(0));
    return x(0);
  }
  Record applied() {
    const ElementRecord& e = el(kPlayer);
    return {e.velocity_x, e.velocity_y, e.velocity_z, e.spin_x, e.spin_y, e.spin_z};
  }
  // A record is 24 bytes (six int32 values), so a cursor at start_ + 48 reads as record 2.
  int32_t cursor_record() { return (el(kTrack).track_data - start_) / kTrackRecordBytes; }

  static constexpr int kPlayer = 1, kTrack = 2;
  static constexpr Record kUntouched = {99, 99, 99, 99, 99, 99};
  int32_t start_ = 0;
};

TEST_F(TrackTest, RecordingKeepsTheFirstPoseThenTheChangeOfEachFrame) {
  compile("track_record(element#1)");
  // Frames at x = 1000, 1500 and 1200 store the pose once, then the changes +500 and -300: 3
  // records of 24 bytes make 72.
  for (int32_t px : {1000, 1500, 1200}) {
    el(1).position_x = px;
    call();
  }
  std::vector<Record> got = records_of(track_recording());
  ASSERT_EQ(track_recording().size(), 72u);
  EXPECT_EQ(got[0], (Record{1000, 0, 0, 0, 0, 0}));
  EXPECT_EQ(got[1], (Record{500, 0, 0, 0, 0, 0}));
  EXPECT_EQ(got[2], (Record{-300, 0, 0, 0, 0, 0}));

  // The six values in file order, and differences that wrap around.
  track_recording_reset();
  // Values go in file order, position x, y, z, then rotation x, y, z. The last field's step from 6
  // to INT32_MAX stores INT32_MAX - 6, and its step from INT32_MAX to INT32_MIN wraps to 1.
  const Record poses[] = {{1, 2, 3, 4, 5, 6}, {11, 22, 33, 44, 55, INT32_MAX}, {11, 22, 33, 44, 55, INT32_MIN}};
  for (const Record& p : poses) {
    ElementRecord& e = el(1);
    e.position_x = p[0], e.position_y = p[1], e.position_z = p[2];
    e.rotation_x = p[3], e.rotation_y = p[4], e.rotation_z = p[5];
    call();
  }
  EXPECT_EQ(records_of(track_recording()),
            (std::vector<Record>{{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, INT32_MAX - 6}, {0, 0, 0, 0, 0, 1}}));
}

TEST_F(TrackTest, ResetStartsANewRecordingFromAnAbsolutePose) {
  el(1).position_x = 1000;
  run({"track_record(element#1)", "track_record_reset()"}, 0);
  EXPECT_TRUE(track_recording().empty());
  el(1).position_x = 300;
  // Without the reset this frame would store -700; after it, the pose 300 is stored whole.
  run({"track_record(element#1)"}, 0);
  EXPECT_EQ(records_of(track_recording()), (std::vector<Record>{{300, 0, 0, 0, 0, 0}}));
}

TEST_F(TrackTest, AFullRecordingTakesNoMoreFrames) {
  el(1).position_x = 7;
  // 22000 frames exceed the capacity; the pose 7 stays first, and since the element does not move,
  // each later record is all zeros.
  run({"again:", "track_record(element#1)", "x=x+1", "if x<22000", "goto again", "endif"}, 0);
  ASSERT_EQ(track_recording().size(), size_t{kTrackRecordCapacity} * kTrackRecordBytes);
  EXPECT_EQ(kTrackRecordCapacity, 21844);
  std::vector<Record> got = records_of(track_recording());
  EXPECT_EQ(got.front(), (Record{7, 0, 0, 0, 0, 0}));
  EXPECT_EQ(got.back(), (Record{0, 0, 0, 0, 0, 0}));
}

TEST_F(TrackTest, PlayOnTheEmptyTrackAppliesItsZeroRecordOnce) {
  // The first play applies the single zero record and returns 0; each later call returns -1 and
  // leaves the player untouched.
  make_track({Record{}});
  compile("x=track_play(element#1, element#2)");
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(applied(), Record{});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(call(), -1) << i;
    EXPECT_EQ(applied(), kUntouched) << i;
  }
}

TEST_F(TrackTest, PlayLoopGoesOnFromRecordOne) {
  make_track(four());
  compile("x=track_play_loop(element#1, element#2)");
  const struct {
    int record;
    int32_t result;
  } steps[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, -1}, {2, 0}, {3, 0}, {1, -1}};
  // Loop returns -1 on the step that wraps, which still applies record 1; record 0 is never
  // applied again.
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(call(), steps[i].result) << i;
    EXPECT_EQ(applied(), numbered(steps[i].record)) << i;
  }
}

TEST_F(TrackTest, PlayBackNeverAppliesRecordZero) {
  make_track(four());
  compile("x=track_play_back(element#1, element#2)");
  const struct {
    int record;
    int32_t result;
  } steps[] = {{3, -1}, {2, 0}, {1, 0}, {3, -1}, {2, 0}};
  // From cursor 0 it wraps to the last record with -1, undoes records down to 1, then wraps again
  // instead of undoing record 0.
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(call(), steps[i].result) << i;
    EXPECT_EQ(applied(), negated(numbered(steps[i].record))) << i;
  }
}

TEST_F(TrackTest, PlayBackAfterPlayingToTheEndUndoesTheLastRecordFirst) {
  make_track(four());
  // A cursor one past the last record, where forward play ends, undoes record 3 and leaves the
  // cursor on record 2, the next to undo.
  el(kTrack).track_data = start_ + 4 * kTrackRecordBytes;
  compile("x=track_play_back(element#1, element#2)");
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(applied(), negated(numbered(3)));
  EXPECT_EQ(cursor_record(), 2);
}

TEST_F(TrackTest, ResetMovesTheCursorOnlyToARecordOfTheTrack) {
  make_track(four());
  const struct {
    int32_t n;
    int cursor_after;
  } cases[] = {{2, 2}, {3, 3}, {4, 1}, {-1, 1}, {0, 0}};
  // Indices 0 to 3 put the cursor on that record; 4 and -1 lie outside the track and put it on
  // record 1. The call returns the track's reference.
  for (const auto& c : cases) {
    el(kTrack).track_data = start_ + kTrackRecordBytes;
    run({"x=track_play_reset(element#2, " + num(c.n) + ")"}, 0);
    EXPECT_EQ(x(0), ref(kTrack)) << c.n;
    EXPECT_EQ(cursor_record(), c.cursor_after) << c.n;
  }
  run({"track_play_reset(element#2, 2)", "x=track_play(element#1, element#2)"}, 0);
  EXPECT_EQ(applied(), numbered(2));
}

// Cursors a brain wrote anywhere, or files that are not whole records, are
// never read outside the track's data.
TEST_F(TrackTest, CursorsOutsideTheDataReadNothingOutsideIt) {
  make_track({numbered(0)}, 10);
  compile("x=track_play(element#1, element#2)");
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(applied(), numbered(0));
  EXPECT_EQ(call(), -1) << "the 10 stray bytes are not a record";
  EXPECT_EQ(applied(), kUntouched);

  // Cursors before the data, at +20 where no whole record fits before the end, or far off, all
  // return -1 without reading.
  for (int32_t cursor : {start_ - 24, start_ - 1, start_ + 20, INT32_MIN, 0}) {
    el(kTrack).track_data = cursor;
    EXPECT_EQ(call(), -1) << cursor;
    EXPECT_EQ(applied(), kUntouched) << cursor;
  }

  // A single record has no record 1 to loop to.
  compile("x=track_play_loop(element#1, element#2)");
  el(kTrack).track_data = start_ + kTrackRecordBytes;
  EXPECT_EQ(call(), -1);
  EXPECT_EQ(applied(), kUntouched);

  make_track(four());
  // Loop turns any cursor outside the data into record 1, applying it and returning -1, where
  // track_play above refused.
  el(kTrack).track_data = INT32_MAX;
  compile("x=track_play_loop(element#1, element#2)");
  EXPECT_EQ(call(), -1);
  EXPECT_EQ(applied(), numbered(1));
}

TEST_F(TrackTest, OnlyTracksAndElementsArePlayed) {
  make_track(four());
  const std::string cloned = num(static_cast<int32_t>(static_cast<uint32_t>(ref(kPlayer)) | 0x80000000u));
  const struct {
    const char* call;
    int32_t result;
  } not_a_track[] = {{"track_play(element#1, element#3)", 0},
                     {"track_play_loop(element#1, element#3)", ref(kPlayer)},
                     {"track_play_back(element#1, element#3)", ref(kPlayer)},
                     {"track_play_reset(element#3, 1)", ref(3)}};
  // Element 3 is a 3D shape whose cursor points at the track data; no call moves that cursor or
  // touches the player, though track_play returns 0, loop and back return the player's reference,
  // and reset returns element 3's.
  give_frames(3, 20, 1, kind::kShape3D);
  el(3).track_data = start_;
  for (const auto& c : not_a_track) {
    compile(std::string("x=") + c.call);
    EXPECT_EQ(call(), c.result) << c.call;
    EXPECT_EQ(applied(), kUntouched) << c.call;
    EXPECT_EQ(el(3).track_data, start_) << c.call;
  }
  for (const char* name : {"track_play", "track_play_loop", "track_play_back"}) {
    // With its top bit set the player's reference is not played: each call returns 0, the cursor
    // stays on record 0, and recording for it stores nothing.
    compile(std::string("x=") + name + "(" + cloned + ", element#2)");
    EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(cursor_record(), 0) << name;
  }
  compile("track_record(" + cloned + ")");
  call();
  EXPECT_TRUE(track_recording().empty());
}

}  // namespace
}  // namespace vexor::test
