// The three part paths brains set: the current part (mesh and shadow
// built-ins), and collision parts 1 and 2 (the polygon collision test). A
// path picks a frame below an element's object frame, child by child, and
// one visual of that frame.
#pragma once

#include <array>
#include <cstdint>

#include <vector>

#include "platform/rm/frame.h"
#include "world/triangle_overlap.h"

namespace vexor {

inline constexpr int kPartLevels = 4;

struct PartPath {
  // Child indices at each level; -1 ends the path.
  std::array<int32_t, kPartLevels> levels{0, -1, -1, -1};
  int32_t visual = -1;  // index among the part frame's visuals
};

struct PartPaths {
  PartPath current, collision1, collision2;
};

// The run's paths; a scene build puts them back to their starting values.
PartPaths& part_paths();

// Sets a path from the five values of a brain call.
void set_part_path(PartPath& path, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t visual);

// The frame an element's part path reaches: the frame of its current object
// (a VISUAL element's own frame, which has no children, is the part), then
// one child per level until a level of -1. Null for anything that is not an
// element with a frame, and for a child index out of range.
rm::Frame* part_frame(int32_t element_ref, const PartPath& path);

// The mesh at `visual` among a frame's visuals; null when there is none.
rm::MeshPtr part_mesh(const rm::Frame& frame, int32_t visual);

// The faces of `mesh`, each by its first three vertices, carried into the
// main scene's space by `frame`'s transform.
std::vector<Triangle> world_triangles(const rm::Frame& frame, const rm::Mesh& mesh);

}  // namespace vexor
