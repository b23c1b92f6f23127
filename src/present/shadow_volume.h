// Volume shadows as plane groups: each group bounds the space an occluder
// hides from a light, and the receivers' shadow copies are clipped to it.
// The groups wait in one fixed list of floats until the copies are made.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/rm/math.h"
#include "world/triangle_overlap.h"

namespace vexor {

// A plane through `point`; its normal points out of the shadowed space.
struct ShadowPlane {
  rm::Vec3 point, normal;
};
using ShadowPlaneGroup = std::vector<ShadowPlane>;

inline constexpr int kShadowPlaneFloats = 7000;
inline constexpr int kFloatsPerPlane = 6;

// Groups one after another, each a count and that many planes of six floats
// (point x, y, z, normal x, y, z); a count of 0 ends the list.
class ShadowPlaneList {
 public:
  ShadowPlaneList() { clear(); }
  void clear();
  // Appends a whole group, or nothing (false) when it would not fit before
  // the end mark: a group is never cut short and the list never overrun.
  bool add(const ShadowPlaneGroup& group);
  std::vector<ShadowPlaneGroup> groups() const;
  // Floats in use, the end mark included.
  int used() const { return end_ + 1; }
  std::span<const float> floats() const { return floats_; }

 private:
  std::array<float, kShadowPlaneFloats> floats_{};
  int end_ = 0;  // where the end mark is
};

struct ShadowLight {
  rm::Vec3 position;   // modes 1 and 3
  rm::Vec3 direction;  // mode 2: the way the light travels
};

// The plane groups of an occluder given by its faces in world space, by
// mode: 1, one group around the whole occluder's silhouette from a point;
// 2, one group behind each face lit from a direction; 3, the same from a
// point. Any other mode makes nothing.
std::vector<ShadowPlaneGroup> shadow_volume_groups(std::span<const Triangle> faces, int32_t mode,
                                                   const ShadowLight& light);

}  // namespace vexor
