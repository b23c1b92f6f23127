// PNG texture images, as X-file materials, visuals and flat shapes load them.
#include "fuzz_support.h"
#include "platform/rm/image_file.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::ImageResult r = rm::decode_png({data, size});
  // The decoder must return a texture or an error text, exactly one of the two.
  fuzz::check((r.texture != nullptr) == r.error.empty(), "a PNG gives a texture or a reason, never both");
  if (r.texture) {
    // Only the upper bound on each edge is checked here.
    fuzz::check(r.texture->width() <= rm::kTextureMaxEdge && r.texture->height() <= rm::kTextureMaxEdge,
                "a decoded image is no larger than a texture may be");
  }
  return 0;
}
