// Triangle set-up for callers that know more than the three corners: the
// corners already snapped to the set-up grid (prepared vertices carry them),
// and which attribute planes the chosen span loop reads, so that set-up
// builds only those.
#pragma once

#include <cstdint>

#include "platform/raster/raster_internal.h"

namespace vexor::raster::detail {

// Attribute planes set-up builds, in groups of four; a group left out has
// value and gradients zero (the block span loops load kR..kFog as one
// vector whenever they read any of them, so no plane is left unset).
enum PlaneGroup : uint8_t {
  kDepthTexturePlanes = 1,  // kZ, kQ, kUQ, kVQ
  kColourPlanes = 2,        // kR, kG, kB, kA
  kSpecularFogPlanes = 4,   // kSR, kSG, kSB, kFog
  kAllPlanes = 7,
};
static_assert(kQ == kZ + 1 && kUQ == kZ + 2 && kVQ == kZ + 3 && kR == kZ + 4 && kSR == kR + 4 &&
              kFog == kSR + 3 && kAttrCount == 12);

// The groups the span loop select_span gives for `key` reads.
uint8_t planes_read(const SpanKey& key);

// Corners on the 1/16-pixel grid of set-up, in the order of the points.
struct GridCorners {
  int32_t X[3], Y[3];
};
// False when a corner lies beyond the coordinates set-up accepts.
bool snap_corners(const RasterPoint* v[3], GridCorners* grid);

// triangle_rows and fill_triangle for corners snapped by snap_corners (or
// the same snap done elsewhere), building only the plane groups `planes`.
bool grid_rows(const GridCorners& grid, const display::Rect& scissor, CullMode cull, int* top, int* bottom);
FillResult fill_grid_triangle(const SpanContext& ctx, SpanFn span, uint8_t planes, const RasterPoint* v[3],
                              const GridCorners& grid, const display::Rect& scissor, CullMode cull);

}  // namespace vexor::raster::detail
