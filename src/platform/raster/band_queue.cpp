/*
 * Bins rasterizer primitives into bands of kBandRows rows and draws the bands on the shared worker
 * pool. Primitives gather in filling_. When more than one thread is set and filling_ holds
 * kChunkPrimitives, it is swapped with in_flight_, which the pool draws while new primitives keep
 * arriving. draw finishes any chunk in flight, draws the rest and returns the pixels summed over
 * all chunks. Each job draws one band, so jobs never touch the same rows.
 */
#include "platform/raster/band_queue.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/raster/worker_pool.h"

namespace vexor::raster::detail {

uint32_t BandQueue::Chunk::context_index(const SpanContext& ctx) {
  // Consecutive primitives mostly share their state; only a change is stored.
  if (contexts.empty() || !(contexts.back() == ctx)) contexts.push_back(ctx);
  // Returns the index of the state just stored or reused, which the primitive keeps in its context
  // field.
  return static_cast<uint32_t>(contexts.size() - 1);
}

void BandQueue::Chunk::add(const Primitive& p, int top, int bottom) {
  primitives.push_back(p);
  const uint32_t index = static_cast<uint32_t>(primitives.size() - 1);
  const int last = bottom / kBandRows;
  if (static_cast<int>(bins.size()) <= last) bins.resize(static_cast<size_t>(last) + 1);
  // Rows top through bottom, inclusive, map to bands top / kBandRows through bottom / kBandRows.
  for (int band = top / kBandRows; band <= last; ++band) {
    std::vector<uint32_t>& b = bins[static_cast<size_t>(band)];
    // The first index put in an empty bin records its band, so busy lists each non-empty band
    // once.
    if (b.empty()) busy.push_back(band);
    b.push_back(index);
  }
}

void BandQueue::Chunk::prepare() {
  // The fullest bands first, so the last ones handed out are short.
  std::sort(busy.begin(), busy.end(), [&](int x, int y) {
    const size_t nx = bins[static_cast<size_t>(x)].size(), ny = bins[static_cast<size_t>(y)].size();
    // Equal counts keep band order, so the order is always the same.
    return nx != ny ? nx > ny : x < y;
  });
  // One count per busy entry; job i writes only slot i, so the jobs need no lock.
  band_pixels.assign(busy.size(), 0);
}

uint64_t BandQueue::Chunk::draw_band(int band) const {
  uint64_t pixels = 0;
  const int band_top = band * kBandRows;
  for (uint32_t index : bins[static_cast<size_t>(band)]) {
    const Primitive& p = primitives[index];
    display::Rect rows = p.scissor;
    // Clips the scissor to this band, so a primitive spanning several bands draws only this band's
    // rows here.
    rows.top = std::max(rows.top, band_top);
    rows.bottom = std::min(rows.bottom, band_top + kBandRows);
    const SpanContext& ctx = contexts[p.context];
    if (p.line) {
      pixels += draw_line_pixels(ctx, p.span, p.v[0], p.v[1], rows);
    } else {
      const RasterPoint* v[3] = {&p.v[0], &p.v[1], &p.v[2]};
      pixels += fill_grid_triangle(ctx, p.span, p.planes, v, p.grid, rows, p.cull).pixels;
    }
  }
  return pixels;
}

uint64_t BandQueue::Chunk::collect() {
  uint64_t pixels = 0;
  for (uint64_t n : band_pixels) pixels += n;
  // Clears only the bins in use, keeping the bins vector and its capacity for the next fill.
  for (int band : busy) bins[static_cast<size_t>(band)].clear();
  busy.clear();
  band_pixels.clear();
  primitives.clear();
  contexts.clear();
  return pixels;
}

BandQueue::BandQueue()
    : in_flight_job_([this](int i) {
        // Made once; job i draws band busy[i] of the chunk in flight.
        in_flight_.band_pixels[static_cast<size_t>(i)] = in_flight_.draw_band(in_flight_.busy[static_cast<size_t>(i)]);
      }) {}

BandQueue::~BandQueue() { finish_in_flight(); }

void BandQueue::add_triangle(const SpanContext& ctx, SpanFn span, uint8_t planes, const RasterPoint* v[3],
                             const GridCorners& grid, const display::Rect& scissor, CullMode cull, int top,
                             int bottom) {
  if (top > bottom) return;
  filling_.add({filling_.context_index(ctx), false, cull, planes, span, scissor, grid, {*v[0], *v[1], *v[2]}}, top,
               bottom);
  added();
}

void BandQueue::add_line(const SpanContext& ctx, SpanFn span, const RasterPoint& a, const RasterPoint& b,
                         const display::Rect& scissor) {
  // Rows the segment may touch, one more each way for rounding; a segment
  // beyond the coordinates drawing accepts draws nothing.
  constexpr float kLimit = 1 << 20;
  // Also rejects NaN, since every comparison with NaN is false.
  if (!(std::fabs(a.y) < kLimit && std::fabs(b.y) < kLimit)) return;
  // For example, a segment from y 10.4 to 12.7 inside a wide scissor covers rows 9 through 13.
  const int top = std::max(static_cast<int>(std::floor(std::min(a.y, b.y))) - 1, scissor.top);
  const int bottom = std::min(static_cast<int>(std::floor(std::max(a.y, b.y))) + 1, scissor.bottom - 1);
  if (top > bottom) return;
  filling_.add({filling_.context_index(ctx), true, CullMode::kNone, kAllPlanes, span, scissor, {}, {a, b, b}}, top,
               bottom);
  added();
}

void BandQueue::added() {
  // With one thread, every primitive waits for draw.
  if (threads_ <= 1 || filling_.primitives.size() < kChunkPrimitives) return;
  // Only one chunk may be in flight. Once it is collected it is empty, so the swap leaves filling_
  // empty.
  finish_in_flight();
  std::swap(filling_, in_flight_);
  in_flight_.prepare();
  in_flight_busy_ = true;
  // The caller keeps one core for queuing; it joins the drawing in finish.
  WorkerPool::shared().start(threads_ - 1, static_cast<int>(in_flight_.busy.size()), in_flight_job_);
}

void BandQueue::finish_in_flight() {
  if (!in_flight_busy_) return;
  WorkerPool::shared().finish();
  in_flight_busy_ = false;
  // collect also empties the chunk for its next turn as filling_.
  pixels_ += in_flight_.collect();
}

uint64_t BandQueue::draw(int threads) {
  finish_in_flight();
  filling_.prepare();
  WorkerPool::shared().run(threads, static_cast<int>(filling_.busy.size()), [this](int i) {
    filling_.band_pixels[static_cast<size_t>(i)] = filling_.draw_band(filling_.busy[static_cast<size_t>(i)]);
  });
  const uint64_t pixels = pixels_ + filling_.collect();
  // Resets the count so the next draw starts from zero.
  pixels_ = 0;
  return pixels;
}

}  // namespace vexor::raster::detail
