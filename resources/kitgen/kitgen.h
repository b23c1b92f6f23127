// The data-kit generator: every file the engine ships is made here from
// formulas or drawing code, the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kitgen {

using Bytes = std::vector<uint8_t>;

// One generated file: its path inside the kit (a working folder's layout)
// and the function that makes its bytes.
struct KitFile {
  const char* path;
  Bytes (*make)();
};

// Little-endian writers for the generators.
void put_u32(Bytes& out, uint32_t v);
inline void put_i32(Bytes& out, int32_t v) { put_u32(out, static_cast<uint32_t>(v)); }

// Lookup tables (lookup_tables.cpp).
Bytes make_sine_table8();
Bytes make_sine_table32();
Bytes make_atan_table();
Bytes make_random_table();

}  // namespace kitgen
