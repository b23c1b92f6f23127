// The four lookup tables read from the data folder at start, and the square
// root table built into the engine. The loaded tables live in the arena
// (arena().sine_table8, sine_table32, atan_table, random_table).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexor {

inline constexpr int kSineTable32Entries = 3600;  // 450 degrees in 1/8 degree steps
inline constexpr int kAtanTableEntries = 720;     // 0 to 89.875 degrees
inline constexpr int kSineTable8Rows = 450;       // one row of 256 bytes per whole degree
inline constexpr int kSineTable8Columns = 256;

// Reads sinus.bin, sinusbig.bin, atan.bin and random.bin from `data_folder`
// (with or without its trailing '/'), each exactly its table's size from the
// start of the file. Each buffer is cleared first, so a missing or short file
// leaves zeros where it had no bytes. True when all four were read in full;
// start-up carries on either way.
bool load_lookup_tables(const std::string& data_folder);

// Square root table: entry i = round(16 * sqrt(i)), kept to a byte (entry 255
// is 255 instead of 256).
constexpr std::array<uint8_t, 256> make_sqrt_table() {
  std::array<uint8_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    // round(sqrt(v)) for v = 256 i is the largest n with n*n - n + 1 <= v
    // (sqrt(v) never ends in exactly .5 for a whole v).
    uint32_t v = 256 * i;
    uint32_t n = 0;
    while ((n + 1) * (n + 1) - (n + 1) + 1 <= v) ++n;
    table[i] = static_cast<uint8_t>(n > 255 ? 255 : n);
  }
  return table;
}
inline constexpr std::array<uint8_t, 256> kSqrtTable = make_sqrt_table();

}  // namespace vexor
