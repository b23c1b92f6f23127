/*
 * Connects this machine to a session before a networked run. network_start resets the network
 * state, then uses network.ini from the working folder when it can be read, else the connection
 * dialog. connect_from_settings makes one-second search attempts for the named session, then joins
 * what it found or hosts a new session, and hands the result to open_session. When nothing
 * connects, the user may choose to run unconnected; network_stop then leaves the session closed.
 */
#include "net/net_start.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "core/input_poll.h"
#include "core/message_box.h"
#include "core/net_state.h"
#include "net/connection_dialog.h"
#include "net/session_link.h"
#include "platform/fs/fs.h"
#include "ui/polling.h"

namespace vexor::net {

namespace {

// Each find_sessions call waits this long, so the settings' timeout counts attempts of about a
// second each.
constexpr int kSearchWaitMs = 1000;

bool failed(std::string_view text) {
  message_box(text, {" OK "});
  return false;
}

// Esc in the window ends the search; the key is read between attempts.
bool search_cancelled() {
  // Under the no-script driver no key is read and the search is never cancelled.
  if (ui::driver() == ui::Driver::kNoScript) return false;
  return ui::poll_pass().scan_code == kEscScanCode;
}

uint16_t port_of(int32_t port) {
  // Port 0, negative ports and anything above 65535 (70000, say) fall back to the session's
  // default port.
  return port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : session::kDefaultPort;
}

}  // namespace

std::string default_player_name() {
  const char* user = std::getenv("USER");
  // An empty USER value is treated the same as an unset one.
  return user && *user ? std::string(user) : std::string("Player");
}

std::string computer_name() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps its last zero, so a cut-off name is still
  // terminated.
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "Session";
  return name;
}

bool connect_from_settings(const NetworkSettings& s) {
  session::Provider* p = provider();
  if (!p || p->connections().empty()) return failed(net_text::kConnectionFailed);
  session::SearchTarget target;
  // Only connection 1 sets an address; any other value leaves the target on its default for a
  // local search.
  if (s.connection == 1) target.address = s.ip_address;
  target.port = port_of(s.port);
  const std::string player = s.player_name.empty() ? default_player_name() : s.player_name;

  std::optional<session::SessionInfo> found;
  // A timeout of 0 makes no attempt at all, so a join then fails. When several sessions share the
  // name, the last one listed is kept.
  for (int32_t attempt = 0; attempt < s.timeout && !found && !search_cancelled(); ++attempt) {
    std::string error;
    // The search itself waits a second for answers.
    for (const session::SessionInfo& info : p->find_sessions(target, kSearchWaitMs, &error))
      if (info.name == s.session_name) found = info;
    // The retry prompt appears only when the search reported an error and found nothing; any
    // answer other than 1 ends the start.
    if (!found && !error.empty() && message_box(net_text::kHostNotFound, {" OK ", " Cancel "}) != 1) return false;
  }

  std::string error;
  std::unique_ptr<session::Session> session;
  if (s.mode != 0) {
    if (!found) return failed(net_text::kConnectionFailed);
    session = p->join({*found, player}, &error);
  } else {
    // A hosted session with no name in the settings takes the computer's host name.
    const std::string name = !s.session_name.empty() ? s.session_name : computer_name();
    session = p->host({name, player, port_of(s.port)}, &error);
  }
  if (!session) return failed(net_text::kConnectionFailed);
  // Mode 0 marks this machine as the host.
  open_session(std::move(session), s.mode == 0);
  return true;
}

bool network_start(const std::string& working_folder) {
  net_state_reset();
  // This platform has no lobby: every start is an unlobbied one.
  bool connected = false;
  if (auto text = fs::read_text(working_folder + kNetworkIniName)) {
    connected = connect_from_settings(parse_network_ini(*text));
  } else {
    connected = connection_dialog();
  }
  if (connected) return true;
  if (message_box(net_text::kLaunchAnyway, {" OK ", " Cancel "}) != 1) return false;
  // Running unconnected goes through network_stop so that no session is left open.
  network_stop();
  return true;
}

void network_stop() { close_session(); }

}  // namespace vexor::net
