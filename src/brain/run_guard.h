// Run-time guards of compiled brains. A brain is native code, so nothing
// outside it can stop a loop or a recursion it runs into; the code generator
// therefore plants two checks in the code itself:
//   - work: every jump back to a label already passed, every gosub and every
//     execute counts down a budget of the run, and so do built-ins whose work
//     grows with their arguments; a run that spends it is stopped;
//   - depth: a gosub nested deeper than the limit is stopped before its call
//     pushes the machine stack any further.
// A stopped run unwinds to the brain call that started it and returns 0; the
// element update reports it through the run-time error box. Counting, not
// timing, keeps runs reproducible.
#pragma once

#include <cstdint>

#include "brain/x64_emit.h"

namespace vexor {

// Units of work one element's brain may spend in one step, the brains it
// executes included: every jump back, gosub and execute is one unit, and
// built-ins whose work grows with their arguments charge theirs (below).
inline constexpr int32_t kBrainWorkLimit = 10000000;
// What built-ins charge, priced against a jump back of a small loop:
//   - one unit per 16 bytes copied, read, written, scanned or compared (an
//     a_copy of four integers is one unit): 160 MB of such work per step;
//   - one unit per 256 bytes of a new zeroed block (a_create, str_create):
//     the system hands large blocks over as fresh zero pages, smaller ones
//     are cleared at memory speed, so a step may make 2.5 GB of them;
//   - a file opened for reading or writing: 10000 units (a system call round
//     and a directory walk): 1000 files per step;
//   - a media, image or model file opened (probing, decoder set-up,
//     parsing) or a program started: 1000000 units: 10 per step.
inline constexpr int64_t kWorkBytesPerUnit = 16;
inline constexpr int64_t kZeroedBytesPerUnit = 256;
inline constexpr int64_t kWorkPerFileOpen = 10000;
inline constexpr int64_t kWorkPerMediaOpen = 1000000;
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

// Charges `units` of a built-in's work to the budget of the brain run in
// progress. True when the budget pays for them. False when it cannot: the run
// is then stopped as if a work check had found the budget spent, so the next
// check in the brain code stops it, and the element update reports it even
// when no check comes; the built-in must leave that work undone. A run that is
// already stopped pays for nothing. Outside a brain run (tools, previews)
// nothing is charged.
bool brain_charge_work(int64_t units);
// The same for work priced by the byte, rounded up to whole units.
bool brain_charge_bytes(uint64_t bytes, int64_t bytes_per_unit = kWorkBytesPerUnit);

// Called by the stop routine of the trampoline, on the stack of the stopped
// run's brain call: keeps the first reason and makes every later check of the
// run stop too, so that the brains that executed it unwind as well.
void brain_run_stopped(int32_t why);

}  // namespace vexor
