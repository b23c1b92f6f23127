// Network sessions: one machine hosts a named session, up to 100 players join
// it, every player message is broadcast to all the others, and when the host
// leaves the remaining players agree on a new one among themselves.
//
// The game layer sees sessions only through this header; the transport behind
// it (UDP through ENet, or an in-memory hub in tests) comes from a Provider.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexor::session {

// Players are numbered by the session from 1; messages from kSystem are the
// session's own notices.
using PlayerId = uint32_t;
inline constexpr PlayerId kSystem = 0;
inline constexpr int kMaxPlayers = 100;
// The port a session listens on when the settings name none.
inline constexpr uint16_t kDefaultPort = 29760;
// Longest player message the session carries; longer ones are refused.
inline constexpr size_t kMaxMessageBytes = 0x5C00;

// A way onto a network, as the connection dialog lists it.
struct Connection {
  std::string label;              // what the player reads, e.g. "UDP/IP on eth0 (192.168.1.4)"
  std::string broadcast_address;  // where session searches go; empty: only by address
};

// Where to look for sessions: the local network by broadcast when address is
// empty, else that host.
struct SearchTarget {
  std::string address;
  uint16_t port = kDefaultPort;
};

struct SessionInfo {
  std::string name;
  std::string address;  // the host's address as the searcher reaches it
  uint16_t port = kDefaultPort;
  int players = 0;
};

struct Player {
  PlayerId id = kSystem;
  std::string name;
};

// Named after what the game sends: state snapshots, where a newer one
// replaces a lost one, and texts, which must all arrive, in order.
enum class Delivery { kLatestState, kInOrder };

enum class MessageKind {
  kPlayer,        // bytes: what another player broadcast
  kPlayerJoined,  // from: the player who came
  kPlayerLeft,    // from: the player who went
  kHostMigrated,  // delivered only to the player who has become the host
};

struct Message {
  MessageKind kind = MessageKind::kPlayer;
  PlayerId from = kSystem;  // the sender, or for notices the player concerned
  std::vector<uint8_t> bytes;
};

// What a session has handed to its transport and what went over the wire,
// since it started. Wire figures are datagram payloads as the transport
// counts them: its own headers, acknowledgements and keep-alives included,
// the IP and UDP headers not.
struct TrafficStats {
  uint64_t handed_bytes = 0;  // messages given to the transport, session framing included
  uint64_t handed_messages = 0;
  uint64_t wire_sent_bytes = 0;
  uint64_t wire_received_bytes = 0;
  uint64_t datagrams_sent = 0;
  uint64_t datagrams_received = 0;
};

class Session {
 public:
  virtual ~Session() = default;
  virtual bool is_host() const = 0;
  virtual PlayerId local_player() const = 0;
  // The player who hosts the session as this player knows it (itself after
  // a host migration); kSystem while it is not known.
  virtual PlayerId host_player() const = 0;
  virtual std::vector<Player> players() const = 0;
  // Sends to every other player; false when the message is longer than
  // kMaxMessageBytes or the session is gone.
  virtual bool broadcast(std::span<const uint8_t> bytes, Delivery how) = 0;
  // Waits up to timeout_ms for the next message; false when none came or
  // when wake() was called. Safe to call from one thread while others
  // broadcast.
  virtual bool receive(Message* out, int timeout_ms) = 0;
  // Makes a receive() that is waiting, or the next one, return false at once.
  virtual void wake() = 0;
  // Safe from any thread; a transport that counts nothing reports zeros.
  virtual TrafficStats traffic() const { return {}; }
};

struct HostOptions {
  std::string session_name;
  std::string player_name;
  uint16_t port = kDefaultPort;
};

struct JoinOptions {
  SessionInfo session;
  std::string player_name;
};

class Provider {
 public:
  virtual ~Provider() = default;
  virtual std::vector<Connection> connections() = 0;
  // Asks for sessions and collects the answers for up to wait_ms.
  virtual std::vector<SessionInfo> find_sessions(const SearchTarget& target, int wait_ms, std::string* error) = 0;
  virtual std::unique_ptr<Session> host(const HostOptions& options, std::string* error) = 0;
  virtual std::unique_ptr<Session> join(const JoinOptions& options, std::string* error) = 0;
};

}  // namespace vexor::session
