// The primitives of a batch, kept in the order they came and binned into
// horizontal bands of the target, so that threads can each draw whole bands.
// Every pixel belongs to one band, and a band draws its primitives in
// submission order with the same set-up, edge walk and span loop as drawing
// them at once, so the picture is the same whatever the thread count.
//
// With more than one thread the queue fills in chunks: a full chunk goes to
// the pool threads while the caller goes on transforming and queuing the
// next one, and a chunk is only handed over once the one before it is drawn,
// so every band still sees its primitives in submission order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/raster/raster_internal.h"
#include "platform/raster/triangle_setup.h"

namespace vexor::raster::detail {

class BandQueue {
 public:
  static constexpr int kBandRows = 16;
  // Primitives in a chunk before it is handed to the pool threads: enough
  // that waking them costs little against the drawing.
  static constexpr size_t kChunkPrimitives = 1024;

  BandQueue();
  ~BandQueue();
  BandQueue(const BandQueue&) = delete;
  BandQueue& operator=(const BandQueue&) = delete;

  bool empty() const { return filling_.primitives.empty() && !in_flight_busy_; }
  // How many threads draw; with one, nothing is drawn before draw().
  void set_threads(int threads) { threads_ = threads; }

  // Queues a triangle of snapped corners that covers rows [top, bottom] of
  // the target (as grid_rows gives them) inside `scissor`, to be filled
  // with the plane groups `planes`.
  void add_triangle(const SpanContext& ctx, SpanFn span, uint8_t planes, const RasterPoint* v[3],
                    const GridCorners& grid, const display::Rect& scissor, CullMode cull, int top, int bottom);
  // Queues a segment as draw_line_pixels draws it.
  void add_line(const SpanContext& ctx, SpanFn span, const RasterPoint& a, const RasterPoint& b,
                const display::Rect& scissor);

  // Draws everything queued on up to `threads` threads (the caller among
  // them), empties the queue and returns the count of pixels written since
  // the last call.
  uint64_t draw(int threads);

 private:
  struct Primitive {
    uint32_t context;  // index into contexts
    bool line;
    CullMode cull;
    uint8_t planes;  // triangles: the plane groups built
    SpanFn span;
    display::Rect scissor;
    GridCorners grid;  // triangles: the snapped corners
    RasterPoint v[3];  // a segment uses the first two
  };
  struct Chunk {
    std::vector<SpanContext> contexts;
    std::vector<Primitive> primitives;
    std::vector<std::vector<uint32_t>> bins;  // primitive indexes per band, in submission order
    std::vector<int> busy;                    // bands with at least one primitive
    std::vector<uint64_t> band_pixels;        // per band of busy, written by whichever thread draws it

    uint32_t context_index(const SpanContext& ctx);
    void add(const Primitive& p, int top, int bottom);
    // Orders the bands for drawing and makes room for their counts.
    void prepare();
    uint64_t draw_band(int band) const;
    // The pixels written, and the chunk emptied for reuse.
    uint64_t collect();
  };
  void added();
  void finish_in_flight();

  Chunk filling_, in_flight_;
  bool in_flight_busy_ = false;  // the pool threads may be drawing in_flight_
  std::function<void(int)> in_flight_job_;
  uint64_t pixels_ = 0;  // written by chunks drawn since the last draw()
  int threads_ = 1;
};

}  // namespace vexor::raster::detail
