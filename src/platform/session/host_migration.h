// What every player works out alone from the roster they all share, so that
// they agree without asking one another: who hosts next, and which players
// came and went between two rosters.
#pragma once

#include <vector>

#include "platform/session/control_wire.h"
#include "platform/session/session.h"

namespace vexor::session {

// The player who hosts after the host has gone: the lowest id still in the
// roster (the departed host already taken out). kSystem when it is empty.
PlayerId choose_successor(const std::vector<wire::RosterEntry>& roster);

// kPlayerJoined for every id of `after` missing from `before`, kPlayerLeft
// for every id of `before` missing from `after`; the local player is never
// announced to itself.
std::vector<Message> roster_changes(const std::vector<wire::RosterEntry>& before,
                                    const std::vector<wire::RosterEntry>& after, PlayerId local);

}  // namespace vexor::session
