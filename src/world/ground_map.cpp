#include "world/ground_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "present/reader_3ds.h"
#include "shell/arena.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"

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

// Barycentric containment, with a little slack along the third edge.
bool contains(const Point c[3], Point p) {
  double ux = c[1].x - c[0].x, uz = c[1].z - c[0].z;
  double vx = c[2].x - c[0].x, vz = c[2].z - c[0].z;
  double wx = p.x - c[0].x, wz = p.z - c[0].z;
  double det = ux * vz - uz * vx;
  if (det == 0) return false;
  double s = (wx * vz - wz * vx) / det;
  double t = (ux * wz - uz * wx) / det;
  return s >= 0 && t >= 0 && t <= 1 && s <= 1 && s + t <= 1.01;
}

int32_t to_thousandths(float v) {
  double t = std::nearbyint(static_cast<double>(v) * 1000.0);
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
  size_t tri = faces.size() * kGroundFaceBytes;
  std::vector<uint8_t> out(kGroundHeaderBytes + tri + kGroundGridBytes, 0);
  put32(out, 0, kind::kBoundary);
  put32(out, 4, 0);
  put32(out, 8, static_cast<int32_t>(tri));
  put32(out, 12, static_cast<int32_t>(2 * b));
  put32(out, 16, static_cast<int32_t>(checksum));
  for (size_t i = 0; i < faces.size(); ++i) {
    std::memcpy(out.data() + kGroundHeaderBytes + i * kGroundFaceBytes, faces[i].data(), kGroundFaceBytes);
  }
  size_t grid = kGroundHeaderBytes + tri;
  std::vector<int32_t> list;
  for (int j = -64; j < 64; ++j) {
    int64_t z1 = (j * b) >> 6, z2 = ((j + 1) * b) >> 6;
    for (int k = -64; k < 64; ++k) {
      int64_t x1 = (k * b) >> 6, x2 = ((k + 1) * b) >> 6;
      list.clear();
      for (size_t i = 0; i < faces.size(); ++i) {
        if (face_touches_cell(faces[i], x1, x2, z1, z2)) list.push_back(static_cast<int32_t>(i * kGroundFaceBytes));
      }
      if (list.empty()) continue;
      size_t cell = static_cast<size_t>((j + 64) * kGroundGridCells + (k + 64));
      put32(out, grid + cell * 4, static_cast<int32_t>(out.size() - kGroundHeaderBytes));
      size_t at = out.size();
      out.resize(at + 4 * (list.size() + 1));
      put32(out, at, static_cast<int32_t>(list.size()));
      std::memcpy(out.data() + at + 4, list.data(), 4 * list.size());
    }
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
  if (shown) {
    shown->push_back("Initializing boundary element" + std::string(name) +
                     "|This is a once-and-for-all operation, please wait...");
  }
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
  fs::write_atomic(map_path, file.data(), file.size());
  if (shown) shown->push_back("Loading data, please wait...");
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
