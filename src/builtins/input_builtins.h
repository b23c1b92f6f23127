// Built-ins that read the keyboard, the mouse and joysticks 1 and 2. Truth
// values are -1 for true and 0 for false.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"

namespace vexor {

// The scan code `keyboard` tests: k itself for 0..255, else the key named by
// the text k; 0 (never down) for unknown names and other values.
int32_t keyboard_scan_code(int32_t k);

// An axis value v (-1000..1000) mapped to a..b the way joy*_x/y/z map it:
// t = (1000 - v) x (b - a) / 2000, a + t when a <= b, otherwise t - b.
int32_t joystick_axis_mapped(int32_t v, int32_t a, int32_t b);

// mask AND (buttons rotated left by 4): button i is tested by mask bit i + 4.
int32_t joystick_buttons_masked(uint32_t buttons, int32_t mask);

// A hat in hundredths of a degree as an angle in angle units; -1 when centred.
int32_t joystick_hat_angle(uint32_t hat);

VEXOR_BUILTIN(builtin_keyboard);       // k (scan code or key name) → -1 when down now
VEXOR_BUILTIN(builtin_scancode);       // lowest scan code down now, 0 when none
VEXOR_BUILTIN(builtin_any_input);      // -1 when a key, mouse button or joystick button is down
VEXOR_BUILTIN(builtin_input_process);  // pumps messages; frame timing restarted
VEXOR_BUILTIN(builtin_joy1_b);         // mask → mask AND rotated buttons
VEXOR_BUILTIN(builtin_joy2_b);
VEXOR_BUILTIN(builtin_joy1_x);         // a, b → axis mapped to a..b
VEXOR_BUILTIN(builtin_joy1_y);
VEXOR_BUILTIN(builtin_joy1_z);
VEXOR_BUILTIN(builtin_joy2_x);
VEXOR_BUILTIN(builtin_joy2_y);
VEXOR_BUILTIN(builtin_joy2_z);
VEXOR_BUILTIN(builtin_joy1_xr);        // raw rotations
VEXOR_BUILTIN(builtin_joy1_yr);
VEXOR_BUILTIN(builtin_joy1_zr);
VEXOR_BUILTIN(builtin_joy2_xr);
VEXOR_BUILTIN(builtin_joy2_yr);
VEXOR_BUILTIN(builtin_joy2_zr);
VEXOR_BUILTIN(builtin_joy1_dir1);      // hats in angle units, -1 when centred
VEXOR_BUILTIN(builtin_joy1_dir2);
VEXOR_BUILTIN(builtin_joy1_dir3);
VEXOR_BUILTIN(builtin_joy1_dir4);
VEXOR_BUILTIN(builtin_joy2_dir1);
VEXOR_BUILTIN(builtin_joy2_dir2);
VEXOR_BUILTIN(builtin_joy2_dir3);
VEXOR_BUILTIN(builtin_joy2_dir4);
VEXOR_BUILTIN(builtin_mouse_on);       // no effect
VEXOR_BUILTIN(builtin_mouse_off);      // no effect
VEXOR_BUILTIN(builtin_mouse_set);      // x, y: moves the cursor
VEXOR_BUILTIN(builtin_mouse_x);
VEXOR_BUILTIN(builtin_mouse_y);
VEXOR_BUILTIN(builtin_mouse_click);    // button bits 1 left, 2 right, 4 middle
VEXOR_BUILTIN(builtin_mouse_wheel);    // wheel value, then 0

}  // namespace vexor
