#include "builtins/globals_builtins.h"

#include <string>

#include "builtins/builtin_args.h"
#include "world/globals_file.h"

namespace vexor {

VEXOR_BUILTIN(builtin_globals_save) {
  GlobalsRange range = globals_range_set(a2, a3);
  std::string name;
  if (text_argument(a1, &name)) globals_file_write(name, range.first, range.last);
  return 0;
}

VEXOR_BUILTIN(builtin_globals_load) {
  GlobalsRange range = globals_range_set(a2, a3);
  std::string name;
  if (text_argument(a1, &name)) globals_file_read(name, range.first, range.last);
  return 0;
}

VEXOR_BUILTIN(builtin_globals_sort) {
  globals_sort(a1, a2);
  return 0;
}

}  // namespace vexor
