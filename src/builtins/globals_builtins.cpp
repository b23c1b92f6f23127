/*
 * Save and load turn their bounds into a GlobalsRange, read the file name as text and charge one
 * file open before touching the file. Sort first charges four bytes per cell in its range.
 */
#include "builtins/globals_builtins.h"

#include <algorithm>
#include <string>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "core/arena.h"
#include "world/globals_file.h"

namespace vexor {

VEXOR_BUILTIN(builtin_globals_save) {
  GlobalsRange range = globals_range_set(a2, a3);
  std::string name;
  if (text_argument(a1, &name) && brain_charge_work(kWorkPerFileOpen)) globals_file_write(name, range.first, range.last);
  return 0;
}

VEXOR_BUILTIN(builtin_globals_load) {
  GlobalsRange range = globals_range_set(a2, a3);
  std::string name;
  if (text_argument(a1, &name) && brain_charge_work(kWorkPerFileOpen)) globals_file_read(name, range.first, range.last);
  return 0;
}

VEXOR_BUILTIN(builtin_globals_sort) {
  // Computed in 64 bits so a2 - a1 cannot overflow. A reversed range costs 0; for example, first
  // 10 and last 5 give -4, clamped to 0.
  const int64_t cells = std::clamp<int64_t>(int64_t{a2} - a1 + 1, 0, kGlobalCount);
  if (brain_charge_bytes(static_cast<uint64_t>(cells) * 4)) globals_sort(a1, a2);
  return 0;
}

}  // namespace vexor
