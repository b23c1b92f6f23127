// The open session of this process: the provider sessions come from, the
// session once hosted or joined, the receive thread that feeds the network
// state, and the sending of game and text messages.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/session/session.h"

namespace vexor::net {

// The transport this process uses; none registered means no session can be
// opened and every start ends as a failed connection.
void set_provider(std::unique_ptr<session::Provider> provider);
session::Provider* provider();

// Takes over a hosted or joined session: empties the slots and the text
// queue, starts the receive thread, installs the sending hooks and marks
// the game connected.
void open_session(std::unique_ptr<session::Session> session, bool host);
// Stops the receive thread (waking it) and closes the session; the game is
// unconnected afterwards.
void close_session();
bool session_open();

// How many players the receive thread keeps a machine number for; it never
// passes twice the player limit, whatever sender ids arrive.
size_t tracked_players();

// One message as the receive thread dispatches it.
void dispatch(const session::Message& message);

// The exchange step at the end of every element update: decays the
// activity counters every 128 frames, counts the send countdown down and
// sends the game message when it runs out.
void exchange_step();

// `global_set` refreshing every shared global another machine owns.
void refresh_shared_globals();

}  // namespace vexor::net
