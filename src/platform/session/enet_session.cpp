// The ENet session: a star around the host, which gives out player ids,
// keeps the roster, relays every player message to the other players and
// sends the roster to everyone after each change. Every player's endpoint
// also accepts connections, so that any of them can take over as host.
//
// Sections: channels and limits; the session class; the service loop;
// hosting (hellos, relaying, departures); membership (rosters, losing the
// host, reconnecting); the provider-facing start functions.
#include "platform/session/enet_session.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/session/control_wire.h"
#include "platform/session/discovery.h"
#include "platform/session/host_migration.h"

namespace vexor::session {
namespace {

// One channel per kind of traffic, so that a lost snapshot never holds up a
// text and a text never waits behind the session's own messages:
// control messages and texts reliable, snapshots unreliable but sequenced
// (an older snapshot arriving after a newer one is dropped by ENet).
enum Channel : uint8_t { kControlChannel = 0, kInOrderChannel = 1, kLatestStateChannel = 2, kChannelCount = 3 };

// Why a connection was closed, as ENet carries it with the disconnect.
enum DisconnectReason : uint32_t { kGoodbye = 1, kSessionFull = 2, kTooSlow = 3, kTooMany = 4 };

// Connections that are not players yet take at most this many of the
// endpoint's places, and at most kStrangersPerAddress from one address: a
// newcomer over either limit pushes out the oldest (a silent one first), so
// that a flood of connections never locks the players out.
constexpr size_t kMaxStrangers = 32;
constexpr size_t kStrangersPerAddress = 8;
constexpr size_t kEndpointPeers = kMaxPlayers + kMaxStrangers;

// No session message comes near this; a larger packet is refused by ENet.
constexpr size_t kMaxPacketBytes = 64 * 1024;
// What ENet may hold for one peer while reassembling and ordering its
// packets (its own default is 32 MB a peer).
constexpr size_t kMaxWaitingBytes = 512 * 1024;
// Player messages waiting for the game beyond either figure are dropped;
// notices have their own, larger, count.
constexpr size_t kMaxInbox = 8192;
constexpr size_t kMaxInboxBytes = 4 * 1024 * 1024;
constexpr size_t kMaxInboxNotices = 4 * kMaxInbox;
// Texts held while there is no host to take them.
constexpr size_t kMaxHeldTexts = 1024;
constexpr int kServiceSliceMs = 2;
// How often a new host tries again for the session's discovery port while
// something else holds it.
constexpr int kDiscoveryRetryMs = 500;
constexpr int kGoodbyeMs = 300;

using Clock = std::chrono::steady_clock;

Channel channel_for(Delivery how) { return how == Delivery::kInOrder ? kInOrderChannel : kLatestStateChannel; }

void send_on(ENetPeer* peer, Channel channel, std::span<const uint8_t> bytes) {
  uint32_t flags = channel == kLatestStateChannel ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet && enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
}

void set_timeouts(ENetPeer* peer, int timeout_ms, int keep_alive_ms) {
  auto t = static_cast<enet_uint32>(std::max(timeout_ms, 1));
  enet_peer_timeout(peer, 0, t, t);
  enet_peer_ping_interval(peer, static_cast<enet_uint32>(std::max(keep_alive_ms, 1)));
}

void ensure_enet() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

class EnetSession;
// The session whose service thread is running; ENet's packet hook has no
// room for a pointer of its own.
thread_local EnetSession* t_serving = nullptr;

class EnetSession final : public Session {
 public:
  // `discovery_port`: where searchers found the session; a player that
  // takes over as host answers there as well as on its own endpoint.
  EnetSession(ENetHost* endpoint, const EnetTiming& timing, std::string session_name, std::string player_name,
              uint16_t discovery_port);
  ~EnetSession() override { stop(false); }
  EnetSession(const EnetSession&) = delete;
  EnetSession& operator=(const EnetSession&) = delete;

  bool is_host() const override;
  PlayerId local_player() const override;
  PlayerId host_player() const override;
  std::vector<Player> players() const override;
  bool broadcast(std::span<const uint8_t> bytes, Delivery how) override;
  bool receive(Message* out, int timeout_ms) override;
  void wake() override;
  TrafficStats traffic() const override;

  void start_hosting();
  bool start_joining(const ENetAddress& address, std::string* error);
  // Ends the service thread; a vanishing session closes its endpoint
  // without telling anyone.
  void stop(bool vanish);
  // Answers a discovery question that reached the endpoint.
  bool answer_query(ENetHost* endpoint);
  // Answers questions at the session's discovery port when this player
  // took over and listens elsewhere.
  void serve_discovery_port(Clock::time_point now);
  SessionHoldings holdings() const;

  // For a session driven without its service thread (see EnetPacketDriver).
  void start_offline(bool hosting);
  void handle(ENetEvent& event, Clock::time_point now);
  void check_deadlines(Clock::time_point now);
  // Copies the sizes of the service thread's containers for holdings().
  void count_holdings();
  ENetHost* endpoint() const { return endpoint_; }

 private:
  enum class Phase { kJoining, kMember, kReconnecting, kHosting, kFailed };
  struct Outgoing {
    std::vector<uint8_t> bytes;
    Delivery how;
  };
  // A connection that has not said hello, or, on a player that does not
  // host, one whose hello waits until this player takes over.
  struct Stranger {
    ENetPeer* peer = nullptr;
    Clock::time_point connected_at{};
    std::optional<wire::Hello> hello;
  };

  void run();
  // Hands one packet to ENet for a peer, counting it.
  void send(ENetPeer* peer, Channel channel, std::span<const uint8_t> bytes);
  // Moves ENet's own counters into ours before they can wrap.
  void collect_wire_counts();
  void send_queued();
  void send_player(const Outgoing& item);
  void flush_held_texts();
  void on_connect(ENetPeer* peer, Clock::time_point now);
  void drop_stranger(size_t index, DisconnectReason why);
  std::vector<Stranger>::iterator stranger(ENetPeer* peer);
  void on_receive(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
  void on_disconnect(ENetPeer* peer, uint32_t reason);
  void close_endpoint(bool vanish);

  // Hosting.
  void accept_hello(ENetPeer* peer, const wire::Hello& hello);
  void relay(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
  void drop_player(PlayerId id);
  void send_roster_to_all();
  void become_host();
  void end_migration_wait();
  bool awaiting_returns() const;
  // What a searcher is told; nullopt unless this player hosts.
  std::optional<wire::Answer> session_answer() const;

  // Membership.
  void apply_roster(const wire::Roster& roster);
  void lose_host(PlayerId gone);
  void post(Message message);  // with mu_ held

  const EnetTiming timing_;
  const std::string session_name_;
  const std::string player_name_;
  uint16_t listen_port_ = 0;
  const uint16_t discovery_port_;

  // Owned by the service thread once it runs.
  std::unique_ptr<DiscoveryResponder> responder_;
  Clock::time_point next_responder_try_{};
  ENetHost* endpoint_;
  ENetPeer* host_peer_ = nullptr;
  std::map<ENetPeer*, PlayerId> attached_;
  // Connections that have not become players, oldest first; see on_connect.
  std::vector<Stranger> strangers_;
  std::deque<Outgoing> held_texts_;
  PlayerId next_id_ = 2;
  PlayerId reconnect_target_ = kSystem;
  bool migrating_ = false;
  Clock::time_point deadline_{};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool vanish_ = false;

  // Shared with the game's threads.
  mutable std::mutex mu_;
  std::condition_variable inbox_ready_;
  std::condition_variable phase_changed_;
  std::vector<wire::RosterEntry> roster_;
  PlayerId local_id_ = kSystem;
  PlayerId host_id_ = kSystem;
  Phase phase_ = Phase::kJoining;
  std::string join_error_;
  SessionHoldings served_counts_;  // the service thread's figures, see count_holdings
  std::deque<Message> inbox_;
  size_t inbox_bytes_ = 0;    // of the player messages in it
  size_t inbox_notices_ = 0;
  std::deque<Outgoing> outbox_;
  bool woken_ = false;
  bool gone_ = false;

  // Written by the service thread, read by anyone.
  std::atomic<uint64_t> handed_bytes_{0};
  std::atomic<uint64_t> handed_messages_{0};
  std::atomic<uint64_t> wire_sent_bytes_{0};
  std::atomic<uint64_t> wire_received_bytes_{0};
  std::atomic<uint64_t> datagrams_sent_{0};
  std::atomic<uint64_t> datagrams_received_{0};
};

int intercept_queries(ENetHost* endpoint, ENetEvent*) {
  if (!wire::is_query({endpoint->receivedData, endpoint->receivedDataLength})) return 0;
  if (t_serving) t_serving->answer_query(endpoint);
  return 1;
}

EnetSession::EnetSession(ENetHost* endpoint, const EnetTiming& timing, std::string session_name,
                         std::string player_name, uint16_t discovery_port)
    : timing_(timing),
      session_name_(std::move(session_name)),
      player_name_(std::move(player_name)),
      discovery_port_(discovery_port),
      endpoint_(endpoint) {
  endpoint_->intercept = &intercept_queries;
  endpoint_->maximumPacketSize = kMaxPacketBytes;
  endpoint_->maximumWaitingData = kMaxWaitingBytes;
  ENetAddress bound{};
  if (enet_socket_get_address(endpoint_->socket, &bound) == 0) listen_port_ = bound.port;
}

bool EnetSession::is_host() const {
  std::lock_guard lock(mu_);
  return phase_ == Phase::kHosting;
}

PlayerId EnetSession::local_player() const {
  std::lock_guard lock(mu_);
  return local_id_;
}

PlayerId EnetSession::host_player() const {
  std::lock_guard lock(mu_);
  return host_id_;
}

SessionHoldings EnetSession::holdings() const {
  std::lock_guard lock(mu_);
  SessionHoldings h = served_counts_;
  h.roster = roster_.size();
  h.inbox_messages = inbox_.size();
  h.inbox_bytes = inbox_bytes_;
  return h;
}

std::vector<Player> EnetSession::players() const {
  std::lock_guard lock(mu_);
  std::vector<Player> out;
  for (const wire::RosterEntry& e : roster_) out.push_back({e.id, e.name});
  return out;
}

bool EnetSession::broadcast(std::span<const uint8_t> bytes, Delivery how) {
  if (bytes.size() > kMaxMessageBytes) return false;
  std::lock_guard lock(mu_);
  if (gone_) return false;
  outbox_.push_back({{bytes.begin(), bytes.end()}, how});
  return true;
}

bool EnetSession::receive(Message* out, int timeout_ms) {
  std::unique_lock lock(mu_);
  inbox_ready_.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)),
                        [this] { return woken_ || !inbox_.empty(); });
  if (woken_) {
    woken_ = false;
    return false;
  }
  if (inbox_.empty()) return false;
  *out = std::move(inbox_.front());
  inbox_.pop_front();
  if (out->kind == MessageKind::kPlayer) inbox_bytes_ -= out->bytes.size();
  else --inbox_notices_;
  return true;
}

void EnetSession::wake() {
  std::lock_guard lock(mu_);
  woken_ = true;
  inbox_ready_.notify_all();
}

TrafficStats EnetSession::traffic() const {
  TrafficStats t;
  t.handed_bytes = handed_bytes_.load();
  t.handed_messages = handed_messages_.load();
  t.wire_sent_bytes = wire_sent_bytes_.load();
  t.wire_received_bytes = wire_received_bytes_.load();
  t.datagrams_sent = datagrams_sent_.load();
  t.datagrams_received = datagrams_received_.load();
  return t;
}

void EnetSession::send(ENetPeer* peer, Channel channel, std::span<const uint8_t> bytes) {
  handed_bytes_ += bytes.size();
  ++handed_messages_;
  send_on(peer, channel, bytes);
}

void EnetSession::collect_wire_counts() {
  if (!endpoint_) return;
  wire_sent_bytes_ += endpoint_->totalSentData;
  wire_received_bytes_ += endpoint_->totalReceivedData;
  datagrams_sent_ += endpoint_->totalSentPackets;
  datagrams_received_ += endpoint_->totalReceivedPackets;
  endpoint_->totalSentData = endpoint_->totalReceivedData = 0;
  endpoint_->totalSentPackets = endpoint_->totalReceivedPackets = 0;
}

void EnetSession::post(Message message) {
  if (message.kind == MessageKind::kPlayer) {
    if (inbox_.size() - inbox_notices_ >= kMaxInbox || inbox_bytes_ + message.bytes.size() > kMaxInboxBytes) return;
    inbox_bytes_ += message.bytes.size();
  } else {
    if (inbox_notices_ >= kMaxInboxNotices) return;
    ++inbox_notices_;
  }
  inbox_.push_back(std::move(message));
  inbox_ready_.notify_all();
}

std::optional<wire::Answer> EnetSession::session_answer() const {
  wire::Answer answer;
  {
    std::lock_guard lock(mu_);
    if (phase_ != Phase::kHosting) return std::nullopt;
    answer.players = static_cast<uint16_t>(roster_.size());
  }
  answer.port = listen_port_;
  answer.name = session_name_;
  return answer;
}

bool EnetSession::answer_query(ENetHost* endpoint) {
  const std::optional<wire::Answer> answer = session_answer();
  if (!answer) return false;
  std::vector<uint8_t> bytes = wire::encode_answer(*answer);
  ENetBuffer buffer;
  buffer.data = bytes.data();
  buffer.dataLength = bytes.size();
  return enet_socket_send(endpoint->socket, &endpoint->receivedAddress, &buffer, 1) > 0;
}

// ---- The service loop -------------------------------------------------

void EnetSession::run() {
  t_serving = this;
  while (!stopping_.load()) {
    send_queued();
    ENetEvent event;
    int got = enet_host_service(endpoint_, &event, kServiceSliceMs);
    while (got > 0) {
      handle(event, Clock::now());
      got = enet_host_check_events(endpoint_, &event);
    }
    check_deadlines(Clock::now());
    serve_discovery_port(Clock::now());
    count_holdings();
    collect_wire_counts();
  }
  responder_.reset();
  close_endpoint(vanish_);
  t_serving = nullptr;
}

void EnetSession::serve_discovery_port(Clock::time_point now) {
  if (discovery_port_ == 0 || discovery_port_ == listen_port_) return;
  const std::optional<wire::Answer> answer = session_answer();
  if (!answer) return;
  if (!responder_) {
    // The former host's machine may still hold the port for a while.
    if (now < next_responder_try_) return;
    next_responder_try_ = now + std::chrono::milliseconds(kDiscoveryRetryMs);
    responder_ = DiscoveryResponder::open(discovery_port_);
    if (!responder_) return;
  }
  responder_->answer_waiting(*answer);
}

void EnetSession::stop(bool vanish) {
  if (!thread_.joinable()) {
    if (endpoint_) enet_host_destroy(endpoint_);
    endpoint_ = nullptr;
    return;
  }
  {
    std::lock_guard lock(mu_);
    gone_ = true;
  }
  vanish_ = vanish;
  stopping_.store(true);
  thread_.join();
}

void EnetSession::close_endpoint(bool vanish) {
  if (!vanish) {
    size_t open = 0;
    for (size_t i = 0; i < endpoint_->peerCount; ++i) {
      ENetPeer* peer = &endpoint_->peers[i];
      if (peer->state == ENET_PEER_STATE_CONNECTED) {
        enet_peer_disconnect(peer, kGoodbye);
        ++open;
      } else if (peer->state != ENET_PEER_STATE_DISCONNECTED) {
        enet_peer_reset(peer);
      }
    }
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(kGoodbyeMs);
    ENetEvent event;
    while (open > 0 && Clock::now() < end) {
      if (enet_host_service(endpoint_, &event, kServiceSliceMs) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) --open;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
  collect_wire_counts();
  // Destroying resets every peer without a word to it.
  enet_host_destroy(endpoint_);
  endpoint_ = nullptr;
}

void EnetSession::send_queued() {
  std::deque<Outgoing> items;
  {
    std::lock_guard lock(mu_);
    items.swap(outbox_);
  }
  for (const Outgoing& item : items) send_player(item);
}

void EnetSession::send_player(const Outgoing& item) {
  Phase phase;
  PlayerId local;
  {
    std::lock_guard lock(mu_);
    phase = phase_;
    local = local_id_;
  }
  // Texts wait while there is no host to take them, or while a new host
  // still waits for the others, so that they all arrive and in order.
  bool settled = (phase == Phase::kMember && host_peer_) || (phase == Phase::kHosting && !migrating_);
  if (item.how == Delivery::kInOrder && (!settled || !held_texts_.empty())) {
    if (held_texts_.size() < kMaxHeldTexts) held_texts_.push_back(item);
    if (settled) flush_held_texts();
    return;
  }
  Channel channel = channel_for(item.how);
  if (phase == Phase::kHosting) {
    std::vector<uint8_t> relayed = wire::encode_relayed(local, item.bytes);
    for (const auto& [peer, id] : attached_) send(peer, channel, relayed);
  } else if (phase == Phase::kMember && host_peer_) {
    send(host_peer_, channel, item.bytes);
  }
}

void EnetSession::flush_held_texts() {
  std::deque<Outgoing> held;
  held.swap(held_texts_);
  for (Outgoing& item : held) send_player(item);
}

void EnetSession::count_holdings() {
  std::lock_guard lock(mu_);
  served_counts_.strangers = strangers_.size();
  served_counts_.held_hellos = static_cast<size_t>(
      std::count_if(strangers_.begin(), strangers_.end(), [](const Stranger& x) { return x.hello.has_value(); }));
  served_counts_.attached = attached_.size();
}

void EnetSession::check_deadlines(Clock::time_point now) {
  // A held hello is kept as long as its player waits for this one to take over.
  const auto silent_wait = std::chrono::milliseconds(timing_.hello_wait_ms);
  const auto held_wait = std::max(silent_wait, std::chrono::milliseconds(timing_.connect_timeout_ms + timing_.peer_timeout_ms));
  for (size_t i = strangers_.size(); i-- > 0;)
    if (now - strangers_[i].connected_at >= (strangers_[i].hello ? held_wait : silent_wait)) drop_stranger(i, kTooSlow);
  if (deadline_ == Clock::time_point{} || now < deadline_) return;
  deadline_ = {};
  Phase phase;
  {
    std::lock_guard lock(mu_);
    phase = phase_;
  }
  if (phase == Phase::kReconnecting) {
    // The chosen player never took over: count it as gone and go on.
    if (host_peer_) enet_peer_reset(host_peer_);
    host_peer_ = nullptr;
    lose_host(reconnect_target_);
  } else if (phase == Phase::kHosting && migrating_) {
    end_migration_wait();
  }
}

void EnetSession::handle(ENetEvent& event, Clock::time_point now) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (event.peer == host_peer_) {
        set_timeouts(event.peer, timing_.peer_timeout_ms, timing_.keep_alive_ms);
        PlayerId wanted;
        {
          std::lock_guard lock(mu_);
          wanted = local_id_;
        }
        send(event.peer, kControlChannel, wire::encode_hello({wanted, player_name_}));
      } else {
        on_connect(event.peer, now);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      on_receive(event.peer, event.channelID, {event.packet->data, event.packet->dataLength});
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT: on_disconnect(event.peer, event.data); break;
    case ENET_EVENT_TYPE_NONE: break;
  }
}

void EnetSession::on_receive(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
  bool hosting;
  {
    std::lock_guard lock(mu_);
    hosting = phase_ == Phase::kHosting;
  }
  if (channel == kControlChannel) {
    std::optional<wire::ControlType> type = wire::control_type(bytes);
    if (type == wire::ControlType::kHello && !attached_.contains(peer) && peer != host_peer_) {
      std::optional<wire::Hello> hello = wire::decode_hello(bytes);
      if (!hello) return;
      if (hosting) {
        accept_hello(peer, *hello);
      } else if (auto held = stranger(peer); held != strangers_.end()) {
        // A player that noticed the host's departure before we did; only
        // its latest hello is kept.
        held->hello = std::move(*hello);
      }
    } else if (type == wire::ControlType::kRoster && peer == host_peer_ && !hosting) {
      if (std::optional<wire::Roster> roster = wire::decode_roster(bytes)) apply_roster(*roster);
    }
    return;
  }
  if (channel != kInOrderChannel && channel != kLatestStateChannel) return;
  if (hosting) {
    relay(peer, channel, bytes);
  } else if (peer == host_peer_) {
    std::optional<wire::Relayed> relayed = wire::decode_relayed(bytes);
    std::lock_guard lock(mu_);
    // Whoever host_peer_ is, it is the host or about to be; what it relays
    // counts even before its roster has been read.
    if (relayed && relayed->from != local_id_)
      post({MessageKind::kPlayer, relayed->from, {relayed->payload.begin(), relayed->payload.end()}});
  }
}

void EnetSession::on_connect(ENetPeer* peer, Clock::time_point now) {
  set_timeouts(peer, timing_.peer_timeout_ms, timing_.keep_alive_ms);
  auto make_room = [this](auto&& counts) {
    // The oldest silent one goes first, else the oldest.
    size_t found = strangers_.size();
    for (size_t i = 0; i < strangers_.size(); ++i) {
      if (!counts(strangers_[i])) continue;
      if (found == strangers_.size()) found = i;
      if (!strangers_[i].hello) {
        found = i;
        break;
      }
    }
    if (found < strangers_.size()) drop_stranger(found, kTooMany);
  };
  const enet_uint32 from = peer->address.host;
  auto same_address = [from](const Stranger& x) { return x.peer->address.host == from; };
  if (static_cast<size_t>(std::count_if(strangers_.begin(), strangers_.end(), same_address)) >= kStrangersPerAddress)
    make_room(same_address);
  if (strangers_.size() >= kMaxStrangers) make_room([](const Stranger&) { return true; });
  strangers_.push_back({peer, now, std::nullopt});
}

std::vector<EnetSession::Stranger>::iterator EnetSession::stranger(ENetPeer* peer) {
  return std::find_if(strangers_.begin(), strangers_.end(), [peer](const Stranger& x) { return x.peer == peer; });
}

void EnetSession::drop_stranger(size_t index, DisconnectReason why) {
  // Gone at once, its place free for the next connection; ENet reports no
  // disconnect for it.
  enet_peer_disconnect_now(strangers_[index].peer, why);
  strangers_.erase(strangers_.begin() + static_cast<ptrdiff_t>(index));
}

void EnetSession::on_disconnect(ENetPeer* peer, uint32_t reason) {
  if (auto gone = stranger(peer); gone != strangers_.end()) strangers_.erase(gone);
  if (auto found = attached_.find(peer); found != attached_.end()) {
    PlayerId id = found->second;
    attached_.erase(found);
    drop_player(id);
    return;
  }
  if (peer != host_peer_) return;
  host_peer_ = nullptr;
  Phase phase;
  PlayerId host;
  {
    std::lock_guard lock(mu_);
    phase = phase_;
    host = host_id_;
    if (phase == Phase::kJoining) {
      phase_ = Phase::kFailed;
      join_error_ = reason == kSessionFull ? "The session is full" : "The session's host did not answer";
      phase_changed_.notify_all();
    }
  }
  if (phase == Phase::kMember) lose_host(host);
  if (phase == Phase::kReconnecting) lose_host(reconnect_target_);
}

// ---- Hosting ------------------------------------------------------------

void EnetSession::accept_hello(ENetPeer* peer, const wire::Hello& hello) {
  if (auto known = stranger(peer); known != strangers_.end()) strangers_.erase(known);
  {
    std::lock_guard lock(mu_);
    auto taken = [this](PlayerId id) {
      return id == local_id_ ||
             std::any_of(attached_.begin(), attached_.end(), [id](const auto& a) { return a.second == id; });
    };
    // A player coming back after a move keeps its id and place.
    auto entry = std::find_if(roster_.begin(), roster_.end(),
                              [&](const wire::RosterEntry& e) { return e.id == hello.wanted_id; });
    if (hello.wanted_id == kSystem || entry == roster_.end() || taken(hello.wanted_id)) {
      if (roster_.size() >= static_cast<size_t>(kMaxPlayers)) {
        enet_peer_disconnect(peer, kSessionFull);
        return;
      }
      PlayerId id = next_id_++;
      roster_.push_back({id, 0, 0, {}});
      entry = roster_.end() - 1;
      post({MessageKind::kPlayerJoined, id, {}});
    }
    entry->ipv4 = peer->address.host;
    entry->port = peer->address.port;
    entry->name = hello.name;
    attached_[peer] = entry->id;
  }
  send_roster_to_all();
  if (migrating_ && !awaiting_returns()) end_migration_wait();
}

void EnetSession::relay(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
  auto found = attached_.find(peer);
  if (found == attached_.end() || bytes.size() > kMaxMessageBytes) return;
  PlayerId from = found->second;
  {
    std::lock_guard lock(mu_);
    post({MessageKind::kPlayer, from, {bytes.begin(), bytes.end()}});
  }
  std::vector<uint8_t> relayed = wire::encode_relayed(from, bytes);
  for (const auto& [other, id] : attached_)
    if (other != peer) send(other, static_cast<Channel>(channel), relayed);
}

void EnetSession::drop_player(PlayerId id) {
  {
    std::lock_guard lock(mu_);
    std::erase_if(roster_, [id](const wire::RosterEntry& e) { return e.id == id; });
    post({MessageKind::kPlayerLeft, id, {}});
  }
  send_roster_to_all();
}

void EnetSession::send_roster_to_all() {
  wire::Roster roster;
  {
    std::lock_guard lock(mu_);
    roster = {local_id_, kSystem, next_id_, roster_};
  }
  for (const auto& [peer, id] : attached_) {
    roster.your_id = id;
    send(peer, kControlChannel, wire::encode_roster(roster));
  }
}

bool EnetSession::awaiting_returns() const {
  std::lock_guard lock(mu_);
  for (const wire::RosterEntry& e : roster_) {
    bool back = e.id == local_id_ ||
                std::any_of(attached_.begin(), attached_.end(), [&](const auto& a) { return a.second == e.id; });
    if (!back) return true;
  }
  return false;
}

void EnetSession::become_host() {
  {
    std::lock_guard lock(mu_);
    phase_ = Phase::kHosting;
    host_id_ = local_id_;
    for (wire::RosterEntry& e : roster_)
      if (e.id == local_id_) e.ipv4 = 0, e.port = 0;
    post({MessageKind::kHostMigrated, local_id_, {}});
  }
  migrating_ = true;
  deadline_ = Clock::now() + std::chrono::milliseconds(timing_.migration_wait_ms);
  std::vector<std::pair<ENetPeer*, wire::Hello>> held;
  for (const Stranger& x : strangers_)
    if (x.hello) held.emplace_back(x.peer, *x.hello);
  for (const auto& [peer, hello] : held) accept_hello(peer, hello);
  if (migrating_ && !awaiting_returns()) end_migration_wait();
}

// Players who did not come back to the new host in time are gone.
void EnetSession::end_migration_wait() {
  migrating_ = false;
  deadline_ = {};
  std::vector<PlayerId> missing;
  {
    std::lock_guard lock(mu_);
    for (const wire::RosterEntry& e : roster_)
      if (e.id != local_id_ &&
          std::none_of(attached_.begin(), attached_.end(), [&](const auto& a) { return a.second == e.id; }))
        missing.push_back(e.id);
  }
  for (PlayerId id : missing) drop_player(id);
  send_roster_to_all();
  flush_held_texts();
}

// ---- Membership ---------------------------------------------------------

void EnetSession::apply_roster(const wire::Roster& roster) {
  {
    std::lock_guard lock(mu_);
    if (phase_ != Phase::kJoining)
      for (Message& m : roster_changes(roster_, roster.players, roster.your_id)) post(std::move(m));
    roster_ = roster.players;
    local_id_ = roster.your_id;
    host_id_ = roster.host_id;
    phase_ = Phase::kMember;
    phase_changed_.notify_all();
  }
  next_id_ = roster.next_id;
  deadline_ = {};
  flush_held_texts();
}

// The host has gone, or the player chosen to follow it could not be
// reached: every player takes it out of the same roster and picks the same
// successor.
void EnetSession::lose_host(PlayerId gone) {
  wire::RosterEntry successor;
  PlayerId local;
  {
    std::lock_guard lock(mu_);
    if (std::erase_if(roster_, [gone](const wire::RosterEntry& e) { return e.id == gone; }) > 0)
      post({MessageKind::kPlayerLeft, gone, {}});
    PlayerId next = choose_successor(roster_);
    for (const wire::RosterEntry& e : roster_)
      if (e.id == next) successor = e;
    local = local_id_;
  }
  if (successor.id == local) {
    become_host();
    return;
  }
  {
    std::lock_guard lock(mu_);
    phase_ = Phase::kReconnecting;
    host_id_ = successor.id;
  }
  reconnect_target_ = successor.id;
  ENetAddress address{successor.ipv4, successor.port};
  host_peer_ = enet_host_connect(endpoint_, &address, kChannelCount, 0);
  if (!host_peer_) {
    lose_host(successor.id);
    return;
  }
  set_timeouts(host_peer_, timing_.connect_timeout_ms, timing_.keep_alive_ms);
  deadline_ = Clock::now() + std::chrono::milliseconds(timing_.connect_timeout_ms + timing_.peer_timeout_ms);
}

// ---- Starting -----------------------------------------------------------

void EnetSession::start_hosting() {
  {
    std::lock_guard lock(mu_);
    local_id_ = host_id_ = 1;
    roster_ = {{1, 0, 0, player_name_}};
    phase_ = Phase::kHosting;
  }
  next_id_ = 2;
  thread_ = std::thread([this] { run(); });
}

bool EnetSession::start_joining(const ENetAddress& address, std::string* error) {
  host_peer_ = enet_host_connect(endpoint_, &address, kChannelCount, 0);
  if (!host_peer_) {
    *error = "Could not reach the session's host";
    return false;
  }
  set_timeouts(host_peer_, timing_.connect_timeout_ms, timing_.keep_alive_ms);
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(mu_);
  phase_changed_.wait_for(lock, std::chrono::milliseconds(timing_.connect_timeout_ms + timing_.peer_timeout_ms),
                          [this] { return phase_ != Phase::kJoining; });
  if (phase_ == Phase::kMember) return true;
  *error = join_error_.empty() ? "The session's host did not answer" : join_error_;
  return false;
}

void EnetSession::start_offline(bool hosting) {
  if (hosting) {
    std::lock_guard lock(mu_);
    local_id_ = host_id_ = 1;
    roster_ = {{1, 0, 0, player_name_}};
    phase_ = Phase::kHosting;
  } else {
    host_peer_ = &endpoint_->peers[0];
  }
}

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<Session> start_enet_host(const HostOptions& options, const EnetTiming& timing, std::string* error) {
  ensure_enet();
  ENetAddress bind{ENET_HOST_ANY, options.port ? options.port : kDefaultPort};
  ENetHost* endpoint = enet_host_create(&bind, kEndpointPeers, kChannelCount, 0, 0);
  if (!endpoint) {
    set_error(error, "Could not host a session on port " + std::to_string(bind.port));
    return nullptr;
  }
  auto session = std::make_unique<EnetSession>(endpoint, timing, options.session_name, options.player_name, bind.port);
  session->start_hosting();
  return session;
}

std::unique_ptr<Session> start_enet_join(const JoinOptions& options, const EnetTiming& timing, std::string* error) {
  ensure_enet();
  ENetAddress address{};
  if (enet_address_set_host(&address, options.session.address.c_str()) != 0) {
    set_error(error, "Unknown host address " + options.session.address);
    return nullptr;
  }
  address.port = options.session.port ? options.session.port : kDefaultPort;
  // Any free port: the endpoint both reaches the host and, should this
  // player take over, listens for the others.
  ENetAddress bind{ENET_HOST_ANY, 0};
  ENetHost* endpoint = enet_host_create(&bind, kEndpointPeers, kChannelCount, 0, 0);
  if (!endpoint) {
    set_error(error, "Could not open a network endpoint");
    return nullptr;
  }
  auto session =
      std::make_unique<EnetSession>(endpoint, timing, options.session.name, options.player_name, address.port);
  std::string why;
  if (!session->start_joining(address, &why)) {
    set_error(error, "Could not join session: " + why);
    return nullptr;
  }
  return session;
}

bool enet_session_holdings(const Session& session, SessionHoldings* out) {
  const auto* enet = dynamic_cast<const EnetSession*>(&session);
  if (!enet) return false;
  *out = enet->holdings();
  return true;
}

EnetPacketDriver::EnetPacketDriver(bool hosting) : now_(Clock::now()) {
  ensure_enet();
  // An endpoint that is never serviced: nothing is sent or received on its socket.
  ENetHost* endpoint = enet_host_create(nullptr, kEndpointPeers, kChannelCount, 0, 0);
  if (!endpoint) std::abort();
  auto session = std::make_unique<EnetSession>(endpoint, EnetTiming{}, "Driven", "Driver", 0);
  session->start_offline(hosting);
  session_ = std::move(session);
}

EnetPacketDriver::~EnetPacketDriver() = default;

namespace {
EnetSession& driven(Session& s) { return static_cast<EnetSession&>(s); }
}  // namespace

void EnetPacketDriver::connect(int peer, uint32_t ipv4) {
  EnetSession& s = driven(*session_);
  ENetEvent event{};
  event.type = ENET_EVENT_TYPE_CONNECT;
  event.peer = &s.endpoint()->peers[peer % kPeers];
  event.peer->address.host = ipv4;
  s.handle(event, now_);
  s.count_holdings();
}

void EnetPacketDriver::receive(int peer, uint8_t channel, std::span<const uint8_t> bytes) {
  EnetSession& s = driven(*session_);
  ENetEvent event{};
  event.type = ENET_EVENT_TYPE_RECEIVE;
  event.peer = &s.endpoint()->peers[peer % kPeers];
  event.channelID = channel;
  event.packet = enet_packet_create(bytes.data(), bytes.size(), 0);
  if (!event.packet) return;
  s.handle(event, now_);
  s.count_holdings();
}

void EnetPacketDriver::disconnect(int peer, uint32_t reason) {
  EnetSession& s = driven(*session_);
  ENetEvent event{};
  event.type = ENET_EVENT_TYPE_DISCONNECT;
  event.peer = &s.endpoint()->peers[peer % kPeers];
  event.data = reason;
  s.handle(event, now_);
  s.count_holdings();
}

void EnetPacketDriver::advance(int ms) {
  now_ += std::chrono::milliseconds(ms);
  driven(*session_).check_deadlines(now_);
  driven(*session_).count_holdings();
}

Session& EnetPacketDriver::session() { return *session_; }

SessionHoldings EnetPacketDriver::holdings() const { return driven(*session_).holdings(); }

bool drop_enet_session(Session& session) {
  auto* enet = dynamic_cast<EnetSession*>(&session);
  if (!enet) return false;
  enet->stop(true);
  return true;
}

}  // namespace vexor::session
