/*
 * Builds shadow-volume plane groups from an occluder's world-space triangles and stores them in
 * ShadowPlaneList's flat float array. shadow_volume_groups chooses by mode: mode 1 finds the
 * silhouette edges of the lit faces and bounds them with one group plus a cap plane, modes 2 and 3
 * make one group per lit face from its own plane and its three edges. Edge planes contain the edge
 * and the ray from the light, their normals pointing out of the shadowed space. The list stores
 * count-prefixed groups followed by a zero count, and groups() reads the same layout back.
 */
#include "present/shadow_volume.h"

#include <map>
#include <tuple>

namespace vexor {

namespace {

// Raised off a face towards its back so that the face itself is not shadowed.
constexpr float kFaceLift = 0.001f;

// (p2 - p1) x (p1 - p0): for the engine's winding, the normal pointing into
// the model, away from the side the face shows.
rm::Vec3 back_normal(const Triangle& t) { return rm::cross(t[2] - t[1], t[1] - t[0]); }

// Mode 2 tests the back normal against the light's direction, every other mode against the ray
// from the light's position to the first corner; a positive dot means the face shows towards the
// light.
bool lit(const Triangle& t, int32_t mode, const ShadowLight& light) {
  const rm::Vec3 n = back_normal(t);
  if (mode == 2) return rm::dot(n, light.direction) > 0;
  return rm::dot(n, t[0] - light.position) > 0;
}

using Key = std::tuple<float, float, float, float, float, float>;

// Orders the two corners lexicographically so a to b and b to a give one key; corners must match
// exactly as floats to be the same edge.
Key edge_key(rm::Vec3 a, rm::Vec3 b) {
  // Either direction is the same edge.
  const std::tuple<float, float, float> ta{a.x, a.y, a.z}, tb{b.x, b.y, b.z};
  const auto& lo = ta < tb ? ta : tb;
  const auto& hi = ta < tb ? tb : ta;
  return {std::get<0>(lo), std::get<1>(lo), std::get<2>(lo), std::get<0>(hi), std::get<1>(hi), std::get<2>(hi)};
}

ShadowPlaneGroup silhouette_group(std::span<const Triangle> faces, const ShadowLight& light) {
  struct Edge {
    rm::Vec3 a, b;
    bool kept = true;
  };
  std::vector<Edge> edges;
  std::map<Key, size_t> seen;
  for (const Triangle& t : faces) {
    if (!lit(t, 1, light)) continue;
    for (int k = 0; k < 3; ++k) {
      const rm::Vec3 a = t[size_t(k)], b = t[size_t((k + 1) % 3)];
      // The first sighting records the edge's index; a later one finds that index through the map.
      auto [it, fresh] = seen.try_emplace(edge_key(a, b), edges.size());
      if (fresh) {
        edges.push_back({a, b});
      } else {
        // Met a second time: shared by two lit faces, so not on the silhouette.
        edges[it->second].kept = false;
        // Erasing the key frees it, so a later face with that edge starts a new entry.
        seen.erase(it);
      }
    }
  }
  ShadowPlaneGroup group;
  const rm::Vec3* nearest = nullptr;
  float nearest_distance = 0;
  for (const Edge& e : edges) {
    if (!e.kept) continue;
    const rm::Vec3 h = e.a - light.position;
    // The plane passes through a pushed away from the light by its own distance, and h × (b − a)
    // is perpendicular to both the edge and the light ray.
    group.push_back({e.a + h, rm::cross(h, e.b - e.a)});
    for (const rm::Vec3* p : {&e.a, &e.b}) {
      const float d = rm::modulus(*p - light.position);
      if (!nearest || d < nearest_distance) nearest = p, nearest_distance = d;
    }
  }
  // A cap plane through the silhouette corner nearest the light, its normal pointing back at the
  // light; when no edge is kept the group stays empty.
  if (nearest) group.push_back({*nearest, rm::normalise(light.position - *nearest)});
  return group;
}

ShadowPlaneGroup face_group(const Triangle& t, int32_t mode, const ShadowLight& light) {
  const rm::Vec3 n = rm::normalise(back_normal(t));
  // The face's own plane, lifted kFaceLift along the back normal, its normal pointing back out
  // towards the face.
  ShadowPlaneGroup group{{t[0] + n * kFaceLift, -n}};
  for (int k = 0; k < 3; ++k) {
    const rm::Vec3 pi = t[size_t(k)], pj = t[size_t((k + 1) % 3)];
    // Mode 2 uses the same direction for every edge; mode 3 uses the ray from the light to each
    // edge's start.
    const rm::Vec3 h = mode == 2 ? light.direction : pi - light.position;
    group.push_back({pi + h, rm::cross(h, pj - pi)});
  }
  return group;
}

}  // namespace

void ShadowPlaneList::clear() {
  end_ = 0;
  // A zero count at the start is what makes the list read as empty.
  floats_[0] = 0;
}

bool ShadowPlaneList::add(const ShadowPlaneGroup& group) {
  // An empty group reports success without writing anything.
  if (group.empty()) return true;
  // A group of 4 planes needs 1 + 24 = 25 floats plus one for the new end mark: with the end mark
  // at 6970 it reaches 6996, within 7000.
  const size_t need = 1 + group.size() * kFloatsPerPlane;
  // The group, then a new end mark.
  if (size_t(end_) + need + 1 > floats_.size()) return false;
  size_t at = size_t(end_);
  floats_[at++] = static_cast<float>(group.size());
  for (const ShadowPlane& p : group)
    for (float f : {p.point.x, p.point.y, p.point.z, p.normal.x, p.normal.y, p.normal.z}) floats_[at++] = f;
  floats_[at] = 0;
  // The end mark moves to the zero just written, where the next group starts.
  end_ = int(at);
  return true;
}

std::vector<ShadowPlaneGroup> ShadowPlaneList::groups() const {
  std::vector<ShadowPlaneGroup> out;
  // Reading stops at the first count not above zero or at the array's end.
  for (size_t at = 0; at < floats_.size() && floats_[at] > 0;) {
    const size_t count = static_cast<size_t>(floats_[at++]);
    ShadowPlaneGroup group;
    // A count that would run past the array yields a shorter last group.
    for (size_t i = 0; i < count && at + kFloatsPerPlane <= floats_.size(); ++i, at += kFloatsPerPlane) {
      const float* f = &floats_[at];
      group.push_back({{f[0], f[1], f[2]}, {f[3], f[4], f[5]}});
    }
    out.push_back(std::move(group));
  }
  return out;
}

std::vector<ShadowPlaneGroup> shadow_volume_groups(std::span<const Triangle> faces, int32_t mode,
                                                   const ShadowLight& light) {
  std::vector<ShadowPlaneGroup> out;
  // Mode 1 adds its single group only when it has planes; modes outside 1 to 3 return an empty
  // list.
  if (mode == 1) {
    ShadowPlaneGroup g = silhouette_group(faces, light);
    if (!g.empty()) out.push_back(std::move(g));
  } else if (mode == 2 || mode == 3) {
    for (const Triangle& t : faces)
      if (lit(t, mode, light)) out.push_back(face_group(t, mode, light));
  }
  return out;
}

}  // namespace vexor
