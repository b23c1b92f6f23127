// PNG texture images through libpng's simplified reader, which keeps its
// errors and warnings in the image record instead of printing them or
// jumping out of our frames. Every colour type and depth is read as 8-bit
// A8R8G8B8, the alpha kept.
#include <png.h>

#include <vector>

#include "platform/rm/image_file.h"

namespace vexor::rm {

namespace {

ImageResult fail(std::string why) { return {nullptr, "PNG: " + std::move(why)}; }

// Frees libpng's state however the decode ends.
struct ImageGuard {
  png_image* image;
  ~ImageGuard() { png_image_free(image); }
};

}  // namespace

bool is_png(std::span<const uint8_t> f) { return f.size() >= 8 && png_sig_cmp(f.data(), 0, 8) == 0; }

ImageResult decode_png(std::span<const uint8_t> f) {
  if (!is_png(f)) return fail("not a PNG file");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{&image};
  if (!png_image_begin_read_from_memory(&image, f.data(), f.size())) return fail(image.message);
  if (image.width == 0 || image.height == 0 || image.width > uint32_t(kTextureMaxEdge) ||
      image.height > uint32_t(kTextureMaxEdge))
    return fail("bad image size");
  // Bytes B, G, R, A: one little-endian 0xAARRGGBB word per texel.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return fail(image.message);
  return {Texture::from_pixels(int32_t(image.width), int32_t(image.height), std::move(pixels)), {}};
}

}  // namespace vexor::rm
