/*
 * Keeps each surface's pixels in one vector whose rows lie pitch_ bytes apart with no padding,
 * pitch being width times bytes per pixel. Reads, writes and fills convert 0xXXRRGGBB colours to
 * the surface's format and skip pixels outside it. Locking only counts holders; it never blocks
 * access.
 */
#include "platform/display/surface.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/display/fill_words.h"

namespace vexor::display {

// Negative sizes clamp to 0, giving a surface with no pixels.
Surface::Surface(int width, int height, PixelFormat format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pitch_(width_ * bytes_per_pixel(format)),
      format_(format),
      pixels_(static_cast<size_t>(pitch_) * height_) {}

LockedSurface Surface::lock() {
  // Locks nest: each one adds to the count that locked() and FlipChain::flip consult.
  ++lock_count_;
  return {pixels_.data(), pitch_, width_, height_, format_};
}

void Surface::unlock() {
  assert(lock_count_ > 0);
  // An unmatched unlock trips the assert in debug builds; otherwise it is ignored, so the count
  // never drops below zero.
  if (lock_count_ > 0) --lock_count_;
}

void Surface::fill(const Rect& area, uint32_t xrgb) {
  // Clips to the surface: area {-5, 0, 10, 4} on an 8-wide surface fills x 0 to 8; an area left
  // empty makes fill_rows do nothing.
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  const size_t pitch = static_cast<size_t>(pitch_);
  if (format_ == PixelFormat::kRgb565)
    fill_rows(row(0), pitch, width_, left, top, right, bottom, pack_565(xrgb));
  else
    fill_rows(row(0), pitch, width_, left, top, right, bottom, xrgb & 0x00FFFFFF);
}

uint32_t Surface::read(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (format_ == PixelFormat::kRgb565) return unpack_565(reinterpret_cast<const uint16_t*>(row(y))[x]);
  return reinterpret_cast<const uint32_t*>(row(y))[x] & 0x00FFFFFF;
}

void Surface::write(int x, int y, uint32_t xrgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (format_ == PixelFormat::kRgb565)
    reinterpret_cast<uint16_t*>(row(y))[x] = pack_565(xrgb);
  else
    reinterpret_cast<uint32_t*>(row(y))[x] = xrgb & 0x00FFFFFF;
}

}  // namespace vexor::display
