// The session as the game uses it: the receive thread and its stop, host
// migration, the send schedule (every 90 frames, at once after a message
// from every active peer), the decay of the activity counters, malformed
// messages that leave the session running, and shared globals refreshed by
// global_set.
#include "net/session_link.h"

#include <gtest/gtest.h>

#include "builtins/element_state.h"
#include "core/arena.h"
#include "core/net_state.h"
#include "core/run_state.h"
#include "net/net_fixture.h"
#include "world/project_loader.h"

namespace vexor::test {
namespace {

constexpr int32_t kKey = 0x3030;
constexpr session::PlayerId kHere = 1;  // the engine hosts first on the hub

class SessionLinkTest : public NetTest {
 protected:
  void open() {
    host_here();
    other_ = peer();
    ASSERT_TRUE(other_);
    NetState& n = net_state();
    std::lock_guard<std::mutex> hold(n.lock);
    n.session_key = kKey;
    n.last_element = 3;
    n.sync_flags[2] = 0x2;
  }
  size_t sends() const { return hub_.sent_by(kHere).size(); }
  void frame() {
    ++run_state().step_counter;
    net::exchange_step();
  }
  std::unique_ptr<session::Session> other_;
};

TEST_F(SessionLinkTest, GameMessagesGoEveryNinetyFramesAsLatestState) {
  open();
  std::vector<int> sent_at;
  for (int f = 1; f <= 181; ++f) {
    const size_t before = sends();
    frame();
    if (sends() != before) sent_at.push_back(f);
  }
  EXPECT_EQ(sent_at, (std::vector<int>{1, 91, 181}));
  for (session::Delivery d : hub_.deliveries_of(kHere)) EXPECT_EQ(d, session::Delivery::kLatestState);
  session::Message m;
  ASSERT_TRUE(other_->receive(&m, 2000));
  EXPECT_EQ(m.bytes, (std::vector<uint8_t>{0x30, 0x30, 0, 0, 0, 0})) << "key and machine number, nothing owned";
}

TEST_F(SessionLinkTest, ActivityDecaysEvery128FramesAndCountsActivePeers) {
  open();
  NetState& n = net_state();
  {
    std::lock_guard<std::mutex> hold(n.lock);
    n.activity[0] = 5;
    n.activity[7] = 3;
    n.activity[9] = 1;
  }
  run_state().step_counter = 126;
  frame();  // 127
  EXPECT_EQ(n.activity[0], 5);
  frame();  // 128
  EXPECT_EQ(n.active_peers, 2) << "counters above 1 before halving";
  EXPECT_EQ(n.activity[0], 2);
  EXPECT_EQ(n.activity[7], 1);
  EXPECT_EQ(n.activity[9], 0);
  run_state().step_counter = 255;
  frame();  // 256
  EXPECT_EQ(n.active_peers, 1);
}

TEST_F(SessionLinkTest, SendsAtOnceAfterAMessageFromEveryActivePeer) {
  open();
  NetState& n = net_state();
  frame();  // the first send; the countdown starts at 90
  {
    std::lock_guard<std::mutex> hold(n.lock);
    n.active_peers = 2;
  }
  const std::vector<uint8_t> game = Bytes().i32(kKey).u16(4).v;
  other_->broadcast(game, session::Delivery::kLatestState);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return n.received_since_send == 1;
  }));
  frame();
  EXPECT_EQ(sends(), 1u) << "one of two peers heard from";
  other_->broadcast(game, session::Delivery::kLatestState);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return n.send_countdown == 0;
  }));
  frame();
  EXPECT_EQ(sends(), 2u);
  frame();
  EXPECT_EQ(sends(), 2u) << "then the countdown runs again";
}

TEST_F(SessionLinkTest, BeforeAnyPeerIsActiveEveryMessageIsAnsweredAtTheNextFrame) {
  open();
  NetState& n = net_state();
  frame();  // the first send; the countdown starts at 90
  ASSERT_EQ(n.active_peers, 0);
  other_->broadcast(Bytes().i32(kKey).u16(4).v, session::Delivery::kLatestState);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return n.send_countdown == 0;
  }));
  frame();
  EXPECT_EQ(sends(), 2u);
}

TEST_F(SessionLinkTest, ReceiveThreadAppliesMessagesSurvivesJunkAndStopsWhenWoken) {
  open();
  NetState& n = net_state();
  const std::vector<std::vector<uint8_t>> junk = {
      {}, {1}, {1, 2, 3}, Bytes().i32(kKey).v, Bytes().i32(kKey).u16(4).i32(2).i32(1).v,
      Bytes().i32(kKey).u16(4).i32(-1).i32(0x7FFFFFFF).v, Bytes().i32(0).v, Bytes().i32(0).i32(1).text("x").v,
      std::vector<uint8_t>(session::kMaxMessageBytes, 0xFF),
  };
  for (const auto& bytes : junk) hub_.inject(kHere, 2, bytes);
  other_->broadcast(Bytes().i32(kKey).u16(4).i32(2).i32(11).i32(12).i32(13).v, session::Delivery::kLatestState);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return n.slots[2][0] == kSlotFresh;
  }));
  {
    std::lock_guard<std::mutex> hold(n.lock);
    EXPECT_EQ(n.slots[2][1], 11);
    EXPECT_EQ(n.slots[2][3], 13);
  }
  EXPECT_TRUE(n.mismatch) << "the all-0xFF message carries another key";
  net::close_session();
  EXPECT_FALSE(n.connected);
  EXPECT_FALSE(net::session_open());
}

TEST_F(SessionLinkTest, HostMigrationMakesAClientTheHost) {
  auto first = peer();  // hosts before the engine joins
  ASSERT_TRUE(first);
  host_here(false);
  EXPECT_FALSE(net_state().host);
  hub_.drop_host("game");
  EXPECT_TRUE(wait_for([] { return net_state().host.load(); }));
}

TEST_F(SessionLinkTest, GlobalSetRefreshesGlobalsOtherMachinesOwn) {
  open();
  NetState& n = net_state();
  n.machine_number = 2;
  {
    std::lock_guard<std::mutex> hold(n.lock);
    n.shared = {{5 << 16 | 10, 50}, {0 << 16 | 11, 60}, {2 << 16 | 12, 70}};
  }
  struct Case {
    const char* what;
    bool host;
    int32_t countdown;
    int32_t g10, g11, g12;
  } cases[] = {
      {"client after the start frames", false, 0, 50, 60, 0},
      {"host: machine 0's globals are its own", true, 0, 50, 0, 0},
      {"during the start frames nothing is refreshed", false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena().globals[10] = arena().globals[11] = arena().globals[12] = 0;
    n.host = c.host;
    loader_state().network_start_countdown = c.countdown;
    builtin_global_set(100, 1, 0, 0, 0, 0);
    EXPECT_EQ(arena().globals[100], 1);
    EXPECT_EQ(arena().globals[10], c.g10);
    EXPECT_EQ(arena().globals[11], c.g11);
    EXPECT_EQ(arena().globals[12], c.g12);
  }
}

}  // namespace
}  // namespace vexor::test
