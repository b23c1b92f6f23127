// Back-to-front drawing of translucent triangles after the opaque ones.
#include <algorithm>

#include "platform/raster/raster.h"

namespace vexor::raster {

// Each queued triangle stores the index of its own copy of the state, so states_ and items_ grow
// and are cleared together; the sort key is the mean of the three corners' w.
void TranslucentQueue::add(const RenderState& state, const ClipVertex& a, const ClipVertex& b,
                           const ClipVertex& c) {
  states_.push_back(state);
  items_.push_back({(a.w + b.w + c.w) / 3.0f, static_cast<uint32_t>(states_.size() - 1), {a, b, c}});
}

void TranslucentQueue::flush(Rasterizer& rasterizer, bool sorted) {
  if (sorted)
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& x, const Item& y) { return x.distance > y.distance; });
  // The rasterizer's current state is saved here and restored once the queued states have been
  // replayed.
  const RenderState saved = rasterizer.state();
  for (const Item& item : items_) {
    rasterizer.set_state(states_[item.state_index]);
    rasterizer.draw_triangle(item.v[0], item.v[1], item.v[2]);
  }
  rasterizer.set_state(saved);
  items_.clear();
  states_.clear();
}

}  // namespace vexor::raster
