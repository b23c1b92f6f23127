// Normal generation for mesh builders.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/rm/mesh.h"

namespace vexor::rm {

namespace {

// Corner angle of a face at corner k, the weight of its normal there.
float corner_angle(const Mesh& mesh, const Face& f, size_t k) {
  const size_t n = f.vertices.size();
  const Vec3 p = mesh.vertex(f.vertices[k]);
  const Vec3 a = normalise(mesh.vertex(f.vertices[(k + n - 1) % n]) - p);
  const Vec3 b = normalise(mesh.vertex(f.vertices[(k + 1) % n]) - p);
  return std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
}

using PositionKey = std::tuple<float, float, float>;

}  // namespace

void Mesh::generate_normals(float crease) {
  // Faces meeting at each position (vertices at the same place count as one,
  // so seams in texture coordinates do not show as creases).
  std::map<PositionKey, std::vector<std::pair<size_t, size_t>>> corners;
  std::vector<Vec3> plane(faces_.size());
  for (size_t fi = 0; fi < faces_.size(); ++fi) {
    plane[fi] = face_normal(fi);
    const Face& f = faces_[fi];
    for (size_t k = 0; k < f.vertices.size(); ++k) {
      const Vec3 p = positions_[f.vertices[k]];
      corners[{p.x, p.y, p.z}].push_back({fi, k});
    }
  }
  // A small tolerance keeps coplanar faces together at a crease angle of 0.
  const float limit = std::cos(std::max(crease, 0.0f)) - 1e-5f;
  normals_.clear();
  std::map<std::pair<uint32_t, PositionKey>, uint32_t> shared;
  for (size_t fi = 0; fi < faces_.size(); ++fi) {
    Face& f = faces_[fi];
    f.normals.assign(f.vertices.size(), 0);
    for (size_t k = 0; k < f.vertices.size(); ++k) {
      const Vec3 p = positions_[f.vertices[k]];
      Vec3 sum;
      for (auto [other, corner] : corners[{p.x, p.y, p.z}]) {
        if (other != fi && dot(plane[other], plane[fi]) < limit) continue;
        sum = sum + plane[other] * corner_angle(*this, faces_[other], corner);
      }
      Vec3 n = normalise(sum);
      if (n == Vec3{}) n = plane[fi];
      const auto key = std::make_pair(f.vertices[k], PositionKey{n.x, n.y, n.z});
      auto [it, added] = shared.try_emplace(key, uint32_t(normals_.size()));
      if (added) normals_.push_back(n);
      f.normals[k] = it->second;
    }
  }
}

}  // namespace vexor::rm
