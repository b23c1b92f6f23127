// Finding sessions: a searcher sends a small question over UDP, to one
// address or broadcast on the local network, and every host that hears it
// answers with its session's name, player count and port. Hosts answer from
// their session endpoint (enet_session.cpp); this side only asks.
#pragma once

#include <string>
#include <vector>

#include "platform/session/session.h"

namespace vexor::session {

// This machine's IPv4 interfaces that are up, as the connection dialog lists
// them; loopback has no broadcast address.
std::vector<Connection> list_connections();

// Asks again every few hundred milliseconds for `wait_ms`, since a question
// or answer may be lost; each session is listed once. An address that does
// not resolve gives an empty list and a message.
std::vector<SessionInfo> search_sessions(const SearchTarget& target, int wait_ms, std::string* error);

}  // namespace vexor::session
