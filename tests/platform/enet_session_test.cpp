// Sessions over ENet on the loopback address: several players in one
// process, each on its own port, with timeouts short enough that a vanished
// host is noticed within a second.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/session/control_wire.h"
#include "platform/session/enet_provider.h"
#include "platform/session/enet_session.h"
#include "support/enet_flood.h"
#include "support/enet_raw_peer.h"

namespace vexor::session {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using test::RawEnetPeer;

constexpr EnetTiming kQuick{.peer_timeout_ms = 600, .keep_alive_ms = 100, .connect_timeout_ms = 1500,
                            .migration_wait_ms = 1500};
constexpr int kPatienceMs = 4000;  // for what should happen well before
constexpr int kQuietMs = 250;      // nothing more arrives after this

// A port nothing listens on at the moment of asking.
uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t size = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

bool eventually(const std::function<bool()>& done) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Every message until none has come for kQuietMs.
std::vector<Message> take_all(Session& s) {
  std::vector<Message> out;
  Message m;
  while (s.receive(&m, kQuietMs)) out.push_back(m);
  return out;
}

// Messages until one of `kind` from `from` arrives; all taken are kept.
bool await(Session& s, MessageKind kind, PlayerId from, std::vector<Message>* log) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  Message m;
  while (Clock::now() < end) {
    if (!s.receive(&m, 50)) continue;
    log->push_back(m);
    if (m.kind == kind && m.from == from) return true;
  }
  return false;
}

size_t count(const std::vector<Message>& log, MessageKind kind, PlayerId from) {
  return std::count_if(log.begin(), log.end(), [&](const Message& m) { return m.kind == kind && m.from == from; });
}

std::vector<PlayerId> ids(const Session& s) {
  std::vector<PlayerId> out;
  for (const Player& p : s.players()) out.push_back(p.id);
  return out;
}

class EnetSessionTest : public ::testing::Test {
 protected:
  // A host and two clients that joined the session found at its address.
  void start_three() {
    port_ = free_port();
    std::string error;
    host_ = provider_->host({"Arena", "Hana", port_}, &error);
    ASSERT_TRUE(host_) << error;
    std::vector<SessionInfo> found = provider_->find_sessions({"127.0.0.1", port_}, 300, &error);
    ASSERT_EQ(found.size(), 1u) << error;
    info_ = found[0];
    a_ = provider_->join({info_, "Aki"}, &error);
    ASSERT_TRUE(a_) << error;
    b_ = provider_->join({info_, "Bo"}, &error);
    ASSERT_TRUE(b_) << error;
    ASSERT_TRUE(eventually([&] { return ids(*host_).size() == 3 && ids(*a_).size() == 3; }));
  }

  // "Pat" joining a raw peer that listens on port_ as if it hosted.
  std::future<std::unique_ptr<Session>> join_raw_host() {
    return std::async(std::launch::async, [this] {
      std::string error;
      return provider_->join({{"Fake", "127.0.0.1", port_, 1}, "Pat"}, &error);
    });
  }

  std::unique_ptr<Provider> provider_ = make_enet_provider(kQuick);
  uint16_t port_ = 0;
  SessionInfo info_;
  std::unique_ptr<Session> host_, a_, b_;
};

TEST_F(EnetSessionTest, PlayersJoinBySessionFoundAtAnAddressAndShareOneRoster) {
  start_three();
  EXPECT_EQ(info_.name, "Arena");
  EXPECT_EQ(info_.address, "127.0.0.1");
  EXPECT_EQ(info_.port, port_);
  EXPECT_EQ(info_.players, 1);

  EXPECT_TRUE(host_->is_host());
  EXPECT_FALSE(a_->is_host());
  EXPECT_FALSE(b_->is_host());
  EXPECT_EQ(host_->local_player(), 1u);
  EXPECT_EQ(a_->local_player(), 2u);
  EXPECT_EQ(b_->local_player(), 3u);
  for (Session* s : {host_.get(), a_.get(), b_.get()}) {
    std::vector<Player> roster = s->players();
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster[0].name, "Hana");
    EXPECT_EQ(roster[1].name, "Aki");
    EXPECT_EQ(roster[2].name, "Bo");
  }
  // Those already there hear of each newcomer; a newcomer hears of no one.
  std::vector<Message> host_log = take_all(*host_), a_log = take_all(*a_), b_log = take_all(*b_);
  EXPECT_EQ(count(host_log, MessageKind::kPlayerJoined, 2), 1u);
  EXPECT_EQ(count(host_log, MessageKind::kPlayerJoined, 3), 1u);
  EXPECT_EQ(count(a_log, MessageKind::kPlayerJoined, 3), 1u);
  EXPECT_EQ(host_log.size() + a_log.size() + b_log.size(), 3u);

  std::string error;
  std::vector<SessionInfo> found = provider_->find_sessions({"localhost", port_}, 300, &error);
  ASSERT_EQ(found.size(), 1u) << error;
  EXPECT_EQ(found[0].players, 3);
}

TEST_F(EnetSessionTest, BroadcastsReachEveryOtherPlayerOnceAndNeverTheSender) {
  start_three();
  take_all(*host_);
  take_all(*a_);
  Session* players[] = {host_.get(), a_.get(), b_.get()};
  for (Session* s : players) {
    std::string who = std::to_string(s->local_player());
    EXPECT_TRUE(s->broadcast(text("text " + who), Delivery::kInOrder));
    EXPECT_TRUE(s->broadcast(text("state " + who), Delivery::kLatestState));
  }
  for (Session* s : players) {
    std::vector<Message> log = take_all(*s);
    EXPECT_EQ(log.size(), 4u) << "at player " << s->local_player();
    for (Session* sender : players) {
      PlayerId from = sender->local_player();
      std::string who = std::to_string(from);
      size_t texts = 0, states = 0;
      for (const Message& m : log) {
        EXPECT_EQ(m.kind, MessageKind::kPlayer);
        texts += m.from == from && m.bytes == text("text " + who);
        states += m.from == from && m.bytes == text("state " + who);
      }
      size_t expected = sender == s ? 0 : 1;
      EXPECT_EQ(texts, expected) << from << " to " << s->local_player();
      EXPECT_EQ(states, expected) << from << " to " << s->local_player();
    }
  }
  EXPECT_FALSE(a_->broadcast(Bytes(kMaxMessageBytes + 1), Delivery::kInOrder));
}

TEST_F(EnetSessionTest, TrafficCountsWhatIsHandedToEnetAndWhatCrossesTheWire) {
  start_three();
  take_all(*host_);
  take_all(*a_);
  take_all(*b_);
  const TrafficStats host0 = host_->traffic(), a0 = a_->traffic(), b0 = b_->traffic();
  // Larger than one datagram, so ENet sends it in fragments.
  const Bytes state(3000, 0x5A);
  ASSERT_TRUE(a_->broadcast(state, Delivery::kLatestState));
  std::vector<Message> log;
  ASSERT_TRUE(await(*b_, MessageKind::kPlayer, 2, &log));
  const size_t relayed = wire::encode_relayed(2, state).size();
  ASSERT_GT(relayed, state.size());
  // Wire figures are taken from ENet after each turn of a service loop, and
  // a sender's loop may still be waiting when the message is relayed on.
  EXPECT_TRUE(eventually([&] {
    const TrafficStats host = host_->traffic(), a = a_->traffic(), b = b_->traffic();
    return a.handed_bytes - a0.handed_bytes == state.size() && host.handed_bytes - host0.handed_bytes == relayed &&
           a.wire_sent_bytes - a0.wire_sent_bytes >= state.size() &&
           host.wire_received_bytes - host0.wire_received_bytes >= state.size() &&
           host.wire_sent_bytes - host0.wire_sent_bytes >= relayed &&
           b.wire_received_bytes - b0.wire_received_bytes >= relayed;
  }));
  const TrafficStats host1 = host_->traffic(), a1 = a_->traffic(), b1 = b_->traffic();
  EXPECT_EQ(a1.handed_messages - a0.handed_messages, 1u) << "to the host only";
  EXPECT_EQ(host1.handed_messages - host0.handed_messages, 1u) << "relayed to the one other player";
  EXPECT_EQ(b1.handed_bytes, b0.handed_bytes) << "b sent nothing";
  // On the wire: the payload and ENet's headers, in at least three datagrams.
  EXPECT_GE(a1.wire_sent_bytes - a0.wire_sent_bytes, state.size());
  EXPECT_GE(a1.datagrams_sent - a0.datagrams_sent, 3u);
  EXPECT_GE(host1.wire_received_bytes - host0.wire_received_bytes, state.size());
  EXPECT_GE(host1.wire_sent_bytes - host0.wire_sent_bytes, relayed);
  EXPECT_GE(b1.datagrams_received - b0.datagrams_received, 3u);
}

TEST_F(EnetSessionTest, InOrderTextsArriveInTheOrderSent) {
  start_three();
  take_all(*host_);
  take_all(*a_);
  constexpr int kTexts = 300;
  for (int i = 0; i < kTexts; ++i) ASSERT_TRUE(b_->broadcast(text(std::to_string(i)), Delivery::kInOrder));
  for (Session* s : {host_.get(), a_.get()}) {
    std::vector<Message> log = take_all(*s);
    ASSERT_EQ(log.size(), static_cast<size_t>(kTexts));
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(log[i].bytes, text(std::to_string(i))) << i;
  }
}

TEST_F(EnetSessionTest, PlayersWhoLeaveOrVanishAreAnnouncedToTheOthers) {
  start_three();
  take_all(*host_);
  take_all(*a_);
  b_.reset();
  std::vector<Message> host_log, a_log;
  EXPECT_TRUE(await(*host_, MessageKind::kPlayerLeft, 3, &host_log));
  EXPECT_TRUE(await(*a_, MessageKind::kPlayerLeft, 3, &a_log));
  EXPECT_TRUE(eventually([&] { return ids(*a_) == std::vector<PlayerId>{1, 2}; }));
  EXPECT_EQ(ids(*host_), (std::vector<PlayerId>{1, 2}));
  // One that drops off the network is noticed by the timeout.
  ASSERT_TRUE(end_without_goodbye(*a_));
  EXPECT_TRUE(await(*host_, MessageKind::kPlayerLeft, 2, &host_log));
  EXPECT_EQ(ids(*host_), (std::vector<PlayerId>{1}));
  EXPECT_FALSE(a_->broadcast(text("late"), Delivery::kInOrder));
}

TEST_F(EnetSessionTest, WhenTheHostGoesTheLowestRemainingIdTakesOver) {
  struct Case {
    const char* how;
    bool vanish;
  } cases[] = {{"host vanishes", true}, {"host leaves", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    start_three();
    take_all(*a_);
    take_all(*b_);
    if (c.vanish)
      ASSERT_TRUE(end_without_goodbye(*host_));
    else
      host_.reset();
    std::vector<Message> a_log, b_log;
    EXPECT_TRUE(await(*a_, MessageKind::kHostMigrated, 2, &a_log));
    EXPECT_TRUE(eventually([&] { return ids(*b_) == std::vector<PlayerId>{2, 3}; }));
    EXPECT_TRUE(a_->is_host());
    EXPECT_FALSE(b_->is_host());
    EXPECT_EQ(a_->local_player(), 2u);
    EXPECT_EQ(b_->local_player(), 3u);
    EXPECT_EQ(ids(*a_), (std::vector<PlayerId>{2, 3}));

    ASSERT_TRUE(a_->broadcast(text("from the new host"), Delivery::kInOrder));
    // Texts wait while a player looks for the new host; snapshots would not.
    ASSERT_TRUE(b_->broadcast(text("to the new host"), Delivery::kInOrder));
    EXPECT_TRUE(await(*a_, MessageKind::kPlayer, 3, &a_log));
    EXPECT_TRUE(await(*b_, MessageKind::kPlayer, 2, &b_log));
    for (const std::vector<Message>* log : {&a_log, &b_log}) {
      EXPECT_EQ(count(*log, MessageKind::kPlayerLeft, 1), 1u);
      EXPECT_EQ(count(*log, MessageKind::kPlayerLeft, 3), 0u);
    }
    EXPECT_EQ(count(b_log, MessageKind::kHostMigrated, 2) + count(b_log, MessageKind::kHostMigrated, 3), 0u);
    EXPECT_EQ(a_log.back().bytes, text("to the new host"));
    EXPECT_EQ(b_log.back().bytes, text("from the new host"));

    // Searched for where it was first found, the session answers from its
    // new host, naming the port a newcomer joins it at.
    std::string error;
    std::vector<SessionInfo> found;
    EXPECT_TRUE(eventually([&] {
      found = provider_->find_sessions({"127.0.0.1", port_}, 300, &error);
      return !found.empty();
    })) << error;
    if (found.size() == 1) {
      EXPECT_EQ(found[0].name, "Arena");
      EXPECT_NE(found[0].port, port_);
      EXPECT_EQ(found[0].players, 2);
      std::unique_ptr<Session> newcomer = provider_->join({found[0], "Cy"}, &error);
      EXPECT_TRUE(newcomer) << error;
      EXPECT_TRUE(eventually([&] { return ids(*b_) == std::vector<PlayerId>{2, 3, 4}; }));
    }
    host_.reset();
    a_.reset();
    b_.reset();
  }
}

TEST_F(EnetSessionTest, SearchesFindNothingWhereNoOneHostsAndSayWhenAnAddressIsUnknown) {
  std::string error;
  EXPECT_TRUE(provider_->find_sessions({"127.0.0.1", free_port()}, 300, &error).empty());
  EXPECT_EQ(error, "");
  EXPECT_TRUE(provider_->find_sessions({"no-such-host.invalid", 1234}, 100, &error).empty());
  EXPECT_NE(error, "");
  // A port that is taken cannot be hosted on twice.
  uint16_t port = free_port();
  std::unique_ptr<Session> first = provider_->host({"One", "p", port}, &error);
  ASSERT_TRUE(first) << error;
  error.clear();
  EXPECT_FALSE(provider_->host({"Two", "p", port}, &error));
  EXPECT_NE(error, "");
}

TEST_F(EnetSessionTest, ConnectionsListThisMachinesAddresses) {
  std::vector<Connection> connections = provider_->connections();
  bool loopback = false;
  for (const Connection& c : connections) {
    if (c.label.find("(127.0.0.1)") == std::string::npos) continue;
    loopback = true;
    EXPECT_EQ(c.label.rfind("UDP/IP on ", 0), 0u) << c.label;
    EXPECT_EQ(c.broadcast_address, "");  // searched by address only
  }
  EXPECT_TRUE(loopback);
}

// On the local network by broadcast, where this machine has an interface
// that broadcasts; the question goes out and comes back to the host here.
TEST_F(EnetSessionTest, SearchesOnTheLocalNetworkFindALocalHost) {
  bool can_broadcast = false;
  for (const Connection& c : provider_->connections()) can_broadcast |= !c.broadcast_address.empty();
  if (!can_broadcast) GTEST_SKIP() << "no interface here broadcasts";
  uint16_t port = free_port();
  std::string error;
  std::unique_ptr<Session> host = provider_->host({"Lan", "p", port}, &error);
  ASSERT_TRUE(host) << error;
  std::vector<SessionInfo> found = provider_->find_sessions({"", port}, 500, &error);
  ASSERT_FALSE(found.empty()) << error;
  EXPECT_EQ(found[0].name, "Lan");
  EXPECT_EQ(found[0].port, port);
}

TEST_F(EnetSessionTest, AHostRefusesMalformedControlMessagesAndCarriesOn) {
  port_ = free_port();
  std::string error;
  host_ = provider_->host({"Arena", "Hana", port_}, &error);
  ASSERT_TRUE(host_) << error;
  std::unique_ptr<RawEnetPeer> raw = RawEnetPeer::connect_to(port_, kPatienceMs);
  ASSERT_TRUE(raw);
  Bytes unterminated = {1, 0, 0, 0, 0, 'x', 'y'};
  Bytes overlong = {1, 0, 0, 0, 0};
  overlong.insert(overlong.end(), 400, 'n');
  overlong.push_back(0);
  const Bytes bad[] = {
      {},                                        // empty
      {1, 0, 0},                                 // truncated id
      unterminated,                              // name without its zero
      overlong,                                  // name longer than any
      {1, 0, 0, 0, 0, 'a', 0, 'b'},              // bytes after the name
      wire::encode_roster({1, 2, 3, {{1, 0, 0, "h"}, {2, 0, 0, "c"}}}),  // only a host sends rosters
      {9, 1, 2, 3},                              // no such message
  };
  for (const Bytes& b : bad) raw->send(0, b);
  raw->send(1, text("before saying hello"));
  EXPECT_TRUE(raw->still_connected(kQuietMs));
  EXPECT_TRUE(take_all(*host_).empty());
  EXPECT_EQ(ids(*host_), std::vector<PlayerId>{1});

  // The session goes on: a proper hello from the same connection is taken.
  raw->send(0, wire::encode_hello({0, "Late"}));
  std::optional<RawEnetPeer::Packet> reply = raw->next_packet(kPatienceMs);
  ASSERT_TRUE(reply);
  std::optional<wire::Roster> roster = wire::decode_roster(reply->bytes);
  ASSERT_TRUE(roster);
  EXPECT_EQ(roster->your_id, 2u);
  EXPECT_EQ(host_->players().back().name, "Late");
}

TEST_F(EnetSessionTest, APlayerRefusesWhatALyingHostSends) {
  std::unique_ptr<RawEnetPeer> raw = RawEnetPeer::listen_on(port_ = free_port());
  ASSERT_TRUE(raw);
  std::future<std::unique_ptr<Session>> joining = join_raw_host();
  std::optional<RawEnetPeer::Packet> hello = raw->next_packet(kPatienceMs);
  ASSERT_TRUE(hello);
  std::optional<wire::Hello> h = wire::decode_hello(hello->bytes);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->name, "Pat");
  EXPECT_EQ(h->wanted_id, kSystem);

  Bytes lying = wire::encode_roster({1, 5, 6, {{1, 0, 0, "h"}, {5, 0, 0, "p"}}});
  lying[15 + 4 + 4 + 2 + 1] = 'x';  // the host's name loses its zero
  raw->send(0, lying);
  raw->send(0, wire::encode_roster({1, 4, 6, {{1, 0, 0, "h"}, {5, 0, 0, "p"}}}));  // addressed to no one listed
  raw->send(0, wire::encode_roster({1, 5, 6, {{1, 0, 0, "h"}, {5, 0, 0, "p"}}}));
  std::unique_ptr<Session> player = joining.get();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->local_player(), 5u);
  EXPECT_EQ(ids(*player), (std::vector<PlayerId>{1, 5}));

  raw->send(1, Bytes{1, 0});                            // no sender
  raw->send(1, Bytes{0, 0, 0, 0, 'x'});                 // from the session itself
  raw->send(1, wire::encode_relayed(5, text("echo")));  // its own message back
  raw->send(1, Bytes(4 + kMaxMessageBytes + 1, 1));     // too long
  raw->send(1, wire::encode_relayed(1, text("real")));
  std::vector<Message> log;
  ASSERT_TRUE(await(*player, MessageKind::kPlayer, 1, &log));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].bytes, text("real"));
  EXPECT_TRUE(raw->still_connected(50));
}

SessionHoldings holdings_of(const Session& s) {
  SessionHoldings h;
  EXPECT_TRUE(enet_session_holdings(s, &h));
  return h;
}

// More connections than the endpoint has places, none of which ever says
// hello, and others that say hello without end: the host closes silent
// ones after their wait and pushes the oldest out when too many come from
// one address, so a player still joins while they keep coming.
TEST_F(EnetSessionTest, ConnectionsThatNeverSayHelloAreClosedAndCannotLockPlayersOut) {
  EnetTiming timing = kQuick;
  timing.hello_wait_ms = 300;
  provider_ = make_enet_provider(timing);
  port_ = free_port();
  std::string error;
  host_ = provider_->host({"Arena", "Hana", port_}, &error);
  ASSERT_TRUE(host_) << error;
  std::atomic<bool> stop{false};
  test::FloodResult silent;
  std::thread crowd([&] { silent = test::run_flood({port_, 150, false, 30000, 20000, 0}, &stop); });
  ASSERT_TRUE(eventually([&] { return holdings_of(*host_).strangers >= 8; })) << "the crowd is there";
  a_ = provider_->join({{"Arena", "127.0.0.1", port_, 1}, "Aki"}, &error);
  EXPECT_TRUE(a_) << error;
  stop = true;
  crowd.join();
  EXPECT_GT(silent.closed, 0u) << "the host closed connections that did not say hello";
  EXPECT_LE(holdings_of(*host_).strangers, 32u);
  EXPECT_EQ(ids(*host_), (std::vector<PlayerId>{1, 2}));
  EXPECT_TRUE(eventually([&] { return holdings_of(*host_).strangers == 0; })) << "the last of them closed too";
}

// A stranger that keeps saying hello to a player who does not host (as one
// would that noticed the host gone first) is held once, not once a hello,
// and a player's inbox keeps its bound however much a host relays.
TEST_F(EnetSessionTest, APlayerHoldsOneHelloAStrangerAndBoundedMessagesFromAFloodingHost) {
  std::unique_ptr<RawEnetPeer> raw = RawEnetPeer::listen_on(port_ = free_port());
  ASSERT_TRUE(raw);
  std::future<std::unique_ptr<Session>> joining = join_raw_host();
  ASSERT_TRUE(raw->next_packet(kPatienceMs));
  raw->send(0, wire::encode_roster({1, 5, 6, {{1, 0, 0, "h"}, {5, 0, 0, "p"}}}));
  std::unique_ptr<Session> player = joining.get();
  ASSERT_TRUE(player);

  // The raw host keeps answering while the flood goes on, or the player
  // would count it gone.
  test::FloodResult hellos;
  std::thread flood([&, port = raw->peer_port()] { hellos = test::run_flood({port, 4, true, 1500, 8, 20000}); });
  EXPECT_TRUE(raw->still_connected(1500));
  flood.join();
  EXPECT_GT(hellos.hellos, 1000u);
  SessionHoldings held = holdings_of(*player);
  EXPECT_LE(held.held_hellos, 4u) << "one hello a connection";
  EXPECT_LE(held.strangers, 8u);

  // Nobody takes the messages: the inbox stops at its bound.
  const Bytes big(kMaxMessageBytes, 7);
  for (PlayerId from = 100; from < 400; ++from) raw->send(1, wire::encode_relayed(from, big));
  // The raw peer is serviced between looks, so that its packets go out.
  bool filled = false;
  for (int k = 0; k < 400 && !filled && raw->still_connected(25); ++k)
    filled = holdings_of(*player).inbox_bytes > 3 * 1024 * 1024;
  ASSERT_TRUE(filled);
  raw->still_connected(kQuietMs);
  EXPECT_LE(holdings_of(*player).inbox_bytes, 4u * 1024 * 1024);
}

TEST_F(EnetSessionTest, WakeReleasesAWaitingReceive) {
  port_ = free_port();
  std::string error;
  host_ = provider_->host({"Arena", "Hana", port_}, &error);
  ASSERT_TRUE(host_) << error;
  auto waiting = std::async(std::launch::async, [&] {
    Message m;
    return host_->receive(&m, 60 * 1000);
  });
  host_->wake();
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kPatienceMs)), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  // A wake with no one waiting releases the next receive, and only that one.
  host_->wake();
  Message m;
  EXPECT_FALSE(host_->receive(&m, 60 * 1000));
  ASSERT_TRUE(host_->broadcast(text("x"), Delivery::kInOrder));  // to no one
  EXPECT_FALSE(host_->receive(&m, 50));
}

}  // namespace
}  // namespace vexor::session
