// Which clip planes a clip-space point lies outside of, and what the
// clipper would do with a triangle from its corners' codes: lets the front
// keep or drop a triangle without running the clipper.
#pragma once

#include <cstdint>

#include "platform/raster/raster.h"

namespace vexor::raster::detail {

// Bit i set for each clip plane i (in the order the clipper takes them) the
// point lies outside of.
uint32_t outcode(const RenderState& state, float x, float y, float z, float w);

// What clip_polygon does with a triangle whose corners have these outcodes:
// keeps it whole, drops it, or has to cut it.
enum class ClipCase : uint8_t { kInside, kOutside, kClip };
ClipCase classify(uint32_t a, uint32_t b, uint32_t c);

}  // namespace vexor::raster::detail
