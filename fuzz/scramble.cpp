// Scrambled package files: restored through the temporary file as the
// stand-alone player reads every aspect, and scrambled back in place as the
// package builder writes them.
#include <vector>

#include "fuzz_support.h"
#include "platform/fs/fs.h"
#include "world/scramble.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source = fuzz::write_input("s.pcx", data, size);
  std::string temp = fuzz::work_folder() + "temp.tmp";
  std::string restored_path = scrambled_read_path(source, temp, true, false);
  std::vector<uint8_t> expected(data, data + size);
  restore_bytes(expected);
  fuzz::check(fs::read_bytes(restored_path) == expected, "the temporary file holds the restored bytes");

  fuzz::check(scrambled_copy(restored_path, restored_path, false), "an in-place copy succeeds");
  fuzz::check(fs::read_bytes(restored_path) == std::vector<uint8_t>(data, data + size),
              "scrambling the restored file gives the package file back");
  return 0;
}
