/*
 * Each built-in hands its five arguments, four child levels and a visual index, to set_part_path
 * for one of the three shared part paths, and returns 0.
 */
#include "present/part_builtins.h"

#include "present/part_paths.h"

namespace vexor {

VEXOR_BUILTIN(builtin_h_part_set) {
  set_part_path(part_paths().current, a1, a2, a3, a4, a5);
  return 0;
}

VEXOR_BUILTIN(builtin_h_cpart1_set) {
  set_part_path(part_paths().collision1, a1, a2, a3, a4, a5);
  return 0;
}

VEXOR_BUILTIN(builtin_h_cpart2_set) {
  set_part_path(part_paths().collision2, a1, a2, a3, a4, a5);
  return 0;
}

}  // namespace vexor
