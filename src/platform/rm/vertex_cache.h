// What drawing a mesh works out once per vertex, kept by the render device
// so that the storage outlives a frame. The values never do: each mesh drawn
// opens a new generation, and a slot counts only while its stamp equals it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/front.h"
#include "platform/rm/math.h"

namespace vexor::rm {

// One vertex of the mesh being drawn: its scene-space position, its
// clip-space position with what the rasterizer derives from it, and the
// colour it was last lit with (for one normal and one run of faces of the
// same surface).
struct VertexSlot {
  uint32_t stamp = 0, lit_stamp = 0;  // valid while equal to the generation
  Vec3 position;
  raster::PreparedVertex clip;
  uint32_t normal = 0, surface = 0, colour = 0;
};

class VertexCache {
 public:
  // Room for `count` vertices, none of them valid under the generation
  // returned (never 0).
  uint32_t begin(size_t count) {
    if (slots_.size() < count) slots_.resize(count);
    if (++generation_ == 0) {
      // After the counter wraps, old stamps could match again: forget them.
      for (VertexSlot& s : slots_) s.stamp = s.lit_stamp = 0;
      generation_ = 1;
    }
    return generation_;
  }
  VertexSlot* slots() { return slots_.data(); }
  size_t size() const { return slots_.size(); }

 private:
  std::vector<VertexSlot> slots_;
  uint32_t generation_ = 0;
};

}  // namespace vexor::rm
