// Textures: 32-bit A8R8G8B8 images with the settings the renderer reads
// (shades, mipmapping, colour-key transparency) and, when a texture is used
// as a decal visual, its size, origin and scaling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexor::rm {

// Largest edge accepted for any texture; bigger images are refused.
inline constexpr int32_t kTextureMaxEdge = 4096;

struct Decal {
  float width = 1, height = 1;       // world units
  float origin_x = 0, origin_y = 0;  // texels of the image placed on the frame origin
};

class Texture {
 public:
  // `pixels` holds width * height A8R8G8B8 texels, top row first. Returns
  // null when the size is not positive, exceeds kTextureMaxEdge, or does not
  // match the pixel count.
  static std::shared_ptr<Texture> from_pixels(int32_t width, int32_t height,
                                              std::vector<uint32_t> pixels);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  std::vector<uint32_t>& pixels() { return pixels_; }
  uint32_t texel(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  // The file the texture came from, when it came from one.
  std::string name;
  int32_t shades = 16;
  bool mipmap = false;
  // Texels of exactly the transparent colour (alpha ignored) are not drawn.
  bool transparency = false;
  uint32_t transparent_colour = 0;
  Decal decal;

 private:
  Texture() = default;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace vexor::rm
