#include "net/session_link.h"

#include <algorithm>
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
  // messages with, so that a player's departure can be put on its machine.
  std::map<session::PlayerId, int> machine_of;
};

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
  trace_close();
  if (subsystem_hooks().global_set_network == global_set_hook) subsystem_hooks().global_set_network = nullptr;
  net_state_reset();
}

bool session_open() { return link().session != nullptr; }

namespace {

// A player has gone: its machine stops counting as active, unless another
// player still sends with the same number.
void player_gone(session::PlayerId player) {
  Link& l = link();
  auto found = l.machine_of.find(player);
  if (found == l.machine_of.end()) return;
  const int machine = found->second;
  l.machine_of.erase(found);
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
      return;
    case session::MessageKind::kPlayerJoined:
      return;
    case session::MessageKind::kPlayer:
      break;
  }
  if (m.bytes.size() < 4) return;
  if (load_le32(m.bytes.data()) != 0) {
    if (receive_game_message(m.bytes) != GameVerdict::kApplied) return;
    link().machine_of[m.from] = load_le16(m.bytes.data() + 4);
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
