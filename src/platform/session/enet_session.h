// The session behind the ENet provider. One service thread per session owns
// the ENet host, since ENet is not thread-safe; the game's threads only
// queue messages for it and take what it received.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/session/enet_provider.h"
#include "platform/session/session.h"

namespace vexor::session {

std::unique_ptr<Session> start_enet_host(const HostOptions& options, const EnetTiming& timing, std::string* error);
std::unique_ptr<Session> start_enet_join(const JoinOptions& options, const EnetTiming& timing, std::string* error);
bool drop_enet_session(Session& session);

// What a session holds on behalf of other machines. Each figure has a bound
// that no peer can push it past.
struct SessionHoldings {
  size_t strangers = 0;    // connections that are not players (yet)
  size_t held_hellos = 0;  // of those, the ones whose hello waits for this player to host
  size_t attached = 0;     // connections of players
  size_t roster = 0;
  size_t inbox_messages = 0;
  size_t inbox_bytes = 0;
};
// False for a session from another provider.
bool enet_session_holdings(const Session& session, SessionHoldings* out);

// A session whose network events are handed in by the caller instead of
// arriving on a socket: the same handling of connections, packets,
// departures and deadlines, on the caller's thread, with time moved on by
// the caller. Its peers are numbered 0..kPeers-1; joining, peer 0 is the host.
class EnetPacketDriver {
 public:
  static constexpr int kPeers = 8;
  explicit EnetPacketDriver(bool hosting);
  ~EnetPacketDriver();
  EnetPacketDriver(const EnetPacketDriver&) = delete;
  EnetPacketDriver& operator=(const EnetPacketDriver&) = delete;

  void connect(int peer, uint32_t ipv4);
  void receive(int peer, uint8_t channel, std::span<const uint8_t> bytes);
  void disconnect(int peer, uint32_t reason);
  void advance(int ms);
  Session& session();
  SessionHoldings holdings() const;

 private:
  std::unique_ptr<Session> session_;
  std::chrono::steady_clock::time_point now_;
};

}  // namespace vexor::session
