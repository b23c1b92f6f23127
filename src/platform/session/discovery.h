// Finding sessions: a searcher sends a small question over UDP, to one
// address or broadcast on the local network, and every host that hears it
// answers with its session's name, player count and port. Hosts answer from
// their session endpoint (enet_session.cpp); a host that took over after a
// migration also answers at the port the session was found at, through a
// DiscoveryResponder, since its own endpoint listens elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/session/control_wire.h"
#include "platform/session/session.h"

namespace vexor::session {

// This machine's IPv4 interfaces that are up, as the connection dialog lists
// them; loopback has no broadcast address.
std::vector<Connection> list_connections();

// Asks again every few hundred milliseconds for `wait_ms`, since a question
// or answer may be lost; each session is listed once. An address that does
// not resolve gives an empty list and a message.
std::vector<SessionInfo> search_sessions(const SearchTarget& target, int wait_ms, std::string* error);

// Answers the questions that arrive at one UDP port on every interface, with
// the answer the session gives at the time; the answer's port says where the
// session really listens.
class DiscoveryResponder {
 public:
  // Null while the port is taken (the former host may still hold it).
  static std::unique_ptr<DiscoveryResponder> open(uint16_t port);
  ~DiscoveryResponder();
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

  // Answers every question waiting on the port, without waiting for more.
  void answer_waiting(const wire::Answer& answer);

 private:
  explicit DiscoveryResponder(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vexor::session
