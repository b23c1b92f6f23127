// The primitives of a batch, kept in the order they came and binned into
// horizontal bands of the target, so that threads can each draw whole bands.
// Every pixel belongs to one band, and a band draws its primitives in
// submission order with the same set-up, edge walk and span loop as drawing
// them at once, so the picture is the same whatever the thread count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/raster_internal.h"

namespace vexor::raster::detail {

class BandQueue {
 public:
  static constexpr int kBandRows = 16;

  bool empty() const { return primitives_.empty(); }

  // Queues a triangle that covers rows [top, bottom] of the target (as
  // triangle_rows gives them) inside `scissor`.
  void add_triangle(const SpanContext& ctx, SpanFn span, const RasterPoint* v[3], const display::Rect& scissor,
                    CullMode cull, int top, int bottom);
  // Queues a segment as draw_line_pixels draws it.
  void add_line(const SpanContext& ctx, SpanFn span, const RasterPoint& a, const RasterPoint& b,
                const display::Rect& scissor);

  // Draws everything queued on up to `threads` threads (the caller among
  // them), empties the queue and returns the count of pixels written.
  uint64_t draw(int threads);

 private:
  struct Primitive {
    uint32_t context;  // index into contexts_
    bool line;
    CullMode cull;
    SpanFn span;
    display::Rect scissor;
    RasterPoint v[3];  // a segment uses the first two
  };
  uint32_t context_index(const SpanContext& ctx);
  void bin(uint32_t primitive, int top, int bottom);
  uint64_t draw_band(int band) const;

  std::vector<SpanContext> contexts_;
  std::vector<Primitive> primitives_;
  std::vector<std::vector<uint32_t>> bins_;  // primitive indexes per band, in submission order
  std::vector<int> busy_;                    // bands with at least one primitive
  std::vector<uint64_t> band_pixels_;        // per band of busy_, written by whichever thread draws it
};

}  // namespace vexor::raster::detail
