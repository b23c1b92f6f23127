// The polygon test between two parts of models: their triangles in world
// space, their bounding boxes, and where and along which normal they meet.
// Units are world units (metres).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rm/math.h"
#include "world/triangle_overlap.h"

namespace vexor {

struct PolygonPart {
  std::vector<Triangle> triangles;  // world space
  rm::Mat4 to_world;                // the part's own space into world space
};

struct PolygonContact {
  rm::Vec3 point;                  // centre of the overlap of both boxes
  rm::Vec3 point_in_part[2];       // the same point in each part's own space
  rm::Vec3 normal;                 // the normal reported to brains
  rm::Vec3 part_normal[2];         // the normalised sums of each part's normals
};

// -1 when the parts meet, else 0. With `boxes_only` the boxes decide;
// otherwise the triangles inside the box overlap are tested pair by pair.
// `contact` is rewritten only when the boxes overlap: the point, and the
// normal preset to part 1's position minus part 2's; when triangles meet,
// the normals are replaced by the sums of the meeting triangles' normals.
int32_t polygon_collision(const PolygonPart& part1, const PolygonPart& part2, bool boxes_only,
                          PolygonContact& contact);

}  // namespace vexor
