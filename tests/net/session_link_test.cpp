// The session as the game uses it: the receive thread and its stop, host
// migration, the send schedule (every 90 frames, at once after a message
// from every active peer), the decay of the activity counters, machines
// that leave and stop counting at once, malformed
// messages that leave the session running, and shared globals refreshed by
// global_set.
#include "net/session_link.h"

#include <gtest/gtest.h>

#include "builtins/element_state.h"
#include "builtins/network_builtins.h"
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
    n.owners[2] = 4;
  }
  size_t sends() const { return hub_.sent_by(kHere).size(); }
  void frame() {
    ++run_state().step_counter;
    net::exchange_step();
  }
  int32_t activity(int machine) {
    NetState& n = net_state();
    std::lock_guard<std::mutex> hold(n.lock);
    return n.activity[static_cast<size_t>(machine)];
  }
  int32_t active_peers() {
    NetState& n = net_state();
    std::lock_guard<std::mutex> hold(n.lock);
    return n.active_peers;
  }
  // `from` sends one game message as `machine`; returns once the engine has
  // counted it.
  void send_as(session::Session& from, int machine) {
    const int32_t before = activity(machine);
    from.broadcast(Bytes().i32(kKey).u16(static_cast<uint16_t>(machine)).v, session::Delivery::kLatestState);
    ASSERT_TRUE(wait_for([&] { return activity(machine) > before; })) << "machine " << machine;
  }
  // Every 128 frames the counters above 1 are the active peers.
  void recount() {
    run_state().step_counter = 127;
    frame();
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

// A player leaves the session: the machine number it sent as stops counting
// as an active peer at once, unless another player still sends as it.
struct Departure {
  const char* what;
  int own;                 // the engine's machine number
  int leaving, staying;    // the numbers the two other players send as
  int32_t active_before;   // after the recount
  int32_t leaving_after;   // the leaving number's counter once it has gone
  int32_t status_after;    // machine_status of the leaving number then
  int32_t active_after;
  bool sends_at_once;      // the one message from the player who stays is now enough
};

class DepartureTest : public SessionLinkTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(DepartureTest, APlayerThatLeavesStopsCountingAtOnceUnlessItsNumberIsStillInUse) {
  const Departure& c = GetParam();
  open();
  auto third = peer();
  ASSERT_TRUE(third);
  NetState& n = net_state();
  n.machine_number = c.own;
  for (int k = 0; k < 3; ++k) {
    send_as(*other_, c.leaving);
    send_as(*third, c.staying);
  }
  recount();
  ASSERT_EQ(active_peers(), c.active_before);
  ASSERT_EQ(sends(), 1u) << "the recount frame sent";
  send_as(*third, c.staying);  // heard from since that send
  const size_t sent = sends();
  if (c.active_before == 2) {
    frame();
    ASSERT_EQ(sends(), sent) << "one of two active peers is not enough";
  }

  other_.reset();  // leaves the session
  // A text changes no counter; once it is queued the departure notice
  // before it has been taken.
  third->broadcast(Bytes().i32(0).i32(1).text("x").u8(0).v, session::Delivery::kInOrder);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return !n.texts.empty();
  }));
  EXPECT_EQ(activity(c.leaving), c.leaving_after);
  EXPECT_EQ(builtin_machine_status(c.leaving, 0, 0, 0, 0, 0), c.status_after);
  EXPECT_EQ(active_peers(), c.active_after);
  if (c.sends_at_once) {
    frame();
    EXPECT_EQ(sends(), sent + 1) << "the player who stays has been heard from: the next frame sends";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepartureTest,
    ::testing::Values(Departure{"its own number", 0, 4, 5, 2, 0, 0, 1, true},
                      Departure{"a number another player also sends as", 0, 4, 4, 1, 4, 4, 1, false},
                      Departure{"the engine's own number: its status goes back to 1", 3, 3, 5, 2, 0, 1, 1, true}),
    [](const ::testing::TestParamInfo<Departure>& info) {
      return std::string(info.index == 0 ? "OwnNumber" : info.index == 1 ? "SharedNumber" : "EnginesNumber");
    });

TEST_F(SessionLinkTest, AfterAHostMigrationTheOldHostsMachineStopsCounting) {
  auto first = peer();  // hosts, as machine 0
  ASSERT_TRUE(first);
  host_here(false);
  auto third = peer();
  ASSERT_TRUE(third);
  NetState& n = net_state();
  n.session_key = kKey;
  n.machine_number = 1;
  for (int k = 0; k < 3; ++k) {
    send_as(*first, 0);
    send_as(*third, 2);
  }
  recount();
  ASSERT_EQ(n.active_peers, 2);
  hub_.drop_host("game");
  ASSERT_TRUE(wait_for([] { return net_state().host.load(); }));
  EXPECT_EQ(activity(0), 0);
  EXPECT_EQ(activity(2), 1) << "halved once, still there";
  std::lock_guard<std::mutex> hold(n.lock);
  EXPECT_EQ(n.active_peers, 1);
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

// Element 2 belongs to machine 0 (the host), element 3 to machine 4. A
// number belongs to the player that first sent with it, machine 0 to
// whoever hosts: a record from anyone else claiming the number counts as
// activity but moves nothing, until the number's player leaves or the
// host changes.
TEST_F(SessionLinkTest, OnlyThePlayerBoundToANumberOrTheHostMovesItsElements) {
  auto boss = peer();  // player 1 hosts
  ASSERT_TRUE(boss);
  auto four = peer();  // player 2, the first to send as machine 4
  ASSERT_TRUE(four);
  host_here(false);     // player 3
  auto liar = peer();  // player 4
  ASSERT_TRUE(liar);
  NetState& n = net_state();
  n.session_key = kKey;
  n.machine_number = 9;
  {
    std::lock_guard<std::mutex> hold(n.lock);
    n.last_element = 3;
    n.sync_flags[2] = n.sync_flags[3] = 0x2;
    n.owners[2] = 0;
    n.owners[3] = 4;
  }
  // The x the engine took for `element` from one message, or -1.
  auto moved = [&](session::Session& from, int machine, int element, int32_t x) -> int32_t {
    const int32_t before = activity(machine);
    from.broadcast(Bytes().i32(kKey).u16(static_cast<uint16_t>(machine)).i32(element).i32(x).i32(0).i32(0).v,
                   session::Delivery::kLatestState);
    EXPECT_TRUE(wait_for([&] { return activity(machine) > before; })) << "machine " << machine << ", x " << x;
    std::lock_guard<std::mutex> hold(n.lock);
    auto& slot = n.slots[static_cast<size_t>(element)];
    const int32_t got = slot[0] == kSlotFresh ? slot[1] : -1;
    slot[0] = kSlotEmpty;
    return got;
  };
  EXPECT_EQ(moved(*four, 4, 3, 11), 11) << "the first to send as 4";
  EXPECT_EQ(moved(*liar, 4, 3, 99), -1) << "a second player as 4";
  EXPECT_EQ(activity(4), 2) << "it still counts for the number";
  EXPECT_EQ(moved(*liar, 0, 2, 99), -1) << "a player that does not host, as 0";
  EXPECT_EQ(moved(*boss, 0, 2, 22), 22) << "the host";
  EXPECT_EQ(moved(*boss, 5, 3, 99), -1) << "the host as another number moves no element of 4";

  four.reset();  // leaves: number 4 is free again
  ASSERT_TRUE(wait_for([&] { return activity(4) == 0; })) << "its departure has been taken";
  EXPECT_EQ(moved(*liar, 4, 3, 33), 33) << "the next to send as 4 takes it";
  hub_.drop_host("game");  // the engine, player 3, is now the lowest: it hosts
  ASSERT_TRUE(wait_for([] { return net_state().host.load(); }));
  EXPECT_EQ(moved(*liar, 0, 2, 44), -1) << "machine 0's elements are the new host's own";
}

// A host may relay messages from any sender id it likes: the engine keeps
// the machine numbers of at most twice the player limit.
TEST_F(SessionLinkTest, SenderIdsAHostMakesUpAreKeptWithinABound) {
  host_here();
  NetState& n = net_state();
  n.session_key = kKey;
  for (session::PlayerId from = 1000; from < 3000; ++from)
    hub_.inject(kHere, from, Bytes().i32(kKey).u16(static_cast<uint16_t>(from % 100 + 1)).v);
  hub_.inject(kHere, 5, Bytes().i32(0).i32(1).text("end").u8(0).v);
  ASSERT_TRUE(wait_for([&n] {
    std::lock_guard<std::mutex> hold(n.lock);
    return !n.texts.empty();
  }));
  EXPECT_GT(net::tracked_players(), 0u);
  EXPECT_LE(net::tracked_players(), 2u * session::kMaxPlayers);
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
