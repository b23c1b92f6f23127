/*
 * Keeps the state of brain runs in a function-local static and emits the two checks compiled
 * brains carry. Emitted work checks and built-ins share one counter in the arena: brain_run_begin
 * fills it for the outermost run only, brain_charge_work spends it, and brain_run_stopped sets it
 * to -1 so the next emitted check jumps to the stop entry.
 */
#include "brain/run_guard.h"

#include <algorithm>

#include "brain/code_memory.h"
#include "core/arena.h"

namespace vexor {

namespace {

using namespace x64;

struct RunGuardState {
  int runs = 0;  // brain runs in progress: execute nests them
  BrainStop stop = BrainStop::kNone;
};

RunGuardState& guard_state() {
  static RunGuardState state;
  return state;
}

}  // namespace

void emit_work_check(CodeCursor& c) {
  emit_dec_ma(c, arena_value(&arena().brain_work_left));
  emit_jcc_near_to(c, Cond::kS, brain_stop_entry(BrainStop::kTooMuchWork));
}

void emit_gosub_depth_check(CodeCursor& c) {
  emit_alu64_rma(c, Alu::kCmp, kEsp, arena_value(&arena().brain_stack_floor));
  emit_jcc_near_to(c, Cond::kBE, brain_stop_entry(BrainStop::kGosubTooDeep));
}

BrainStop brain_stop_reason() { return guard_state().stop; }

void brain_run_begin() {
  RunGuardState& g = guard_state();
  // The count rises before the test, so nested runs share the outer run's budget and stop reason.
  if (g.runs++ > 0) return;
  arena().brain_work_left = kBrainWorkLimit;
  g.stop = BrainStop::kNone;
}

void brain_run_end() { --guard_state().runs; }

bool brain_charge_work(int64_t units) {
  if (guard_state().runs == 0) return true;
  int32_t& left = arena().brain_work_left;
  // A stopped run has -1 left, so it pays for nothing; negative units pass and charge zero.
  if (left >= 0 && units <= left) {
    left -= static_cast<int32_t>(std::max<int64_t>(units, 0));
    return true;
  }
  brain_run_stopped(static_cast<int32_t>(BrainStop::kTooMuchWork));
  return false;
}

bool brain_charge_bytes(uint64_t bytes, int64_t bytes_per_unit) {
  const uint64_t per_unit = static_cast<uint64_t>(bytes_per_unit);
  // Rounds up: 33 bytes at 16 per unit are 2 + 1 = 3 units.
  const uint64_t units = bytes / per_unit + (bytes % per_unit != 0);
  return brain_charge_work(static_cast<int64_t>(units));
}

void brain_run_stopped(int32_t why) {
  RunGuardState& g = guard_state();
  if (g.stop == BrainStop::kNone) g.stop = static_cast<BrainStop>(why);
  arena().brain_work_left = -1;
}

}  // namespace vexor
