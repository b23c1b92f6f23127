// Faces of small fixture ground maps and volumes, in thousandths.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "world/ground_map.h"

namespace vexor::test {

// Two faces covering -s..s in x and z at height y(x, z), their normals
// pointing up, or down when `up` is false. They meet on the diagonal x = -z.
inline std::vector<GroundFace> ground_square(int32_t s, int32_t (*y)(int32_t, int32_t), bool up = true) {
  GroundFace a{-s, y(-s, -s), -s, -s, y(-s, s), s, s, y(s, -s), -s};
  GroundFace b{s, y(s, s), s, s, y(s, -s), -s, -s, y(-s, s), s};
  if (!up) {
    for (GroundFace* f : {&a, &b})
      for (int i = 0; i < 3; ++i) std::swap((*f)[3 + i], (*f)[6 + i]);
  }
  return {a, b};
}

// A level square at height h.
inline std::vector<GroundFace> level_square(int32_t s, int32_t h) {
  std::vector<GroundFace> faces = ground_square(s, [](int32_t, int32_t) { return 0; });
  for (GroundFace& f : faces) f[1] = f[4] = f[7] = h;
  return faces;
}

inline std::vector<GroundFace> join_faces(std::vector<GroundFace> a, const std::vector<GroundFace>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A closed box -1000..1000 on every axis, its top facing up and its bottom
// down; its vertical sides are seen edge-on from above and need no faces.
inline std::vector<GroundFace> box_volume_faces() {
  return join_faces(level_square(1000, 1000), ground_square(1000, [](int32_t, int32_t) { return -1000; }, false));
}

}  // namespace vexor::test
