// The session behind the ENet provider. One service thread per session owns
// the ENet host, since ENet is not thread-safe; the game's threads only
// queue messages for it and take what it received.
#pragma once

#include <memory>
#include <string>

#include "platform/session/enet_provider.h"
#include "platform/session/session.h"

namespace vexor::session {

std::unique_ptr<Session> start_enet_host(const HostOptions& options, const EnetTiming& timing, std::string* error);
std::unique_ptr<Session> start_enet_join(const JoinOptions& options, const EnetTiming& timing, std::string* error);
bool drop_enet_session(Session& session);

}  // namespace vexor::session
