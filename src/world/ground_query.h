// Queries over a loaded ground map (see ground_map.h for the layout): the
// height of the ground under a point, and whether a point lies inside a
// closed volume kept in the same format. Every offset read from the map is
// checked against the loaded block, so a damaged map gives "no ground"
// instead of a read outside it.
//
// Maps hold thousandths of a world unit; the queries take and give position
// units (thousandths << 9).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/element_record.h"
#include "world/ground_map.h"

namespace vexor {

// A ground map in memory: the triangle block, followed in the same block by
// the grid and the face lists.
struct GroundMapView {
  const uint8_t* block = nullptr;
  size_t block_bytes = 0;  // triangles, grid and face lists
  size_t grid_offset = 0;  // the triangle block's size
  int32_t width = 0;       // grid width 2B, thousandths

  explicit operator bool() const { return block != nullptr; }
};

// The map an object record holds (ints 1 and 2 the triangle block and grid
// addresses, 3 the width, kGroundBlockBytesInt the block's size); empty for
// any other kind or for a record whose block does not hold its grid.
GroundMapView ground_map_of(const ObjectRecord& o);
// The map of a whole ".m3d" file in memory (as build_ground_map makes it).
GroundMapView ground_map_of_file(std::span<const uint8_t> file);

struct GroundHit {
  int32_t height = 0;  // position units
  bool has_face = false;
  GroundFace face{};  // the face the height was chosen from, when has_face
};

// Height of the ground under (x, z) for an element at height y whose radius
// is `radius` thousandths. Among the faces under the point, the lowest face
// above y but less than a radius above wins, then the highest at or below y;
// faces a radius or more above are ignored unless they are the only face
// there. 0 outside the grid, in an empty cell or with nothing chosen.
GroundHit ground_query(const GroundMapView& map, int32_t x, int32_t z, int32_t y, int32_t radius);

// 1 when (x, y, z) lies inside the closed volume `map`: the nearest face
// above faces up or the nearest face below faces down. A face within
// `above` above the point, or (for negative `below`) more than -below below
// it, counts as inside at once. 0 outside the grid or in an empty cell.
int32_t volume_inside(const GroundMapView& map, int32_t x, int32_t y, int32_t z, int32_t above, int32_t below);

// The face's normal (P2 - P1) x (P3 - P1) in single precision, thousandths².
struct FaceNormal {
  float x, y, z;
};
FaceNormal face_normal(const GroundFace& f);
// True when the face's three corners are at the same height.
inline bool face_is_level(const GroundFace& f) { return f[1] == f[4] && f[1] == f[7]; }

}  // namespace vexor
