#include "builtins/network_builtins.h"

#include <algorithm>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/element_search.h"
#include "builtins/handle_table.h"
#include "core/arena.h"
#include "core/net_state.h"
#include "core/run_state.h"
#include "world/references.h"

namespace vexor {

namespace {

// Negative numbers are no machine; numbers above 100 are taken as 100.
int32_t machine_arg(int32_t n) { return std::clamp<int32_t>(n, 0, kMaxMachine); }

}  // namespace

VEXOR_BUILTIN(builtin_machine_number_set) {
  const int32_t n = machine_arg(a1);
  net_state().machine_number = n;
  return n;
}

VEXOR_BUILTIN(builtin_machine_number) { return net_state().machine_number; }

VEXOR_BUILTIN(builtin_machine_status) {
  const int32_t n = machine_arg(a1);
  if (n == 0) return 0;
  NetState& net = net_state();
  std::lock_guard<std::mutex> hold(net.lock);
  // Another machine sending with our own number counts against it.
  if (n == net.machine_number) return net.activity[n] > 0 ? 2 : 1;
  return net.activity[n];
}

VEXOR_BUILTIN(builtin_network_mismatch) {
  NetState& net = net_state();
  if (run_state().step_counter % 64 == 0) net.mismatch = false;
  return net.mismatch ? -1 : 0;
}

VEXOR_BUILTIN(builtin_network_mode) { return net_state().connected ? -1 : 0; }

VEXOR_BUILTIN(builtin_host) { return net_state().connected && net_state().host ? -1 : 0; }

VEXOR_BUILTIN(builtin_machine_element) {
  const ElementRecord* e = element_arg(a1);
  return e ? e->machine_number : 0;
}

VEXOR_BUILTIN(builtin_machine_element_find) { return find_element(a1, a2, 1, a4, a3); }

VEXOR_BUILTIN(builtin_str_send) {
  NetState& net = net_state();
  std::string text;
  // A text with mask 0 is not sent: no poll could take it, and it would
  // hold every later text behind it.
  if (!net.connected || !net.send_text || a2 == 0 || !text_argument(a1, &text) || text.empty()) return 0;
  return net.send_text(text, a2) ? -1 : 0;
}

VEXOR_BUILTIN(builtin_str_poll) {
  if (!net_state().connected || static_cast<uint32_t>(a1) >= kStringHandleLimit) return 0;
  const HandleBlock* variable = handle_table().block(a1);
  if (!variable) return 0;
  block_store_text(*variable, "");
  std::string text;
  if (net_take_text(a2, &text)) block_store_text(*variable, text);
  return 0;
}

}  // namespace vexor
