// Little-endian values inside file images, whatever the host does with
// alignment: every stored format of the engine is little-endian, but for the
// big-endian chunks of MIDI songs.
#pragma once

#include <cstdint>
#include <span>

namespace vexor {

inline uint16_t load_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t load_le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The same four bytes read as a signed value.
inline int32_t load_le_int32(const uint8_t* p) { return static_cast<int32_t>(load_le32(p)); }

inline uint16_t load_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline uint32_t load_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline void store_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The wrapping sum of the whole 32-bit words; a tail of 1 to 3 bytes is left out.
inline uint32_t le32_word_sum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) sum += load_le32(bytes.data() + i);
  return sum;
}

}  // namespace vexor
