/*
 * Builds a texture from a caller's pixel vector. The vector is moved in, and the texture is built
 * only when both edges lie in 1..kTextureMaxEdge and the vector holds exactly width times height
 * texels.
 */
#include "platform/rm/texture.h"

namespace vexor::rm {

std::shared_ptr<Texture> Texture::from_pixels(int32_t width, int32_t height,
                                              std::vector<uint32_t> pixels) {
  if (width <= 0 || height <= 0 || width > kTextureMaxEdge || height > kTextureMaxEdge) return nullptr;
  // Both sides are widened to size_t before multiplying, so a 4096 by 4096 image needs exactly
  // 16777216 texels.
  if (pixels.size() != size_t(width) * size_t(height)) return nullptr;
  std::shared_ptr<Texture> t(new Texture);
  t->width_ = width;
  t->height_ = height;
  t->pixels_ = std::move(pixels);
  return t;
}

}  // namespace vexor::rm
