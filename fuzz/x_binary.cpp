// X files in the binary form.
#include "x_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexor::fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vexor::fuzz::load_x_form(data, size, {"bin "});
}
