#include <algorithm>

#include "platform/raster/raster.h"

namespace vexor::raster {

DepthBuffer::DepthBuffer(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      values_(static_cast<size_t>(width_) * height_, 1.0f) {}

void DepthBuffer::clear(const display::Rect& area, float depth) {
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  for (int y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + std::max(left, right), depth);
}

}  // namespace vexor::raster
