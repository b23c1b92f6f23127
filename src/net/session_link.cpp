#include "net/session_link.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <thread>

#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "core/net_state.h"
#include "core/run_state.h"
#include "net/messages.h"
#include "net/net_trace.h"
#include "platform/fs/byte_order.h"
#include "world/project_loader.h"

namespace vexor::net {

namespace {

// Long enough to stay idle, short enough that a missed wake still ends the
// thread promptly.
constexpr int kReceiveWaitMs = 200;

struct Link {
  std::unique_ptr<session::Provider> provider;
  std::unique_ptr<session::Session> session;
  std::thread receiver;
  std::atomic<bool> stopping{false};
  // Receive thread only: the machine number each player last sent game
  // messages with, so that a player's departure can be put on its machine;
  // at most kMaxTrackedPlayers of them, whatever ids a host relays.
  std::map<session::PlayerId, int> machine_of;
  // The player each machine number is bound to: the first to send with it,
  // until it leaves or sends with another number. Machine 0 is never bound:
  // it is whoever hosts.
  std::array<session::PlayerId, kMaxMachine + 1> bound{};
  std::atomic<size_t> tracked{0};  // machine_of's size, for anyone to read
};

constexpr size_t kMaxTrackedPlayers = 2 * session::kMaxPlayers;

Link& link() {
  static Link l;
  return l;
}

void receive_loop(session::Session* s) {
  session::Message m;
  while (!link().stopping) {
    if (s->receive(&m, kReceiveWaitMs)) dispatch(m);
  }
}

bool send_text(std::string_view text, int32_t mask) {
  std::vector<uint8_t> bytes = build_text_message(text, mask);
  Link& l = link();
  if (bytes.empty() || !l.session) return false;
  return l.session->broadcast(bytes, session::Delivery::kInOrder);
}

void global_set_hook(int32_t, int32_t) { refresh_shared_globals(); }

}  // namespace

void set_provider(std::unique_ptr<session::Provider> provider) { link().provider = std::move(provider); }
session::Provider* provider() { return link().provider.get(); }

void open_session(std::unique_ptr<session::Session> session, bool host) {
  close_session();
  net_state_reset();
  NetState& n = net_state();
  Link& l = link();
  l.session = std::move(session);
  l.machine_of.clear();
  l.bound.fill(session::kSystem);
  trace_open();
  n.host = host;
  n.send_text = send_text;
  n.exchange = exchange_step;
  subsystem_hooks().global_set_network = global_set_hook;
  n.connected = true;
  l.stopping = false;
  l.receiver = std::thread(receive_loop, l.session.get());
}

void close_session() {
  Link& l = link();
  if (l.receiver.joinable()) {
    l.stopping = true;
    l.session->wake();
    l.receiver.join();
  }
  l.session.reset();
  l.machine_of.clear();
  l.bound.fill(session::kSystem);
  l.tracked = 0;
  trace_close();
  if (subsystem_hooks().global_set_network == global_set_hook) subsystem_hooks().global_set_network = nullptr;
  net_state_reset();
}

bool session_open() { return link().session != nullptr; }

size_t tracked_players() { return link().tracked; }

namespace {

// A player has gone: its machine stops counting as active, unless another
// player still sends with the same number.
void player_gone(session::PlayerId player) {
  Link& l = link();
  auto found = l.machine_of.find(player);
  if (found == l.machine_of.end()) return;
  const int machine = found->second;
  l.machine_of.erase(found);
  if (l.bound[static_cast<size_t>(machine)] == player) l.bound[static_cast<size_t>(machine)] = session::kSystem;
  const bool shared = std::any_of(l.machine_of.begin(), l.machine_of.end(),
                                  [machine](const auto& entry) { return entry.second == machine; });
  if (shared) return;
  NetState& n = net_state();
  std::lock_guard<std::mutex> hold(n.lock);
  net_forget_machine(machine);
}

// After a host migration every player the session no longer lists has gone,
// whether or not its departure was reported on its own.
void players_gone_from_roster() {
  Link& l = link();
  if (!l.session) return;
  const std::vector<session::Player> present = l.session->players();
  std::vector<session::PlayerId> gone;
  for (const auto& [player, machine] : l.machine_of)
    if (std::none_of(present.begin(), present.end(), [p = player](const session::Player& x) { return x.id == p; }))
      gone.push_back(player);
  for (session::PlayerId player : gone) player_gone(player);
}

// What `player`, sending as `machine`, may set; notes the number it sends
// with and binds the number to it when no one holds it.
net::SenderRights claim(session::PlayerId player, int machine) {
  Link& l = link();
  auto known = l.machine_of.find(player);
  if (known == l.machine_of.end() && l.machine_of.size() >= kMaxTrackedPlayers) {
    players_gone_from_roster();
    if (l.machine_of.size() < kMaxTrackedPlayers) known = l.machine_of.emplace(player, machine).first;
  } else if (known == l.machine_of.end()) {
    known = l.machine_of.emplace(player, machine).first;
  }
  net::SenderRights rights;
  rights.hosts = l.session && player == l.session->host_player();
  // A player not noted (the table is full of players still present) binds nothing.
  if (known == l.machine_of.end()) return rights;
  const auto previous = static_cast<size_t>(known->second);
  if (known->second != machine && l.bound[previous] == player) l.bound[previous] = session::kSystem;
  known->second = machine;
  session::PlayerId& holder = l.bound[static_cast<size_t>(machine)];
  if (machine != 0 && holder == session::kSystem) holder = player;
  if (machine != 0 && holder == player) rights.machine = machine;
  return rights;
}

}  // namespace

void dispatch(const session::Message& m) {
  NetState& n = net_state();
  if (!n.connected) return;
  switch (m.kind) {
    case session::MessageKind::kHostMigrated:
      n.host = true;
      players_gone_from_roster();
      return;
    case session::MessageKind::kPlayerLeft:
      player_gone(m.from);
      link().tracked = link().machine_of.size();
      return;
    case session::MessageKind::kPlayerJoined:
      return;
    case session::MessageKind::kPlayer:
      break;
  }
  if (m.bytes.size() < 4) return;
  if (load_le32(m.bytes.data()) != 0) {
    const int machine = claimed_machine(m.bytes);
    const SenderRights rights = machine >= 0 ? claim(m.from, machine) : SenderRights{};
    link().tracked = link().machine_of.size();
    if (receive_game_message(m.bytes, rights) != GameVerdict::kApplied) return;
    trace_received(m.bytes.size());
  } else {
    receive_text_message(m.bytes);
  }
}

void exchange_step() {
  NetState& n = net_state();
  if (!n.connected) return;
  Link& l = link();
  if (tracing() && l.session) trace_step(run_state().step_counter, l.session->traffic());
  {
    std::lock_guard<std::mutex> hold(n.lock);
    if (run_state().step_counter % kDecayPeriodFrames == 0) net_decay_activity();
    if (--n.send_countdown > 0) return;
    n.send_countdown = kSendPeriodFrames;
  }
  std::vector<uint8_t> bytes = build_game_message();
  if (bytes.size() > 4 && l.session && l.session->broadcast(bytes, session::Delivery::kLatestState)) {
    n.bytes_sent += static_cast<int64_t>(bytes.size());
    trace_sent(bytes.size());
  }
}

void refresh_shared_globals() {
  NetState& n = net_state();
  if (!n.connected || loader_state().network_start_countdown != 0) return;
  std::lock_guard<std::mutex> hold(n.lock);
  for (const SharedVariable& v : n.shared)
    if (!net_owns(v.owner())) arena().globals[v.global()] = v.value;
}

}  // namespace vexor::net
