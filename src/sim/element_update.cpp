#include "sim/element_update.h"

#include "brain/brain_build.h"
#include "brain/brain_messages.h"
#include "brain/code_memory.h"
#include "builtins/runtime_error.h"
#include "builtins/screen_texts.h"
#include "core/arena.h"
#include "core/run_state.h"
#include "core/element_record.h"
#include "core/engine_state.h"
#include "core/net_state.h"
#include "present/picking.h"
#include "sim/network_sync.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace vexor {

namespace {

// Runs element i's brain. A brain that a run-time guard had to stop ends the
// run like any run-time error; once the run is ending, more stops say nothing
// new and show no further box.
void run_brain(int i, ElementRecord& e) {
  brain_call(e.brain_entry, &e);
  BrainStop why = brain_stop_reason();
  if (why == BrainStop::kNone || engine().exit_code == kRuntimeErrorExitCode) return;
  runtime_error_box(brain_text::brain_stopped_box(line_field(project().lines[i], 1), why));
}

}  // namespace

void element_update() {
  screen_texts_clear();
  Arena& a = arena();
  LoaderState& loaded = loader_state();
  NetState& net = net_state();
  const bool networked = net.connected;
  if (networked && loaded.network_start_countdown == 1) network_seed_shared_values();
  // Clicks are looked at only while some brain asks what was clicked.
  if (a.picking_used) pick_poll();
  const int last = project().last;
  // Nothing is synchronised during the first frames after the load.
  const bool syncing = networked && loaded.network_start_countdown == 0;
  for (ElementRecord& e : a.elements) e.flags &= ~flag::kRotationOffset;
  for (int i = 0; i <= last; ++i) {
    ElementRecord& e = a.elements[i];
    const bool shared = syncing && sync::takes_part(e.sync_flags);
    RememberedFields before;
    if (shared) before = network_remember(e);
    if ((e.flags & (flag::kOn | flag::kDisabled)) == flag::kOn) {
      if (is_brain_entry(e.brain_entry)) run_brain(i, e);
      // timer_set can put any value here; the count wraps like every 32-bit
      // value a brain sees.
      e.timer = static_cast<int32_t>(static_cast<uint32_t>(e.timer) + 1u);
    }
    if (shared) network_publish_or_apply(i, e, before);
  }
  if (loaded.network_start_countdown > 0) --loaded.network_start_countdown;
  if (loaded.polygon_collision_countdown > 0) --loaded.polygon_collision_countdown;
  ++run_state().step_counter;
  if (networked && net.exchange) net.exchange();
}

}  // namespace vexor
