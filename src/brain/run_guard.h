// Run-time guards of compiled brains. A brain is native code, so nothing
// outside it can stop a loop or a recursion it runs into; the code generator
// therefore plants two checks in the code itself:
//   - work: every jump back to a label already passed, every gosub and every
//     execute counts down a budget of the run; a run that spends it is stopped;
//   - depth: a gosub nested deeper than the limit is stopped before its call
//     pushes the machine stack any further.
// A stopped run unwinds to the brain call that started it and returns 0; the
// element update reports it through the run-time error box. Counting, not
// timing, keeps runs reproducible.
#pragma once

#include <cstdint>

#include "brain/x64_emit.h"

namespace vexor {

// Jumps back, gosubs and executes one element's brain may make in one step,
// the brains it executes included.
inline constexpr int32_t kBrainWorkLimit = 10000000;
// Gosubs one brain run may have open at once (each execute starts its own
// count; executes nest at most 64 deep).
inline constexpr int32_t kGosubDepthLimit = 1024;

enum class BrainStop : int32_t { kNone = 0, kTooMuchWork = 1, kGosubTooDeep = 2 };

// Emitted by the compiler: counts one unit of work, stops the run when the
// budget is spent. Changes no register, only the flags.
void emit_work_check(x64::CodeCursor& c);
// Emitted before a gosub's call: stops the run when the call would nest
// deeper than kGosubDepthLimit. Changes no register, only the flags.
void emit_gosub_depth_check(x64::CodeCursor& c);

// Why the last outermost brain run was stopped; kNone when it ended by itself.
BrainStop brain_stop_reason();

// Called by brain_call around every run: the outermost one starts a fresh
// budget and clears the stop reason.
void brain_run_begin();
void brain_run_end();

// Called by the stop routine of the trampoline, on the stack of the stopped
// run's brain call: keeps the first reason and makes every later check of the
// run stop too, so that the brains that executed it unwind as well.
void brain_run_stopped(int32_t why);

}  // namespace vexor
