// A copy of a mesh bounded by a group of planes, as a clipped visual. The
// rasterizer clips to a few planes per visual; planes beyond those are cut
// into the copy's geometry instead, so a group of any size bounds it whole.
#pragma once

#include <memory>
#include <span>

#include "platform/rm/mesh.h"
#include "platform/rm/visuals.h"

namespace vexor {

// Keeps the side of each plane its normal points to. Planes are in the
// mesh's own space.
std::shared_ptr<rm::ClippedVisual> clipped_copy(const rm::MeshPtr& mesh,
                                                std::span<const rm::ClippedVisual::Plane> planes);

// The part of `mesh` on the kept side of every plane, faces cut where they
// cross one; texture coordinates and normals are carried along the cut.
rm::MeshPtr cut_mesh(const rm::Mesh& mesh, std::span<const rm::ClippedVisual::Plane> planes);

}  // namespace vexor
