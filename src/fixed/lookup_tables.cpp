#include "fixed/lookup_tables.h"

#include <bit>
#include <cstring>

#include "core/arena.h"
#include "platform/fs/fs.h"

namespace vexor {

// The files hold little-endian integers, read straight into the tables.
static_assert(std::endian::native == std::endian::little);
static_assert(kSineTable8Bytes == size_t{kSineTable8Rows} * kSineTable8Columns);
static_assert(kSineTable32Bytes == kSineTable32Entries * 4);
static_assert(kAtanTableBytes == kAtanTableEntries * 4);

namespace {

// Fills `size` bytes at `dest` from the start of the file; what the file
// does not supply stays zero. True when every byte came from the file. Read
// through the engine's file layer, which takes regular files only: a pipe
// or a device named like a table does not hold up the start.
bool read_table(const std::string& path, void* dest, size_t size) {
  std::memset(dest, 0, size);
  return fs::read_prefix(path, dest, size) == size;
}

}  // namespace

bool load_lookup_tables(const std::string& data_folder) {
  std::string folder = data_folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  Arena& a = arena();
  bool complete = true;
  complete &= read_table(folder + "sinus.bin", a.sine_table8, kSineTable8Bytes);
  complete &= read_table(folder + "sinusbig.bin", a.sine_table32, kSineTable32Bytes);
  complete &= read_table(folder + "atan.bin", a.atan_table, kAtanTableBytes);
  complete &= read_table(folder + "random.bin", a.random_table, kRandomTableBytes);
  return complete;
}

}  // namespace vexor
