// The per-step input polls and the key state the built-ins and tools read:
// the mouse reading (clamped to the display), the joystick poll, the any-key
// and modifier polls. Results are kept in engine().input.
#pragma once

namespace vexor {

// The set-1 scan code of Esc, which ends runs and answers boxes.
inline constexpr int kEscScanCode = 1;

// Reads the pointer and buttons into engine().input.mouse, clamped to the
// display's size minus one. Part of every message pump.
void read_mouse();

// Stores joysticks 1 and 2 as the window reports them; a joystick that is
// not there keeps what was stored for it.
void poll_joysticks();

// True when the key with this set-1 scan code is down now; false for codes
// outside 1..255.
bool key_down_now(int scan_code);

// The set-1 scan code of the first key found down, looking at the keys that
// type or move (Shift, Ctrl, Alt and the punctuation keys are not looked
// at); 0 when none. Stored as engine().input.any_key_scan_code.
int any_key_poll();

// Shift (3), Ctrl (4) and Alt (8) bits of the modifier keys down now; stored
// as engine().input.modifiers.
int modifier_poll();

// The any-key poll finds a key, or a mouse button or a button of either
// joystick is down (as of the last pump and joystick poll).
bool any_input_down();

}  // namespace vexor
