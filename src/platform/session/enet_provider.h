// Sessions over UDP through ENet: the host relays every player message to
// the others, discovery questions are answered on the session's own port,
// and when the host goes the lowest remaining player id takes over.
#pragma once

#include <memory>

#include "platform/session/session.h"

namespace vexor::session {

// How quickly a session notices trouble. The defaults suit a LAN; tests
// shorten them.
struct EnetTiming {
  int peer_timeout_ms = 4000;     // a peer that acknowledges nothing this long has gone
  int keep_alive_ms = 500;        // an idle connection is pinged this often
  int connect_timeout_ms = 4000;  // joining gives up after this
  int migration_wait_ms = 4000;   // a new host waits this long for the others to come back
  int hello_wait_ms = 3000;       // a connection that has not said hello by then is closed
};

std::unique_ptr<Provider> make_enet_provider(const EnetTiming& timing = {});

// Ends a session made by an ENet provider the way a machine that crashed or
// lost its network would: no goodbye is sent, the others find out through
// their timeouts. False for a session from another provider.
bool end_without_goodbye(Session& session);

}  // namespace vexor::session
