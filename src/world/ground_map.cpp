#include "world/ground_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/formats/reader_3ds.h"
#include "core/arena.h"
#include "core/message_box.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/world_texts.h"

namespace vexor {
namespace {

struct Point {
  double x, z;
};

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

bool on_segment(Point a, Point b, Point p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.z, b.z) <= p.z &&
         p.z <= std::max(a.z, b.z);
}

// Segments a-b and c-d meet (touching counts).
bool segments_meet(Point a, Point b, Point c, Point d) {
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && on_segment(c, d, a)) || (d2 == 0 && on_segment(c, d, b)) ||
         (d3 == 0 && on_segment(a, b, c)) || (d4 == 0 && on_segment(a, b, d));
}

// Containment lets s + t reach this, a little beyond the third edge.
constexpr double kContainedSumLimit = 1.01;

// Barycentric containment, with a little slack along the third edge.
bool contains(const Point c[3], Point p) {
  double ux = c[1].x - c[0].x, uz = c[1].z - c[0].z;
  double vx = c[2].x - c[0].x, vz = c[2].z - c[0].z;
  double wx = p.x - c[0].x, wz = p.z - c[0].z;
  double det = ux * vz - uz * vx;
  if (det == 0) return false;
  double s = (wx * vz - wz * vx) / det;
  double t = (ux * wz - uz * wx) / det;
  return s >= 0 && t >= 0 && t <= 1 && s <= 1 && s + t <= kContainedSumLimit;
}

int32_t to_thousandths(float v) {
  double t = std::nearbyint(static_cast<double>(v) * 1000.0);
  if (std::isnan(t)) return 0;  // the model reader refuses these; never convert one
  return static_cast<int32_t>(std::clamp(t, -2147483648.0, 2147483647.0));
}

void put32(std::vector<uint8_t>& out, size_t at, int32_t v) { store_le32(out.data() + at, static_cast<uint32_t>(v)); }

// Checks a ground map's triangle block, grid and face lists (`block`, which
// follows the header); the triangle block's size, or -1 when anything points
// outside the block.
int64_t valid_ground_block(const uint8_t* header, const std::vector<uint8_t>& block) {
  int64_t tri = int64_t{load_le_int32(header + 8)} - load_le_int32(header + 4);
  if (tri < 0 || tri % kGroundFaceBytes != 0) return -1;
  int64_t size = static_cast<int64_t>(block.size());
  if (tri + static_cast<int64_t>(kGroundGridBytes) > size) return -1;
  for (size_t cell = 0; cell < size_t{kGroundGridCells} * kGroundGridCells; ++cell) {
    int64_t offset = load_le_int32(block.data() + tri + cell * 4);
    if (offset == 0) continue;
    if (offset < 0 || offset % 4 != 0 || offset + 4 > size) return -1;
    int64_t count = load_le_int32(block.data() + offset);
    if (count < 0 || count > (size - offset - 4) / 4) return -1;
    for (int64_t i = 0; i < count; ++i) {
      int64_t face = load_le_int32(block.data() + offset + 4 + 4 * i);
      if (face < 0 || face >= tri || face % kGroundFaceBytes != 0) return -1;
    }
  }
  return tri;
}

}  // namespace

uint32_t word_checksum(std::span<const uint8_t> bytes) { return le32_word_sum(bytes); }

bool face_touches_cell(const GroundFace& f, int64_t x1, int64_t x2, int64_t z1, int64_t z2) {
  Point c[3];
  for (int i = 0; i < 3; ++i) c[i] = {static_cast<double>(f[3 * i]), static_cast<double>(f[3 * i + 2])};
  if (cross(c[0], c[1], c[2]) == 0) return false;
  double lx = static_cast<double>(x1), hx = static_cast<double>(x2);
  double lz = static_cast<double>(z1), hz = static_cast<double>(z2);
  auto all = [&c](auto pred) { return pred(c[0]) && pred(c[1]) && pred(c[2]); };
  if (all([&](Point p) { return p.x < lx; }) || all([&](Point p) { return p.x > hx; }) ||
      all([&](Point p) { return p.z < lz; }) || all([&](Point p) { return p.z > hz; })) {
    return false;
  }
  for (const Point& p : c) {
    if (p.x >= lx && p.x <= hx && p.z >= lz && p.z <= hz) return true;
  }
  const Point box[4] = {{lx, lz}, {hx, lz}, {hx, hz}, {lx, hz}};
  for (int e = 0; e < 3; ++e) {
    for (int s = 0; s < 4; ++s) {
      if (segments_meet(c[e], c[(e + 1) % 3], box[s], box[(s + 1) % 4])) return true;
    }
  }
  double w3 = (hx - lx) / 3, d3 = (hz - lz) / 3;
  const Point probes[5] = {{(lx + hx) / 2, (lz + hz) / 2},
                           {lx - w3, lz - d3},
                           {hx + w3, lz - d3},
                           {hx + w3, hz + d3},
                           {lx - w3, hz + d3}};
  for (const Point& p : probes) {
    if (contains(c, p)) return true;
  }
  return false;
}

namespace {

// Cell boundaries of one axis: cell k (0..127) spans bound[k]..bound[k + 1],
// the grid's -B..B cut in 128 with 64-bit products and arithmetic shifts.
std::array<int64_t, kGroundGridCells + 1> cell_bounds(int64_t b) {
  std::array<int64_t, kGroundGridCells + 1> bound;
  for (int k = 0; k <= kGroundGridCells; ++k) bound[k] = ((k - kGroundGridCells / 2) * b) >> 6;
  return bound;
}

// First and last cell (inclusive) whose closed span meets [lo, hi]; last < first when none.
std::pair<int, int> cells_meeting(const std::array<int64_t, kGroundGridCells + 1>& bound, double lo, double hi) {
  const auto ends = bound.begin() + 1;
  const int first = static_cast<int>(
      std::partition_point(ends, bound.end(), [lo](int64_t e) { return static_cast<double>(e) < lo; }) - ends);
  const auto starts_end = bound.end() - 1;
  const int last = static_cast<int>(std::partition_point(bound.begin(), starts_end,
                                                         [hi](int64_t s) { return static_cast<double>(s) <= hi; }) -
                                    bound.begin()) - 1;
  return {first, last};
}

// Where `contains` may take a point to lie in the face's x-z projection: the
// triangle c0 c1 c2 widened beyond its edge c1-c2 by the slack, the outline
// c0, c1, c1 + k (c2 - c0), c2 + k (c1 - c0), c2 with k the slack.
using Outline = std::array<Point, 5>;
Outline containment_outline(const GroundFace& f) {
  const Point c0{double(f[0]), double(f[2])}, c1{double(f[3]), double(f[5])}, c2{double(f[6]), double(f[8])};
  const double k = kContainedSumLimit - 1;
  return {c0, c1, Point{c1.x + k * (c2.x - c0.x), c1.z + k * (c2.z - c0.z)},
          Point{c2.x + k * (c1.x - c0.x), c2.z + k * (c1.z - c0.z)}, c2};
}

// The x extent of the outline within the strip za <= z <= zb: the smallest
// and largest x among its points inside the strip and the points where its
// sides cross the strip's borders. Empty (lo > hi) when it misses the strip.
std::pair<double, double> x_extent_in_strip(const Outline& o, double za, double zb) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  auto take = [&](double x) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  for (size_t i = 0; i < o.size(); ++i) {
    const Point p = o[i], q = o[(i + 1) % o.size()];
    if (p.z >= za && p.z <= zb) take(p.x);
    for (double border : {za, zb}) {
      if ((p.z < border && q.z > border) || (p.z > border && q.z < border))
        take(p.x + (border - p.z) * (q.x - p.x) / (q.z - p.z));
    }
  }
  return {lo, hi};
}

}  // namespace

std::vector<uint8_t> build_ground_map(const std::vector<GroundFace>& faces, uint32_t checksum) {
  int64_t b = 0;
  if (!faces.empty()) {
    int64_t max_x = INT64_MIN, min_x = INT64_MAX, max_z = INT64_MIN, min_z = INT64_MAX;
    for (const GroundFace& f : faces) {
      for (int i = 0; i < 3; ++i) {
        max_x = std::max<int64_t>(max_x, f[3 * i]);
        min_x = std::min<int64_t>(min_x, f[3 * i]);
        max_z = std::max<int64_t>(max_z, f[3 * i + 2]);
        min_z = std::min<int64_t>(min_z, f[3 * i + 2]);
      }
    }
    b = std::max({std::abs(max_x), std::abs(min_x), std::abs(max_z), std::abs(min_z)});
  }
  // Sizes and offsets in 64 bits; the limit keeps every offset written far
  // inside the file's 32-bit fields.
  const size_t tri = faces.size() * kGroundFaceBytes;
  const size_t lists_at = kGroundHeaderBytes + tri + kGroundGridBytes;
  if (faces.size() > kGroundMapMaxBytes / kGroundFaceBytes || lists_at > kGroundMapMaxBytes) return {};
  size_t total = lists_at;

  // Face lists per cell, filled face by face so that each stays in face
  // order. A face is tried only on the cells near its outline: a face that
  // touches a cell overlaps the cell's box, or its outline holds one of the
  // probe points a third of a cell outside it, so a margin of a whole cell
  // around the outline's extent, row by row, never misses one.
  const auto bound = cell_bounds(b);
  const double margin = static_cast<double>(b / 64 + 1);
  std::vector<std::vector<int32_t>> lists(size_t{kGroundGridCells} * kGroundGridCells);
  for (size_t i = 0; i < faces.size(); ++i) {
    const GroundFace& f = faces[i];
    const Outline outline = containment_outline(f);
    double min_z = HUGE_VAL, max_z = -HUGE_VAL;
    for (const Point& p : outline) {
      min_z = std::min(min_z, p.z);
      max_z = std::max(max_z, p.z);
    }
    const auto [row_first, row_last] = cells_meeting(bound, min_z - margin, max_z + margin);
    for (int j = row_first; j <= row_last; ++j) {
      const int64_t z1 = bound[j], z2 = bound[j + 1];
      const auto [lo, hi] =
          x_extent_in_strip(outline, static_cast<double>(z1) - margin, static_cast<double>(z2) + margin);
      if (lo > hi) continue;
      const auto [col_first, col_last] = cells_meeting(bound, lo - margin, hi + margin);
      for (int k = col_first; k <= col_last; ++k) {
        if (!face_touches_cell(f, bound[k], bound[k + 1], z1, z2)) continue;
        std::vector<int32_t>& list = lists[size_t(j) * kGroundGridCells + size_t(k)];
        total += list.empty() ? 8 : 4;  // a new list also takes its count
        if (total > kGroundMapMaxBytes) return {};
        list.push_back(static_cast<int32_t>(i * kGroundFaceBytes));
      }
    }
  }

  std::vector<uint8_t> out(total, 0);
  put32(out, 0, kind::kBoundary);
  put32(out, 4, 0);
  put32(out, 8, static_cast<int32_t>(tri));
  put32(out, 12, static_cast<int32_t>(2 * b));
  put32(out, 16, static_cast<int32_t>(checksum));
  for (size_t i = 0; i < faces.size(); ++i) {
    std::memcpy(out.data() + kGroundHeaderBytes + i * kGroundFaceBytes, faces[i].data(), kGroundFaceBytes);
  }
  const size_t grid = kGroundHeaderBytes + tri;
  size_t at = lists_at;
  for (size_t cell = 0; cell < lists.size(); ++cell) {
    const std::vector<int32_t>& list = lists[cell];
    if (list.empty()) continue;
    put32(out, grid + cell * 4, static_cast<int32_t>(at - kGroundHeaderBytes));
    put32(out, at, static_cast<int32_t>(list.size()));
    std::memcpy(out.data() + at + 4, list.data(), 4 * list.size());
    at += 4 * (list.size() + 1);
  }
  return out;
}

std::string ground_map_source(std::string_view map_path) {
  std::string_view stem = map_path.substr(0, map_path.size() >= 4 ? map_path.size() - 4 : 0);
  return std::string(stem) + ".3ds";
}

bool prepare_ground_map(std::string_view map_path, bool flip, std::vector<std::string>* shown) {
  std::string source = ground_map_source(map_path);
  auto bytes = fs::read_bytes(source, k3dsMaxFileBytes);
  uint32_t checksum = bytes ? word_checksum(*bytes) : 0;
  uint8_t header[kGroundHeaderBytes] = {};
  uint32_t stored = 0;
  if (fs::read_prefix(map_path, header, sizeof header) == sizeof header) stored = load_le32(header + 16);
  if (checksum == 0 || checksum == stored) return false;

  std::string_view name = map_path.substr(map_path.find_last_of('/') + 1);
  name = name.substr(0, name.find_last_of('.'));
  if (shown) shown->push_back(world_text::initializing_boundary(name));
  std::vector<GroundFace> faces;
  Model3ds model = read_3ds(*bytes);
  if (model.status != Read3dsStatus::kOk) model.meshes.clear();  // an unusable model maps no ground
  for (const Triangle3ds& t : model_triangles(model)) {
    GroundFace f;
    for (int i = 0; i < 9; ++i) f[i] = to_thousandths(t[i]);
    if (flip) {
      for (int i = 0; i < 3; ++i) std::swap(f[3 + i], f[6 + i]);
    }
    faces.push_back(f);
  }
  std::vector<uint8_t> file = build_ground_map(faces, checksum);
  if (file.empty()) {
    message_box(world_text::ground_map_too_large(name, kGroundMapMaxBytes), {world_text::kOkButton});
    return false;
  }
  fs::write_atomic(map_path, file.data(), file.size());
  if (shown) shown->push_back(std::string(world_text::kLoadingData));
  return true;
}

AspectResult load_ground_map(std::string_view path, ObjectRecord& o) {
  std::string source(path);
  for (int attempt = 0; attempt < 2; ++attempt, source = working_path(kDefaultGroundMap)) {
    auto bytes = fs::read_bytes(aspect_read_path(source), kGroundMapMaxBytes);
    if (!bytes || bytes->size() < kGroundHeaderBytes) continue;
    if (load_le_int32(bytes->data()) != kind::kBoundary) continue;
    std::vector<uint8_t> block(bytes->begin() + kGroundHeaderBytes, bytes->end());
    int64_t tri = valid_ground_block(bytes->data(), block);
    if (tri < 0) continue;
    int32_t at = aspect_heap_copy(block.data(), block.size());
    if (at == 0) return AspectResult::kHeapFull;
    std::memcpy(&o, bytes->data(), sizeof o);
    o.data = at;
    o.ints()[2] = at + static_cast<int32_t>(tri);
    o.ints()[kGroundBlockBytesInt] = static_cast<int32_t>(block.size());
    return AspectResult::kOk;
  }
  // Not a ground: the object keeps no kind, so nothing takes it for one.
  o = ObjectRecord{};
  return AspectResult::kFallback;
}

}  // namespace vexor
