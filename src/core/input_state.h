// Input state: the 16-entry key ring fed by window messages and its reader,
// the text input buffer, the mouse wheel value, and the mouse and joystick
// readings the per-step polls store (input_poll.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace vexor {

inline constexpr int kKeyRingEntries = 16;
inline constexpr int kTextInputBytes = 8192;  // up to 8191 characters and a zero

struct KeyRing {
  // Each entry: character code in bits 0-7, scan code in bits 16-23.
  std::array<uint32_t, kKeyRingEntries> entries{};
  int write = 0;  // next entry to write
  int read = 0;   // next entry to read
  int held = 0;   // entries written and not yet read (at most 16)

  // Appends; a full ring overwrites its oldest entry.
  void push(int character, int scan_code);
  // The next entry, or false when the ring is empty.
  bool pop(uint32_t* entry);
  void clear();
};

struct TextInputBuffer {
  std::array<char, kTextInputBytes> text{};
  int length = 0;
  void type(int character);  // backspace removes, 32 and above appends while room
  void clear();
  std::string_view view() const { return {text.data(), static_cast<size_t>(length)}; }
};

// The key most recently read: its text (empty for none) and scan code (0 when the ring was empty).
struct CurrentKey {
  char text[2] = {0, 0};
  int scan_code = 0;
};

inline constexpr int kShiftBits = 3, kCtrlBit = 4, kAltBit = 8;

inline platform::JoystickState absent_joystick() {
  platform::JoystickState j;
  j.hats.fill(0);
  return j;
}

struct InputState {
  KeyRing keys;
  TextInputBuffer text;
  CurrentKey current;
  int32_t mouse_wheel = 0;  // negated signed delta of the last wheel message
  // Position clamped to the display and button bits, as of the last pump.
  platform::MouseState mouse;
  // Joysticks 1 and 2 as of the last joystick poll. A joystick never seen
  // reads 0 everywhere, its hats included.
  std::array<platform::JoystickState, 2> joysticks{absent_joystick(), absent_joystick()};
  int any_key_scan_code = 0;  // the any-key poll's last finding
  int modifiers = 0;          // the modifier poll's last finding (kShiftBits...)

  // Handles one window message the way the engine's window procedure does.
  void on_message(const platform::WindowMessage& m);
  // Reads one key from the ring into `current`; the scan code read (0 when empty).
  int read_key();
};

// How often input has been polled since start or the last reset; the
// engine's random draws mix it in, so they depend on timing.
uint32_t& input_poll_counter();
// Called by every input poll.
void poll_counter_advance();

}  // namespace vexor
