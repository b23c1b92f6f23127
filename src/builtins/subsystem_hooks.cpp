/*
 * One shared hook table; every hook stays null until a subsystem installs it.
 */
#include "builtins/subsystem_hooks.h"

namespace vexor {

SubsystemHooks& subsystem_hooks() {
  static SubsystemHooks hooks;
  return hooks;
}

}  // namespace vexor
