#include "sim/element_update.h"

#include "brain/brain_build.h"
#include "brain/code_memory.h"
#include "builtins/screen_texts.h"
#include "core/arena.h"
#include "core/run_state.h"
#include "core/element_record.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace vexor {

void element_update() {
  screen_texts_clear();
  Arena& a = arena();
  const int last = project().last;
  for (ElementRecord& e : a.elements) e.flags &= ~flag::kRotationOffset;
  for (int i = 0; i <= last; ++i) {
    ElementRecord& e = a.elements[i];
    if ((e.flags & (flag::kOn | flag::kDisabled)) != flag::kOn) continue;
    if (is_brain_entry(e.brain_entry)) brain_call(e.brain_entry, &e);
    ++e.timer;
  }
  LoaderState& loaded = loader_state();
  if (loaded.network_start_countdown > 0) --loaded.network_start_countdown;
  if (loaded.polygon_collision_countdown > 0) --loaded.polygon_collision_countdown;
  ++run_state().step_counter;
}

}  // namespace vexor
