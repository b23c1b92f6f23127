/*
 * Reads the window's current key, mouse and joystick state on demand and stores each result in
 * engine().input, where the built-ins read it. Every key poll goes through key_down_now, which
 * answers false without a window or for a code outside 1..kScanCodeCount-1. any_input_down
 * combines a fresh any-key poll with the mouse and joystick readings left by the last pump and
 * joystick poll.
 */
#include "core/input_poll.h"

#include <algorithm>

#include "core/engine_state.h"

namespace vexor {

namespace {

// Keys the any-key poll looks at, in the order it looks: Backspace, Tab,
// keypad 5, Enter, Caps Lock, Esc, Space, the page and arrow keys, Insert,
// Delete, the digits 0-9, the letters A-Z, the keypad operators and F1-F12.
constexpr int kAnyKeyOrder[] = {
    14, 15, 76, 28, 58, 1,  57, 73, 81, 79, 71, 75, 72, 77, 80, 82, 83, 11,
    2,  3,  4,  5,  6,  7,  8,  9,  10,                                      // 0-9
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19,  // A-R
    31, 20, 22, 47, 17, 45, 21, 44,                                          // S-Z
    55, 78, 74, 53,                                                          // * + - /
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};

constexpr int kShiftCodes[] = {42, 54};
constexpr int kCtrlCode = 29, kAltCode = 56;

}  // namespace

void read_mouse() {
  EngineState& s = engine();
  if (!s.window) return;
  platform::MouseState m = s.window->mouse();
  if (s.display) {
    // Each axis is kept within the display's size minus one: on a 640-wide mode an x of 700 reads
    // 639 and an x of -5 reads 0.
    m.x = std::clamp(m.x, 0, s.display->mode().width - 1);
    m.y = std::clamp(m.y, 0, s.display->mode().height - 1);
  }
  // Only bits 0-2 survive; any higher button bits the window reports are dropped.
  m.buttons &= 7;
  s.input.mouse = m;
}

void poll_joysticks() {
  EngineState& s = engine();
  if (!s.window) return;
  for (int n = 1; n <= 2; ++n) {
    platform::JoystickState j = s.window->joystick(n);
    if (j.present) s.input.joysticks[n - 1] = j;
  }
}

bool key_down_now(int scan_code) {
  const EngineState& s = engine();
  return s.window && scan_code > 0 && scan_code < platform::kScanCodeCount && s.window->key_down(scan_code);
}

int any_key_poll() {
  int found = 0;
  // The first match in list order wins, so with Esc and Space both down the result is 1, the code
  // of Esc.
  for (int code : kAnyKeyOrder) {
    if (key_down_now(code)) {
      found = code;
      break;
    }
  }
  engine().input.any_key_scan_code = found;
  return found;
}

int modifier_poll() {
  int bits = 0;
  for (int code : kShiftCodes)
    if (key_down_now(code)) bits |= kShiftBits;
  if (key_down_now(kCtrlCode)) bits |= kCtrlBit;
  if (key_down_now(kAltCode)) bits |= kAltBit;
  engine().input.modifiers = bits;
  return bits;
}

bool any_input_down() {
  if (any_key_poll() != 0) return true;
  const InputState& in = engine().input;
  if (in.mouse.buttons != 0) return true;
  return in.joysticks[0].buttons != 0 || in.joysticks[1].buttons != 0;
}

}  // namespace vexor
