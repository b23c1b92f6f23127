#include "net/session_link.h"

#include <atomic>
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

void dispatch(const session::Message& m) {
  NetState& n = net_state();
  if (!n.connected) return;
  switch (m.kind) {
    case session::MessageKind::kHostMigrated:
      n.host = true;
      return;
    case session::MessageKind::kPlayerJoined:
    case session::MessageKind::kPlayerLeft:
      return;
    case session::MessageKind::kPlayer:
      break;
  }
  if (m.bytes.size() < 4) return;
  if (load_le32(m.bytes.data()) != 0) {
    if (receive_game_message(m.bytes) != GameVerdict::kApplied) return;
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
    if (run_state().step_counter % kDecayPeriodFrames == 0) {
      int32_t active = 0;
      for (int32_t& count : n.activity) {
        if (count > 1) ++active;
        count /= 2;
      }
      n.active_peers = active;
    }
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
