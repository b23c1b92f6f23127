#include "platform/raster/band_queue.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/worker_pool.h"

namespace vexor::raster::detail {

uint32_t BandQueue::context_index(const SpanContext& ctx) {
  // Consecutive primitives mostly share their state; only a change is stored.
  if (contexts_.empty() || !(contexts_.back() == ctx)) contexts_.push_back(ctx);
  return static_cast<uint32_t>(contexts_.size() - 1);
}

void BandQueue::bin(uint32_t primitive, int top, int bottom) {
  const int last = bottom / kBandRows;
  if (static_cast<int>(bins_.size()) <= last) bins_.resize(static_cast<size_t>(last) + 1);
  for (int band = top / kBandRows; band <= last; ++band) {
    std::vector<uint32_t>& b = bins_[static_cast<size_t>(band)];
    if (b.empty()) busy_.push_back(band);
    b.push_back(primitive);
  }
}

void BandQueue::add_triangle(const SpanContext& ctx, SpanFn span, const RasterPoint* v[3],
                             const display::Rect& scissor, CullMode cull, int top, int bottom) {
  if (top > bottom) return;
  Primitive p{context_index(ctx), false, cull, span, scissor, {*v[0], *v[1], *v[2]}};
  primitives_.push_back(p);
  bin(static_cast<uint32_t>(primitives_.size() - 1), top, bottom);
}

void BandQueue::add_line(const SpanContext& ctx, SpanFn span, const RasterPoint& a, const RasterPoint& b,
                         const display::Rect& scissor) {
  // Rows the segment may touch, one more each way for rounding; a segment
  // beyond the coordinates drawing accepts draws nothing.
  constexpr float kLimit = 1 << 20;
  if (!(std::fabs(a.y) < kLimit && std::fabs(b.y) < kLimit)) return;
  const int top = std::max(static_cast<int>(std::floor(std::min(a.y, b.y))) - 1, scissor.top);
  const int bottom = std::min(static_cast<int>(std::floor(std::max(a.y, b.y))) + 1, scissor.bottom - 1);
  if (top > bottom) return;
  Primitive p{context_index(ctx), true, CullMode::kNone, span, scissor, {a, b, b}};
  primitives_.push_back(p);
  bin(static_cast<uint32_t>(primitives_.size() - 1), top, bottom);
}

uint64_t BandQueue::draw_band(int band) const {
  uint64_t pixels = 0;
  const int band_top = band * kBandRows;
  for (uint32_t index : bins_[static_cast<size_t>(band)]) {
    const Primitive& p = primitives_[index];
    display::Rect rows = p.scissor;
    rows.top = std::max(rows.top, band_top);
    rows.bottom = std::min(rows.bottom, band_top + kBandRows);
    const SpanContext& ctx = contexts_[p.context];
    if (p.line) {
      pixels += draw_line_pixels(ctx, p.span, p.v[0], p.v[1], rows);
    } else {
      const RasterPoint* v[3] = {&p.v[0], &p.v[1], &p.v[2]};
      pixels += fill_triangle(ctx, p.span, v, rows, p.cull).pixels;
    }
  }
  return pixels;
}

uint64_t BandQueue::draw(int threads) {
  // The fullest bands first, so the last ones handed out are short.
  std::sort(busy_.begin(), busy_.end(), [&](int x, int y) {
    const size_t nx = bins_[static_cast<size_t>(x)].size(), ny = bins_[static_cast<size_t>(y)].size();
    return nx != ny ? nx > ny : x < y;
  });
  band_pixels_.assign(busy_.size(), 0);
  WorkerPool::shared().run(threads, static_cast<int>(busy_.size()),
                           [this](int i) { band_pixels_[static_cast<size_t>(i)] = draw_band(busy_[static_cast<size_t>(i)]); });
  uint64_t pixels = 0;
  for (uint64_t n : band_pixels_) pixels += n;
  for (int band : busy_) bins_[static_cast<size_t>(band)].clear();
  busy_.clear();
  primitives_.clear();
  contexts_.clear();
  return pixels;
}

}  // namespace vexor::raster::detail
