/*
 * Sizes a float depth buffer, a negative size becoming zero and every value starting at 1 (far),
 * and clears a rectangle clipped to its bounds.
 */
#include <algorithm>

#include "platform/display/fill_words.h"
#include "platform/raster/raster.h"

namespace vexor::raster {

DepthBuffer::DepthBuffer(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      values_(static_cast<size_t>(width_) * height_, 1.0f) {}

void DepthBuffer::clear(const display::Rect& area, float depth) {
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  // Rows are packed, so the pitch in bytes is width times the size of a float.
  display::fill_rows(reinterpret_cast<uint8_t*>(values_.data()), static_cast<size_t>(width_) * sizeof(float), width_,
                     left, top, right, bottom, depth);
}

}  // namespace vexor::raster
