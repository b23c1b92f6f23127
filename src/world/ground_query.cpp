#include "world/ground_query.h"

#include <cstring>

#include "fixed/float_store.h"
#include "platform/fs/byte_order.h"
#include "core/arena.h"
#include "world/element_types.h"

namespace vexor {
namespace {

constexpr int32_t kNoSide = 2147483647;
// Containment lets a point lie this far beyond a face's third edge, so that
// a point on the seam of two ground faces finds one of them.
constexpr float kSeamSlack = 0.01f;

int32_t shl9(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 9); }

// a - b in single precision (the difference itself is exact in 64 bits).
float diff(int32_t a, int32_t b) { return static_cast<float>(int64_t{a} - b); }

// The face list of the grid cell under (X, Z) (thousandths): `count` face
// offsets from `offsets`, none outside the grid, in an empty cell or when
// the list would reach outside the block.
struct CellFaces {
  const uint8_t* offsets = nullptr;
  int32_t count = 0;
};

CellFaces cell_faces(const GroundMapView& map, int32_t X, int32_t Z) {
  const int32_t w = map.width;
  const int32_t half = w >> 1;
  // 32-bit arithmetic as the grid was laid out; w > 0 for every view.
  const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(Z + int64_t{half}) << 7) / w;
  const int32_t column = static_cast<int32_t>(static_cast<uint32_t>(X + int64_t{half}) << 7) / w;
  if (row < 0 || row >= kGroundGridCells || column < 0 || column >= kGroundGridCells) return {};
  const size_t cell = map.grid_offset + 4 * (size_t(row) * kGroundGridCells + size_t(column));
  const int64_t list = load_le_int32(map.block + cell);
  const int64_t bytes = static_cast<int64_t>(map.block_bytes);
  if (list <= 0 || list + 4 > bytes) return {};
  const int64_t count = load_le_int32(map.block + list);
  if (count <= 0 || count > (bytes - list - 4) / 4) return {};
  return {map.block + list + 4, static_cast<int32_t>(count)};
}

// Face i of a cell's list; false when its offset leaves the triangle block.
bool cell_face(const GroundMapView& map, const CellFaces& cell, int32_t i, GroundFace* f) {
  const int64_t at = load_le_int32(cell.offsets + 4 * size_t(i));
  if (at < 0 || at + int64_t{kGroundFaceBytes} > static_cast<int64_t>(map.grid_offset)) return false;
  std::memcpy(f->data(), map.block + at, kGroundFaceBytes);
  return true;
}

// Whether (px, pz) lies in the face's x-z projection, in single precision:
// the point is P1 + u (P2 - P1) + t (P3 - P1) with u, t in 0..1 and
// u + t <= 1 + slack.
bool projection_contains(const GroundFace& f, int32_t px, int32_t pz, float slack) {
  const float a = diff(f[3], f[0]), b = diff(f[5], f[2]), c = diff(f[6], f[0]), d = diff(f[8], f[2]);
  const float o = d * a - b * c;
  if (o == 0) return false;
  const float m = diff(px, f[0]), r = diff(pz, f[2]);
  const float t = (a * r - b * m) / o;
  if (!(t >= 0 && t <= 1)) return false;
  const float u = a != 0 ? (m - c * t) / a : (r - t * d) / b;
  return u >= 0 && u <= 1 && u + t <= 1 + slack;
}

// The face's plane at (X, Z): its height in position units and the
// determinant of its x-z projection (positive when the face looks up).
struct PlaneAt {
  int32_t height = 0;
  double det = 0;
};

PlaneAt plane_at(const GroundFace& f, int32_t X, int32_t Z) {
  const float dx2 = diff(f[3], f[0]), dy2 = diff(f[4], f[1]), dz2 = diff(f[5], f[2]);
  const float dx3 = diff(f[6], f[0]), dy3 = diff(f[7], f[1]), dz3 = diff(f[8], f[2]);
  PlaneAt p;
  p.det = double{dz2} * dx3 - double{dx2} * dz3;
  if (face_is_level(f)) {
    p.height = shl9(f[1]);
  } else if (p.det != 0) {
    const double along_x = double{dy2} * dz3 - double{dz2} * dy3;
    const double along_z = double{dx2} * dy3 - double{dy2} * dx3;
    const double y = double{diff(f[0], X)} * along_x + static_cast<double>(f[1]) * p.det + double{diff(f[2], Z)} * along_z;
    p.height = shl9(truncate_i32(y / p.det));
  }
  return p;
}

}  // namespace

GroundMapView ground_map_of(const ObjectRecord& o) {
  if (o.kind_tag != kind::kBoundary) return {};
  const int32_t* v = o.ints();
  const int32_t start = v[1], width = v[3], bytes = v[kGroundBlockBytesInt];
  if (width <= 0 || bytes <= 0 || !arena_contains(start, static_cast<size_t>(bytes))) return {};
  const int64_t grid = int64_t{static_cast<uint32_t>(v[2])} - static_cast<uint32_t>(start);
  if (grid < 0 || grid % int64_t{kGroundFaceBytes} != 0 || grid + int64_t{kGroundGridBytes} > bytes) return {};
  return {arena_pointer<const uint8_t>(start), static_cast<size_t>(bytes), static_cast<size_t>(grid), width};
}

GroundMapView ground_map_of_file(std::span<const uint8_t> file) {
  if (file.size() < kGroundHeaderBytes || load_le_int32(file.data()) != kind::kBoundary) return {};
  const int64_t bytes = static_cast<int64_t>(file.size() - kGroundHeaderBytes);
  const int64_t grid = int64_t{load_le_int32(file.data() + 8)} - load_le_int32(file.data() + 4);
  const int32_t width = load_le_int32(file.data() + 12);
  if (width <= 0 || grid < 0 || grid % int64_t{kGroundFaceBytes} != 0 || grid + int64_t{kGroundGridBytes} > bytes) {
    return {};
  }
  return {file.data() + kGroundHeaderBytes, static_cast<size_t>(bytes), static_cast<size_t>(grid), width};
}

GroundHit ground_query(const GroundMapView& map, int32_t x, int32_t z, int32_t y, int32_t radius) {
  GroundHit hit;
  if (!map) return hit;
  const int32_t X = x >> 9, Z = z >> 9;
  const int32_t top = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(shl9(radius)));
  const CellFaces cell = cell_faces(map, X, Z);
  int containing = 0;
  int32_t last = 0, chosen = 0;
  int64_t best = kNoSide;
  GroundFace f;
  for (int32_t i = 0; i < cell.count; ++i) {
    if (!cell_face(map, cell, i, &f) || !projection_contains(f, X, Z, kSeamSlack)) continue;
    const int32_t h = plane_at(f, X, Z).height;
    ++containing;
    last = h;
    if (h >= top) continue;
    // Above y the nearest face wins, else the one the shortest way below top.
    const int64_t distance = h > y ? int64_t{h} - y : int64_t{top} - h;
    if (distance < best) {
      best = distance;
      chosen = h;
      hit.has_face = true;
      hit.face = f;
    }
  }
  hit.height = containing == 1 ? last : (hit.has_face ? chosen : 0);
  return hit;
}

int32_t volume_inside(const GroundMapView& map, int32_t x, int32_t y, int32_t z, int32_t above, int32_t below) {
  if (!map) return 0;
  const CellFaces cell = cell_faces(map, x >> 9, z >> 9);
  if (cell.count == 0) return 0;
  int64_t nearest_above = INT64_MAX, nearest_below = INT64_MAX;
  int above_facing = -1, below_facing = 1;  // as if no face were there
  GroundFace f;
  for (int32_t i = 0; i < cell.count; ++i) {
    if (!cell_face(map, cell, i, &f) || !projection_contains(f, x >> 9, z >> 9, 0)) continue;
    const PlaneAt p = plane_at(f, x >> 9, z >> 9);
    if (p.det == 0) continue;
    const int facing = p.det > 0 ? 1 : -1;
    if (p.height > y) {
      const int64_t gap = int64_t{p.height} - y;
      if (gap <= above) return 1;
      if (gap < nearest_above) nearest_above = gap, above_facing = facing;
    } else {
      const int64_t gap = int64_t{y} - p.height;
      if (gap < -int64_t{below}) return 1;
      if (gap < nearest_below) nearest_below = gap, below_facing = facing;
    }
  }
  return above_facing == 1 || below_facing == -1 ? 1 : 0;
}

FaceNormal face_normal(const GroundFace& f) {
  const float dx2 = diff(f[3], f[0]), dy2 = diff(f[4], f[1]), dz2 = diff(f[5], f[2]);
  const float dx3 = diff(f[6], f[0]), dy3 = diff(f[7], f[1]), dz3 = diff(f[8], f[2]);
  return {dy2 * dz3 - dz2 * dy3, dz2 * dx3 - dx2 * dz3, dx2 * dy3 - dy2 * dx3};
}

}  // namespace vexor
