/*
 * Holds the process's one NetState and the helpers that change it. In net_state_reset the atomic
 * flags are cleared before the lock is taken. net_take_text takes the lock itself, while
 * net_decay_activity and net_forget_machine change guarded fields and rely on the caller to hold
 * it.
 */
#include "core/net_state.h"

#include <cstring>

#include "platform/fs/byte_order.h"

namespace vexor {

NetState& net_state() {
  static NetState state;
  return state;
}

void net_state_reset() {
  NetState& n = net_state();
  n.connected = false;
  n.host = false;
  n.mismatch = false;
  n.machine_number = 0;
  n.session_key = 0;
  std::lock_guard<std::mutex> hold(n.lock);
  for (auto& slot : n.slots) slot.fill(kSlotEmpty);
  n.shared.clear();
  n.activity.fill(0);
  n.counted_active.fill(false);
  n.active_peers = 0;
  n.received_since_send = 0;
  n.send_countdown = 0;
  n.texts.clear();
  n.sync_flags.fill(0);
  n.owners.fill(0);
  n.last_element = -1;
  n.outgoing.fill(OutgoingState{});
  n.bytes_sent = 0;
  n.send_text = nullptr;
  n.exchange = nullptr;
}

bool net_take_text(int32_t mask, std::string* out) {
  NetState& n = net_state();
  std::lock_guard<std::mutex> hold(n.lock);
  // Fewer than five bytes cannot hold a mask and a text's zero, so the queue counts as empty.
  if (n.texts.size() < 5) return false;
  const int32_t entry_mask = load_le_int32(n.texts.data());
  if ((entry_mask & mask) == 0) return false;
  // Entries are whole: the receive thread appends the mask, the text and its zero at once.
  const uint8_t* text = n.texts.data() + 4;
  // strnlen limits the scan to the bytes after the mask, so a queue without a zero still ends the
  // text at the queue's end.
  const size_t length = ::strnlen(reinterpret_cast<const char*>(text), n.texts.size() - 4);
  out->assign(reinterpret_cast<const char*>(text), length);
  n.texts.erase(n.texts.begin(), n.texts.begin() + static_cast<std::ptrdiff_t>(std::min(n.texts.size(), 4 + length + 1)));
  return true;
}

void net_decay_activity() {
  NetState& n = net_state();
  int32_t active = 0;
  for (size_t m = 0; m < n.activity.size(); ++m) {
    // The test comes before the halving: a counter of 5 counts as active and becomes 2, while 1
    // does not count and becomes 0.
    n.counted_active[m] = n.activity[m] > 1;
    if (n.counted_active[m]) ++active;
    n.activity[m] /= 2;
  }
  n.active_peers = active;
}

void net_forget_machine(int machine) {
  NetState& n = net_state();
  if (machine < 0 || machine > kMaxMachine) return;
  n.activity[static_cast<size_t>(machine)] = 0;
  if (!n.counted_active[static_cast<size_t>(machine)]) return;
  n.counted_active[static_cast<size_t>(machine)] = false;
  --n.active_peers;
  if (n.received_since_send >= n.active_peers) {
    n.received_since_send = 0;
    n.send_countdown = 0;
  }
}

bool net_owns(int owner) {
  const NetState& n = net_state();
  if (owner == 0) return n.host.load();
  return owner == n.machine_number.load();
}

}  // namespace vexor
