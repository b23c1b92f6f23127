/*
 * Keeps typed keys in a fixed 16-entry ring that window messages fill and read_key empties, and
 * mirrors typed characters into the text buffer. The read and write indices both wrap modulo 16,
 * and held counts the entries between them, so a full ring (held 16) has read equal to write.
 */
#include "core/input_state.h"

namespace vexor {

void KeyRing::push(int character, int scan_code) {
  // Only the low byte of each is kept: a character of 0x141 is stored as 0x41.
  entries[write] = static_cast<uint32_t>(character & 0xFF) | (static_cast<uint32_t>(scan_code & 0xFF) << 16);
  write = (write + 1) % kKeyRingEntries;
  if (held == kKeyRingEntries) {
    // With 16 held, this write replaced the entry at read, so read moves on and held stays 16.
    read = (read + 1) % kKeyRingEntries;  // the oldest entry was overwritten
  } else {
    ++held;
  }
}

bool KeyRing::pop(uint32_t* entry) {
  if (held == 0) return false;
  *entry = entries[read];
  read = (read + 1) % kKeyRingEntries;
  --held;
  return true;
}

void KeyRing::clear() {
  read = write;
  held = 0;
}

void TextInputBuffer::type(int character) {
  if (character == 8) {
    // Code 8 is backspace; on an empty buffer it does nothing.
    if (length > 0) text[--length] = 0;
  } else if (character >= 32 && length < kTextInputBytes - 1) {
    text[length++] = static_cast<char>(character);
    text[length] = 0;
  }
}

void TextInputBuffer::clear() {
  text.fill(0);
  length = 0;
}

void InputState::on_message(const platform::WindowMessage& m) {
  using Kind = platform::WindowMessage::Kind;
  switch (m.kind) {
    case Kind::kKeyDown:
      // The character message that follows adds the entry.
      if (!m.char_follows) keys.push(0, m.scan_code);
      break;
    case Kind::kCharacter: {
      // Digits get their fixed scan codes whatever the keyboard layout.
      int scan = m.scan_code;
      // '1' maps to 2 and '9' to 10.
      if (m.character >= '1' && m.character <= '9') scan = 2 + (m.character - '1');
      if (m.character == '0') scan = 11;
      keys.push(m.character, scan);
      text.type(m.character);
      break;
    }
    case Kind::kWheel:
      mouse_wheel = -m.wheel_delta;
      break;
    case Kind::kActivate:  // the engine state's render flag, not input
      break;
  }
}

int InputState::read_key() {
  uint32_t entry;
  if (!keys.pop(&entry)) {
    current = CurrentKey{};
    return 0;
  }
  current.text[0] = static_cast<char>(entry & 0xFF);
  current.text[1] = 0;
  current.scan_code = static_cast<int>((entry >> 16) & 0xFF);
  return current.scan_code;
}

uint32_t& input_poll_counter() {
  static uint32_t counter = 0;
  return counter;
}

void poll_counter_advance() { ++input_poll_counter(); }

}  // namespace vexor
