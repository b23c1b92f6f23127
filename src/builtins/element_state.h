// Built-ins on the plain state of one element: the position, rotation,
// velocity and spin components, the on / visible / enabled bits, counters,
// bit sets, the timer, the brain's storage (locals, registers, pockets,
// globals) and the radii. Almost every member is a few instructions on one
// record field; a bad element reference gives 0 and changes nothing.
#pragma once

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

// Turns an element on as the `on` built-in does: on bit, first animation
// frame, sound restarted.
void element_turn_on(ElementRecord& e);

// Components: e → value; e, v → add / set; from, to → copy.
VEXOR_BUILTIN(builtin_position_x);
VEXOR_BUILTIN(builtin_position_y);
VEXOR_BUILTIN(builtin_position_z);
VEXOR_BUILTIN(builtin_position_x_add);
VEXOR_BUILTIN(builtin_position_y_add);
VEXOR_BUILTIN(builtin_position_z_add);
VEXOR_BUILTIN(builtin_position_x_set);
VEXOR_BUILTIN(builtin_position_y_set);
VEXOR_BUILTIN(builtin_position_z_set);
VEXOR_BUILTIN(builtin_position_copy);
VEXOR_BUILTIN(builtin_random_position_xz);  // e, x1, x2, z1, z2

VEXOR_BUILTIN(builtin_rotation_x);  // wrapped into 0..184319
VEXOR_BUILTIN(builtin_rotation_y);
VEXOR_BUILTIN(builtin_rotation_z);
VEXOR_BUILTIN(builtin_rotation_x_add);
VEXOR_BUILTIN(builtin_rotation_y_add);
VEXOR_BUILTIN(builtin_rotation_z_add);
VEXOR_BUILTIN(builtin_rotation_x_set);
VEXOR_BUILTIN(builtin_rotation_y_set);
VEXOR_BUILTIN(builtin_rotation_z_set);
VEXOR_BUILTIN(builtin_rotation_copy);  // with the rotation offset while it applies

VEXOR_BUILTIN(builtin_velocity_x);
VEXOR_BUILTIN(builtin_velocity_y);
VEXOR_BUILTIN(builtin_velocity_z);
VEXOR_BUILTIN(builtin_velocity_x_add);
VEXOR_BUILTIN(builtin_velocity_y_add);
VEXOR_BUILTIN(builtin_velocity_z_add);
VEXOR_BUILTIN(builtin_velocity_x_set);
VEXOR_BUILTIN(builtin_velocity_y_set);
VEXOR_BUILTIN(builtin_velocity_z_set);
VEXOR_BUILTIN(builtin_velocity_copy);

VEXOR_BUILTIN(builtin_spin_x);
VEXOR_BUILTIN(builtin_spin_y);
VEXOR_BUILTIN(builtin_spin_z);
VEXOR_BUILTIN(builtin_spin_x_add);
VEXOR_BUILTIN(builtin_spin_y_add);
VEXOR_BUILTIN(builtin_spin_z_add);
VEXOR_BUILTIN(builtin_spin_x_set);
VEXOR_BUILTIN(builtin_spin_y_set);
VEXOR_BUILTIN(builtin_spin_z_set);
VEXOR_BUILTIN(builtin_spin_copy);

// Activity and visibility.
VEXOR_BUILTIN(builtin_on);
VEXOR_BUILTIN(builtin_off);
VEXOR_BUILTIN(builtin_show);
VEXOR_BUILTIN(builtin_hide);
VEXOR_BUILTIN(builtin_enable);
VEXOR_BUILTIN(builtin_disable);
VEXOR_BUILTIN(builtin_status);  // on bit
VEXOR_BUILTIN(builtin_type);    // kind number of the current frame; -1 for no element

// Counters, identity, bits and timer. `score` rows share the `credits` handlers.
VEXOR_BUILTIN(builtin_credits);
VEXOR_BUILTIN(builtin_credits_add);
VEXOR_BUILTIN(builtin_credits_set);
VEXOR_BUILTIN(builtin_element_id);
VEXOR_BUILTIN(builtin_element_id_set);
VEXOR_BUILTIN(builtin_state);
VEXOR_BUILTIN(builtin_state_set);
VEXOR_BUILTIN(builtin_state_reset);
VEXOR_BUILTIN(builtin_signal);
VEXOR_BUILTIN(builtin_signal_set);
VEXOR_BUILTIN(builtin_signal_reset);
VEXOR_BUILTIN(builtin_timer);
VEXOR_BUILTIN(builtin_timer_set);

// Element storage.
VEXOR_BUILTIN(builtin_local);
VEXOR_BUILTIN(builtin_local_set);
VEXOR_BUILTIN(builtin_register);
VEXOR_BUILTIN(builtin_register_set);
VEXOR_BUILTIN(builtin_pocket);
VEXOR_BUILTIN(builtin_pocket_add);
VEXOR_BUILTIN(builtin_pocket_set);
VEXOR_BUILTIN(builtin_global);
VEXOR_BUILTIN(builtin_global_add);
VEXOR_BUILTIN(builtin_global_set);

// Radii in position units.
VEXOR_BUILTIN(builtin_radius);
VEXOR_BUILTIN(builtin_radius_max);

}  // namespace vexor
