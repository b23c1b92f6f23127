/*
 * Keeps the 65536 ports as one zero-initialised static byte array. Writes split a value into
 * bytes, low byte first, and reads put them back together. Each byte index is masked separately,
 * so an access at 65535 continues at 0.
 */
#include "builtins/ports.h"

#include <array>

namespace vexor {

namespace {

std::array<uint8_t, kPortCount>& ports() {
  static std::array<uint8_t, kPortCount> space{};
  return space;
}

void port_write(int32_t port, uint32_t value, int bytes) {
  // The mask works because 65536 is a power of two; the unsigned cast makes port -1 address 65535.
  for (int i = 0; i < bytes; ++i) ports()[(static_cast<uint32_t>(port) + static_cast<uint32_t>(i)) & (kPortCount - 1)] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t port_read(int32_t port, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint32_t{ports()[(static_cast<uint32_t>(port) + static_cast<uint32_t>(i)) & (kPortCount - 1)]} << (8 * i);
  return value;
}

}  // namespace

void ports_clear() { ports().fill(0); }

VEXOR_BUILTIN(builtin_output_b) {
  port_write(a1, static_cast<uint32_t>(a2), 1);
  return 0;
}
VEXOR_BUILTIN(builtin_output_w) {
  port_write(a1, static_cast<uint32_t>(a2), 2);
  return 0;
}
VEXOR_BUILTIN(builtin_output_d) {
  port_write(a1, static_cast<uint32_t>(a2), 4);
  return 0;
}
// The int8_t cast sign-extends, so a stored 0xFF reads as -1.
VEXOR_BUILTIN(builtin_input_b) { return static_cast<int8_t>(port_read(a1, 1)); }
VEXOR_BUILTIN(builtin_input_w) { return static_cast<int32_t>(port_read(a1, 2)); }
VEXOR_BUILTIN(builtin_input_d) { return static_cast<int32_t>(port_read(a1, 4)); }

}  // namespace vexor
