// CPU display surfaces: 16 bpp RGB565 or 32 bpp XRGB8888 pixel memory that the
// rasterizer draws into and the 2D layers lock and fill. Colours cross this
// interface as 0xXXRRGGBB; a 16-bit surface keeps the top 5-6-5 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexor::display {

enum class PixelFormat : uint8_t { kRgb565, kXrgb8888 };

inline constexpr int bytes_per_pixel(PixelFormat f) { return f == PixelFormat::kRgb565 ? 2 : 4; }

// 0xXXRRGGBB to the surface's pixel value and back. Expanding 565 repeats the
// high bits into the low ones, so 0x1F becomes 0xFF and 0 stays 0.
inline constexpr uint16_t pack_565(uint32_t xrgb) {
  return static_cast<uint16_t>(((xrgb >> 8) & 0xF800) | ((xrgb >> 5) & 0x07E0) | ((xrgb >> 3) & 0x001F));
}
inline constexpr uint32_t unpack_565(uint16_t p) {
  uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Half-open pixel rectangle [left, right) x [top, bottom).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// Pixel access handed out by Surface::lock: row y starts at bits + y * pitch.
struct LockedSurface {
  uint8_t* bits = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::kXrgb8888;
};

class Surface {
 public:
  Surface(int width, int height, PixelFormat format);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  int pitch() const { return pitch_; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  // Lock for direct pixel access; every lock must be matched by unlock. The
  // rasterizer writes through the same memory without locking.
  LockedSurface lock();
  void unlock();
  bool locked() const { return lock_count_ > 0; }

  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * pitch_; }

  // Colour fill of `area` clipped to the surface; colour is 0xXXRRGGBB.
  void fill(const Rect& area, uint32_t xrgb);
  void fill(uint32_t xrgb) { fill(bounds(), xrgb); }

  // One pixel as 0x00RRGGBB (565 expanded as unpack_565 does); 0 outside.
  uint32_t read(int x, int y) const;
  void write(int x, int y, uint32_t xrgb);

 private:
  int width_, height_, pitch_;
  PixelFormat format_;
  int lock_count_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace vexor::display
