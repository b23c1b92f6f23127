// The mesh of one visual part: its model's triangles as faces, coloured or
// textured by projection, optionally morphed towards a second model, with
// normals, render quality and material. The mesh stays in the space of the
// object's frame, where the projections are made.
#pragma once

#include <vector>

#include "platform/formats/reader_3ds.h"
#include "platform/rm/mesh.h"
#include "platform/rm/wrap.h"
#include "present/visual_part.h"

namespace vexor {

using Triangles = std::vector<Triangle3ds>;

// Crease angles of the generated normals: every edge is a crease for flat
// shading, only edges sharper than a right angle otherwise.
inline constexpr float kFlatCrease = 0.0f;
inline constexpr float kSmoothCrease = 1.5708f;
// Specular power of a metal part.
inline constexpr float kMetalPower = 5.0f;

// The view of the six-view mode a triangle takes its texture from: the axis
// its normal mostly points along (ties go to z, then y), and which way.
int dominant_view(const Triangle3ds& t);

// The flat projection of view v (1-6) of a part.
rm::Wrap view_wrap(const VisualPart& part, int v);
// The cylinder, sphere or chrome wrap of a part, along its wrap direction.
rm::Wrap direction_wrap(const VisualPart& part);

// Swaps the second and third corner of every triangle, turning its face
// the other way.
void flip_triangles(Triangles& triangles);

// Moves the faces that still lie exactly on base triangle i a fraction t of
// the way to target triangle i (the target's last when it has fewer).
void morph_faces(rm::Mesh& mesh, const Triangles& base, const Triangles& target, float t);

// The mesh of a part from its model's triangles as read (already flipped
// when the part says so), each face wound the way the renderer draws fronts.
// `texture` is used by the projection modes; `target` is read only when the
// part morphs.
rm::MeshPtr build_part_mesh(const VisualPart& part, const Triangles& base, const Triangles& target,
                            const rm::TexturePtr& texture);

}  // namespace vexor
