// BMP texture images, as X-file materials load them.
#include "fuzz_support.h"
#include "platform/rm/image_file.h"

using namespace vexor;

// libFuzzer calls this once before the first input, so every decode runs on the same engine setup.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::ImageResult r = rm::decode_bmp({data, size});
  // Each input must end with exactly one outcome: a texture and no reason, or a reason and no
  // texture.
  fuzz::check((r.texture != nullptr) == r.error.empty(), "a BMP gives a texture or a reason, never both");
  return 0;
}
