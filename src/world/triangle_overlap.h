// Whether two triangles in space share a point: the interval-overlap test.
// Each triangle's vertices are measured against the other's plane; when
// both straddle (or touch) the other's plane, the two segments in which they
// meet the line common to both planes are compared. Triangles in one plane
// are compared in the axis plane their normal is closest to.
#pragma once

#include <array>

#include "platform/rm/math.h"

namespace vexor {

using Triangle = std::array<rm::Vec3, 3>;

// Signed distances to a plane (scaled by the plane normal's length) below
// this in magnitude count as lying in the plane.
inline constexpr float kPlaneDistanceEpsilon = 0.0001f;

bool triangles_intersect(const Triangle& v, const Triangle& u);

}  // namespace vexor
