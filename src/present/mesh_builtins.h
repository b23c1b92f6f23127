// Built-ins that reach into the current part of an element (see
// part_paths.h): showing it, its sort and depth-buffer modes, its vertices,
// normals and texture coordinates one by one or as whole arrays, and the
// per-frame lists that re-map chrome and turn flats towards each camera.
// Positions are in position units (512000 a world unit), texture
// coordinates in ten-thousandths. Every getter gives 0 when the part, its
// mesh or the index does not exist; every setter then changes nothing.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "platform/rm/mesh.h"

namespace vexor {

// Mesh arithmetic the built-ins share, open to tests.
namespace mesh_units {
// A world-space length in position units (or a coordinate in
// ten-thousandths), to the nearest unit so that what a brain sets reads
// back the same, held inside 32 bits.
int32_t to_units(float value, float per_unit);
// Vertices that lie at exactly the same position share the normalised
// average of their normals. Needs a normal for every vertex (normal i
// belongs to vertex i); false, changing nothing, without.
bool average_coincident_normals(rm::Mesh& mesh);
}  // namespace mesh_units

VEXOR_BUILTIN(builtin_h_part_show);         // element, show: 1 render and pick, else neither
VEXOR_BUILTIN(builtin_h_sort_mode_set);     // element, mode 0-3
VEXOR_BUILTIN(builtin_zbuffer_mode_set);    // element, mode: 0 from parent, 1 on, anything else off
VEXOR_BUILTIN(builtin_vertices);            // element → vertex count
VEXOR_BUILTIN(builtin_normals);             // element → normal count
VEXOR_BUILTIN(builtin_vertex_pos);          // element, axis 0-5, index
VEXOR_BUILTIN(builtin_vertex_pos_set);      // element, index, x, y, z
VEXOR_BUILTIN(builtin_vertex_pos_add);      // element, index, dx, dy, dz
VEXOR_BUILTIN(builtin_vertices_get);        // element, word offset, array
VEXOR_BUILTIN(builtin_vertices_set);        // element, word offset, array
VEXOR_BUILTIN(builtin_normals_get);         // element, word offset, array
VEXOR_BUILTIN(builtin_normals_set);         // element, word offset, array
VEXOR_BUILTIN(builtin_vertex_u);            // element, index
VEXOR_BUILTIN(builtin_vertex_v);            // element, index
VEXOR_BUILTIN(builtin_vertex_uv_set);       // element, index, u, v
VEXOR_BUILTIN(builtin_vertex_uv_add);       // element, first, last, du, dv
VEXOR_BUILTIN(builtin_normals_optimize);    // element
VEXOR_BUILTIN(builtin_rendering_optimize);  // element
VEXOR_BUILTIN(builtin_env_map_update);      // element: chrome for every camera this frame
VEXOR_BUILTIN(builtin_make_flat);           // element: faces every camera this frame

}  // namespace vexor
