// Global-variable files, read into a range of globals. The first four bytes
// of the input choose the range, the rest is the file.
#include "fuzz_support.h"
#include "platform/fs/byte_order.h"
#include "core/arena.h"
#include "world/globals_file.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return -1;
  // As globals_load passes them: a range from any two values, masked.
  GlobalsRange range = globals_range_set(static_cast<int16_t>(load_le16(data)), static_cast<int16_t>(load_le16(data + 2)));
  std::string path = fuzz::write_input("g.dat", data + 4, size - 4);
  fuzz::check(globals_file_read(path, range.first, range.last), "an existing globals file is read");
  globals_sort(range.first, range.last);
  for (int32_t g = range.first + 1; g <= range.last; ++g)
    fuzz::check(arena().globals[g - 1] <= arena().globals[g], "a sorted range is in increasing order");
  return 0;
}
