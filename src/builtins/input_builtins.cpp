/*
 * Implements the keyboard, mouse and joystick built-ins by reading the input state held in
 * `engine().input` and turning it into script values, with -1 for true and 0 for false. Joystick
 * built-ins look up stick 1 or 2 through `stick` and then map an axis into a caller's range, mask
 * the buttons after a rotation, or turn a hat into an angle. A static initialiser installs
 * `wait_any_input` as the `wait_release_then_press` hook. `input_process` pumps window messages
 * before it restarts frame timing, and `mouse_wheel` returns the stored wheel value and clears it.
 */
#include "builtins/input_builtins.h"

#include <string>

#include "builtins/builtin_args.h"
#include "builtins/builtin_run_state.h"
#include "builtins/subsystem_hooks.h"
#include "core/engine_state.h"
#include "core/input_poll.h"
#include "core/input_waits.h"
#include "platform/window/joystick_axes.h"
#include "platform/window/scan_codes.h"

namespace vexor {

namespace {

constexpr int32_t kTrue = -1;
constexpr int64_t kAngleUnitsPerDegree = 512;

// `pause` waits through this.
[[maybe_unused]] const bool kHookInstalled = [] {
  // Runs once, when this file's statics are initialised; the lambda exists only for this side
  // effect.
  subsystem_hooks().wait_release_then_press = wait_any_input;
  return true;
}();

// Sticks are numbered from 1, so stick 1 reads joysticks[0] and stick 2 reads joysticks[1].
const platform::JoystickState& stick(int number) { return engine().input.joysticks[number - 1]; }

int32_t axis(int number, int index, int32_t a, int32_t b) {
  return joystick_axis_mapped(stick(number).axes[index], a, b);
}

}  // namespace

int32_t keyboard_scan_code(int32_t k) {
  // Values inside the scan-code table pass straight through; any other value is tried as a text
  // argument.
  if (k >= 0 && k < platform::kScanCodeCount) return k;
  std::string name;
  // When k is not text, or the name is unknown, the result is 0.
  return text_argument(k, &name) ? platform::scan_code_for_key_name(name) : 0;
}

int32_t joystick_axis_mapped(int32_t v, int32_t a, int32_t b) {
  // The product is formed in 64 bits because (range - v) × (b - a) can pass 32 bits. Trace with a
  // = 0, b = 100: v = 1000 gives t = 0 and returns 0, v = 0 gives t = 50, and v = -1000 gives t =
  // 100.
  int64_t t = (static_cast<int64_t>(platform::kAxisRange) - v) * (static_cast<int64_t>(b) - a) /
              (2 * platform::kAxisRange);
  // When a > b the result is t - b, not a + t. For a = 100, b = 0 this runs from 0 at v = 1000
  // down to -100 at v = -1000.
  return static_cast<int32_t>(a <= b ? a + t : t - b);
}

int32_t joystick_buttons_masked(uint32_t buttons, int32_t mask) {
  // Rotating left by 4 moves button bit 0 to bit 4, so mask 16 tests it. Bits 28..31 wrap round to
  // bits 0..3.
  uint32_t rotated = (buttons << 4) | (buttons >> 28);
  return static_cast<int32_t>(static_cast<uint32_t>(mask) & rotated);
}

int32_t joystick_hat_angle(uint32_t hat) {
  // Only the low 16 bits are compared with the centred value. The full value is still scaled
  // below.
  if ((hat & 0xFFFF) == platform::kHatCentred) return -1;
  // Hundredths of a degree × 512 / 100 gives 512 units per degree, so 9000 (90°) becomes 46080.
  return static_cast<int32_t>(static_cast<int64_t>(hat) * kAngleUnitsPerDegree / 100);
}

VEXOR_BUILTIN(builtin_keyboard) { return key_down_now(keyboard_scan_code(a1)) ? kTrue : 0; }

VEXOR_BUILTIN(builtin_scancode) {
  // The loop counts upward from 1, so the lowest code that is down wins and code 0 is never
  // reported.
  for (int code = 1; code < platform::kScanCodeCount; ++code)
    if (key_down_now(code)) return code;
  return 0;
}

VEXOR_BUILTIN(builtin_any_input) { return any_input_down() ? kTrue : 0; }

VEXOR_BUILTIN(builtin_input_process) {
  // Messages are pumped first, so timing restarts only after the input state has been refreshed.
  pump_messages();
  builtin_restart_frame_timing();
  return 0;
}

VEXOR_BUILTIN(builtin_joy1_b) { return joystick_buttons_masked(stick(1).buttons, a1); }
VEXOR_BUILTIN(builtin_joy2_b) { return joystick_buttons_masked(stick(2).buttons, a1); }
VEXOR_BUILTIN(builtin_joy1_x) { return axis(1, 0, a1, a2); }
VEXOR_BUILTIN(builtin_joy1_y) { return axis(1, 1, a1, a2); }
VEXOR_BUILTIN(builtin_joy1_z) { return axis(1, 2, a1, a2); }
VEXOR_BUILTIN(builtin_joy2_x) { return axis(2, 0, a1, a2); }
VEXOR_BUILTIN(builtin_joy2_y) { return axis(2, 1, a1, a2); }
VEXOR_BUILTIN(builtin_joy2_z) { return axis(2, 2, a1, a2); }
VEXOR_BUILTIN(builtin_joy1_xr) { return stick(1).rotations[0]; }
VEXOR_BUILTIN(builtin_joy1_yr) { return stick(1).rotations[1]; }
VEXOR_BUILTIN(builtin_joy1_zr) { return stick(1).rotations[2]; }
VEXOR_BUILTIN(builtin_joy2_xr) { return stick(2).rotations[0]; }
VEXOR_BUILTIN(builtin_joy2_yr) { return stick(2).rotations[1]; }
VEXOR_BUILTIN(builtin_joy2_zr) { return stick(2).rotations[2]; }
VEXOR_BUILTIN(builtin_joy1_dir1) { return joystick_hat_angle(stick(1).hats[0]); }
VEXOR_BUILTIN(builtin_joy1_dir2) { return joystick_hat_angle(stick(1).hats[1]); }
VEXOR_BUILTIN(builtin_joy1_dir3) { return joystick_hat_angle(stick(1).hats[2]); }
VEXOR_BUILTIN(builtin_joy1_dir4) { return joystick_hat_angle(stick(1).hats[3]); }
VEXOR_BUILTIN(builtin_joy2_dir1) { return joystick_hat_angle(stick(2).hats[0]); }
VEXOR_BUILTIN(builtin_joy2_dir2) { return joystick_hat_angle(stick(2).hats[1]); }
VEXOR_BUILTIN(builtin_joy2_dir3) { return joystick_hat_angle(stick(2).hats[2]); }
VEXOR_BUILTIN(builtin_joy2_dir4) { return joystick_hat_angle(stick(2).hats[3]); }

VEXOR_BUILTIN(builtin_mouse_on) { return 0; }
VEXOR_BUILTIN(builtin_mouse_off) { return 0; }

VEXOR_BUILTIN(builtin_mouse_set) {
  // This does nothing when there is no window.
  if (engine().window) engine().window->set_mouse(a1, a2);
  return 0;
}

VEXOR_BUILTIN(builtin_mouse_x) { return engine().input.mouse.x; }
VEXOR_BUILTIN(builtin_mouse_y) { return engine().input.mouse.y; }
VEXOR_BUILTIN(builtin_mouse_click) { return engine().input.mouse.buttons; }

VEXOR_BUILTIN(builtin_mouse_wheel) {
  // The reference lets the reset clear the stored value, so each wheel value is reported only
  // once.
  int32_t& wheel = engine().input.mouse_wheel;
  int32_t value = wheel;
  wheel = 0;
  return value;
}

}  // namespace vexor
