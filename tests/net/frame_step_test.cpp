// The element update in a network game: elements owned here publish their
// state, elements driven elsewhere are put back and moved by what arrived,
// and nothing is synchronised in the first frames after a load.
#include <gtest/gtest.h>

#include <cstring>

#include "core/net_state.h"
#include "net/net_fixture.h"
#include "platform/fs/byte_order.h"
#include "sim/element_update.h"
#include "sim/network_sync.h"
#include "world/project_loader.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Runs each element's frame step as this machine, connected with number 1. Elements whose
// machine_number is 1 are owned here and others are driven from elsewhere, except machine 0's,
// which the host owns.
class FrameStepTest : public NetTest {
 protected:
  void reset() override {
    NetTest::reset();
    net_state().connected = true;
    net_state().machine_number = 1;
  }
  // Fills element i's slot with `bytes` and marks it fresh.
  static void receive(int i, const std::vector<uint8_t>& bytes) {
    // Word 0 of the slot is the mark, and the received bytes go from word 1 on.
    auto& slot = net_state().slots[i];
    std::memcpy(&slot[1], bytes.data(), bytes.size());
    slot[0] = kSlotFresh;
  }
  static std::vector<int32_t> triple(const int32_t* p) { return {p[0], p[1], p[2]}; }
  // Runs the frame step of element i around a brain that does `brain`.
  void step(int i, void (*brain)(ElementRecord&) = nullptr) {
    // Remembering the fields before the brain runs is what lets the step publish the change of an
    // owned element, or undo the brain on one driven elsewhere.
    RememberedFields before = network_remember(el(i));
    if (brain) brain(el(i));
    network_publish_or_apply(i, el(i), before);
  }
};

TEST_F(FrameStepTest, AnOwnedElementPublishesWhatItsBrainDid) {
  el(2).machine_number = 1;
  el(2).sync_flags = 0x733;
  set_position(2, 10, 20, 30);
  el(2).rotation_x = 184000;
  el(2).rotation_z = 100;
  give_frames(2, 10, 4, 0);
  step(2, [](ElementRecord& e) {
    e.position_x += 5;
    e.position_z -= 5;
    e.rotation_x = 100;       // across the turn, forward
    e.rotation_z = 184300;    // across the turn, backward
    e.flags = 0x1C1;
    e.current_frame += 2 * kObjectRecordBytes;
  });
  // Movement is after minus before, {5, 0, -5}. Turn is the shortest turn with a full turn of
  // 184320 units: 184000 to 100 is 100 - 184000 + 184320 = 420, and 100 to 184300 is 184200 -
  // 184320 = -120. Only the low byte of flags is sent, so 0x1C1 gives 0xC1, and the frame counts
  // the records current_frame moved.
  const OutgoingState& o = net_state().outgoing[2];
  EXPECT_EQ(triple(o.position), (std::vector<int32_t>{15, 20, 25}));
  EXPECT_EQ(triple(o.movement), (std::vector<int32_t>{5, 0, -5}));
  EXPECT_EQ(triple(o.rotation), (std::vector<int32_t>{100, 0, 184300}));
  EXPECT_EQ(triple(o.turn), (std::vector<int32_t>{420, 0, -120}));
  EXPECT_EQ(o.flags, 0xC1);
  EXPECT_EQ(o.frame, 2);
  EXPECT_EQ(el(2).position_x, 15) << "an owned element keeps what its brain did";
}

TEST_F(FrameStepTest, TheHostOwnsMachineZeroElements) {
  el(3).sync_flags = 0x2;
  set_position(3, 1, 2, 3);
  net_state().host = true;
  step(3, [](ElementRecord& e) { e.position_x = 50; });
  EXPECT_EQ(net_state().outgoing[3].position[0], 50);
  // On the client the brain's 60 is undone, and nothing arrived to move the element.
  net_state().host = false;
  step(3, [](ElementRecord& e) { e.position_x = 60; });
  EXPECT_EQ(el(3).position_x, 50) << "on a client, machine 0's element is put back";
}

// Machine 0 is the host's even on a client that has not chosen a number
// yet: the client applies what the host sends for it and publishes nothing.
TEST_F(FrameStepTest, AClientWhoseNumberIsStillZeroTakesMachineZeroElementsFromTheHost) {
  net_state().machine_number = 0;
  el(3).sync_flags = 0x2;
  set_position(3, 1, 2, 3);
  Bytes sent;
  // Only position arrives, 40, 2, 3. With group 0x2 alone the correction shift is 1, so the result
  // is 1 + (39 >> 1) = 20.
  sent.i32(40).i32(2).i32(3);
  receive(3, sent.v);
  step(3, [](ElementRecord& e) { e.position_x = 900; });
  EXPECT_EQ(el(3).position_x, 1 + ((40 - 1) >> 1)) << "put back, then corrected halfway to the host's";
  EXPECT_EQ(net_state().outgoing[3].position[0], 0) << "nothing published";
}

TEST_F(FrameStepTest, AnElementDrivenElsewhereIsPutBackAndMovedByWhatArrived) {
  // Every case starts at position 10, 20, 30, velocity 4, 0, 0 and rotation_x 184000. The brain
  // writes 999 into one field of each kind, so a surviving 999 marks a field outside the element's
  // groups.
  struct Case {
    const char* what;
    int32_t sync_flags;
    std::vector<uint8_t> received;  // empty: nothing arrived
    std::vector<int32_t> position, velocity, rotation, spin;
  } cases[] = {
      // Fields outside the element's groups keep what the brain did.
      {"nothing arrived: restored, then advanced by its velocity", 0x1, {}, {14, 20, 30}, {4, 0, 0}, {999, 0, 0},
       {0, 0, 999}},
      {"movement becomes the velocity", 0x1, Bytes().i32(7).i32(-1).i32(0).v, {17, 19, 30}, {7, -1, 0},
       {999, 0, 0}, {0, 0, 999}},
      {"position moves a quarter of the way (shift 2), then by the velocity", 0x2 | 0x4,
       Bytes().i32(90).i32(20).i32(30).v, {34, 20, 30}, {4, 0, 0}, {999, 0, 0}, {0, 0, 999}},
      {"rotation moves half the short way round (shift 1)", 0x20, Bytes().i32(100).i32(0).i32(0).v,
       {999, 20, 30}, {4, 999, 0}, {184210, 0, 0}, {0, 0, 0}},
      {"rotation change becomes the spin", 0x10, Bytes().i32(-30).i32(0).i32(5).v, {999, 20, 30}, {4, 999, 0},
       {183970, 0, 5}, {-30, 0, 5}},
  };
  // Traced: a quarter of 90 - 10 is 20, and adding velocity 4 gives 34. The short way from 184000
  // to 100 is +420, half of that is 210, so 184210. Spin -30, 0, 5 moves the restored rotation to
  // 183970, 0, 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).machine_number = 2;
    el(1).sync_flags = c.sync_flags;
    set_position(1, 10, 20, 30);
    set_velocity(1, 4, 0, 0);
    el(1).rotation_x = 184000;
    if (!c.received.empty()) receive(1, c.received);
    step(1, [](ElementRecord& e) {
      e.position_x = 999;  // the local brain's moves are undone
      e.velocity_y = 999;
      e.rotation_x = 999;
      e.spin_z = 999;
    });
    EXPECT_EQ(triple(&el(1).position_x), c.position);
    EXPECT_EQ(triple(&el(1).velocity_x), c.velocity);
    EXPECT_EQ(triple(&el(1).rotation_x), c.rotation);
    EXPECT_EQ(triple(&el(1).spin_x), c.spin);
    EXPECT_EQ(net_state().slots[1][0], kSlotEmpty) << "the fresh mark is consumed";
  }
}

// The first step after each message applies it, and the other nine have nothing new. Halving the
// gap per message gives 500, 750 and so on up to 996 after eight, inside the tolerance of 8.
TEST_F(FrameStepTest, CorrectionsTenFramesApartSettleOnTheSendersPosition) {
  el(1).machine_number = 2;
  el(1).sync_flags = 0x3;
  set_position(1, 0, 0, 0);
  set_velocity(1, 0, 0, 0);
  for (int message = 0; message < 8; ++message) {
    // Movement comes before position in a record, as the groups 0x1 and 0x2 order them.
    receive(1, Bytes().i32(0).i32(0).i32(0).i32(1000).i32(0).i32(0).v);  // standing still at 1000
    for (int frame = 0; frame < 10; ++frame) {
      step(1);
      ASSERT_LE(el(1).position_x, 1000) << "never past the sender, message " << message;
    }
  }
  EXPECT_NEAR(el(1).position_x, 1000, 8);
  EXPECT_EQ(el(1).velocity_x, 0);
}

// Global so the hook, a lambda with no capture, can count starts.
int g_sounds_started = 0;

TEST_F(FrameStepTest, StatusBitsSnapAnElementThatTurnsOnAndFramesStayInRange) {
  subsystem_hooks().element_sound_start = [](ElementRecord&) { ++g_sounds_started; };
  g_sounds_started = 0;
  el(1).machine_number = 2;
  el(1).sync_flags = 0x102;
  set_position(1, 10, 20, 30);
  set_velocity(1, 4, 4, 4);
  give_frames(1, 20, 3, 0);
  el(1).current_frame += kObjectRecordBytes;
  // The on bit arriving for an element that turns on snaps position to 7, 8, 9 instead of
  // correcting halfway. It also zeroes velocity, rewinds to first_frame and starts the sound once.
  receive(1, Bytes().i32(7).i32(8).i32(9).u8(flag::kOn | flag::kVisible).v);
  step(1);
  EXPECT_EQ(triple(&el(1).position_x), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(triple(&el(1).velocity_x), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(el(1).flags & flag::kOn, flag::kOn);
  EXPECT_EQ(el(1).flags & flag::kVisible, 0) << "bit 8 takes over the on bit alone";
  EXPECT_EQ(el(1).current_frame, el(1).first_frame);
  EXPECT_EQ(g_sounds_started, 1);

  // With 0x600 a record is the flags byte, then a frame number. Numbers 0 and 2 are taken, while
  // 3, -1 and 1000000 fall back to the first record.
  el(1).sync_flags = 0x600;
  const int32_t first = el(1).first_frame;
  struct Case {
    int32_t number;
    int32_t frame;  // afterwards, from the first
  } frames[] = {{2, 2}, {0, 0}, {3, 0}, {-1, 0}, {1000000, 0}};
  for (const Case& c : frames) {
    el(1).current_frame = first;
    receive(1, Bytes().u8(flag::kVisible).i32(c.number).v);
    step(1);
    EXPECT_EQ((el(1).current_frame - first) / kObjectRecordBytes, c.frame) << "received frame " << c.number;
    EXPECT_EQ(el(1).flags & flag::kVisible, flag::kVisible);
  }
}

// kNetworkStartCountdown calls apply nothing and leave the slot fresh. The next call corrects 10
// halfway to 30, giving 20.
TEST_F(FrameStepTest, ElementUpdateSynchronisesOnlyAfterTheStartFrames) {
  el(1).machine_number = 2;
  el(1).sync_flags = 0x2;
  set_position(1, 10, 0, 0);
  receive(1, Bytes().i32(30).i32(0).i32(0).v);
  loader_state().network_start_countdown = kNetworkStartCountdown;
  for (int k = 0; k < kNetworkStartCountdown; ++k) element_update();
  EXPECT_EQ(el(1).position_x, 10);
  EXPECT_EQ(net_state().slots[1][0], kSlotFresh) << "nothing is applied in the first frames";
  element_update();
  EXPECT_EQ(el(1).position_x, 20);
  net_state().connected = false;
  element_update();
  EXPECT_EQ(el(1).position_x, 20) << "an unconnected machine applies nothing";
}

// A full turn is 184320 units. Exactly half, 92160, stays positive while one more becomes -92159,
// and whole turns are removed first, so 368640 + 7 gives 7.
TEST_F(FrameStepTest, ShortestTurnWrapsAtHalfATurn) {
  struct Case {
    int32_t from, to, turn;
  } cases[] = {{0, 100, 100}, {100, 0, -100}, {184000, 100, 420}, {100, 184300, -120},
               {0, 92160, 92160}, {0, 92161, -92159}, {-184320, 5, 5}, {0, 368640 + 7, 7}};
  for (const Case& c : cases) EXPECT_EQ(shortest_turn(c.from, c.to), c.turn) << c.from << " to " << c.to;
}

}  // namespace
}  // namespace vexor::test
