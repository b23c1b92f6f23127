// PCX images, decoded in each of the three forms the engine asks for.
#include <array>

#include "fuzz_support.h"
#include "platform/formats/pcx.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pairs a palette mode with the number of bytes the decoder is expected to append after the
  // pixels.
  struct Form {
    PcxPaletteMode mode;
    size_t trailer_bytes;
  };
  constexpr std::array<Form, 3> kForms = {{{PcxPaletteMode::kRemapToUi, 0},
                                           {PcxPaletteMode::kDeviceValues, 512},
                                           {PcxPaletteMode::kRawPalette, kPcxPaletteBytes}}};
  // Each form decodes the same bytes into a fresh image, so one mode's result never leaks into
  // another's checks.
  for (const Form& form : kForms) {
    PcxImage image;
    int32_t count = pcx_decode({data, size}, image, form.mode);
    if (image.status == PcxStatus::kOk) {
      fuzz::check(image.width > 0 && image.height > 0, "a decoded image has a positive size");
      fuzz::check(count == image.width * image.height, "the count is width * height");
      // For example, a 13 x 7 image gives a count of 91, so kDeviceValues must hold 91 + 512 = 603
      // bytes.
      fuzz::check(image.data.size() == static_cast<size_t>(count) + form.trailer_bytes,
                  "pixels and palette trailer fill the data exactly");
    } else {
      // A refused image in any mode must come back as a count of 1 with four zero bytes.
      fuzz::check(count == 1, "a refused image counts 1");
      fuzz::check(image.data == std::vector<uint8_t>(4, 0), "a refused image holds four zero bytes");
    }
  }
  return 0;
}
