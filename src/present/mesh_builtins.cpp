/*
 * Brain built-ins that act on the current part of an element. current_part follows the shared
 * current part path to a frame, then to the mesh named by the path's visual index; each built-in
 * quietly does nothing when either one is missing. Positions pass between world floats and integer
 * units by kPositionUnit, and texture coordinates by kTexUnit; every value handed back to a brain
 * goes through mesh_units::to_units. Whole-array transfers use the handle table, charge the brain
 * per vector before they touch anything, and check every word against the size of the array block.
 * The last two built-ins only queue the element on scene lists for the frame.
 */
#include "present/mesh_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/handle_table.h"
#include "fixed/units.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// Position units per world unit, so a brain value of 512000 reads as 1.0 in the mesh.
constexpr float kPositionUnit = kPositionPerMetre;
// Texture coordinates are in ten-thousandths: u 0.25 reads as 2500.
constexpr float kTexUnit = 10000;
// Each vector in a brain array takes three words: x, y, z.
constexpr int kAxes = 3;

// The current part of an element: its frame and the mesh the path's visual
// index names there.
struct Part {
  rm::Frame* frame = nullptr;
  rm::MeshPtr mesh;
};

// Gives an empty Part when the reference is not an element or the path reaches no frame; the mesh
// is looked up only once a frame exists, so a mesh here implies a frame.
Part current_part(int32_t ref) {
  Part p;
  if (!element_arg(ref)) return p;
  const PartPath& path = part_paths().current;
  p.frame = part_frame(ref, path);
  if (p.frame) p.mesh = part_mesh(*p.frame, path.visual);
  return p;
}

rm::MeshPtr current_mesh(int32_t ref) { return current_part(ref).mesh; }

// The vertex or normal at a brain's index; false when there is none.
bool in_range(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

float axis_of(rm::Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Turns brain integers into world floats, the reverse of to_units up to float rounding.
rm::Vec3 from_units(int32_t x, int32_t y, int32_t z) {
  return {static_cast<float>(x) / kPositionUnit, static_cast<float>(y) / kPositionUnit,
          static_cast<float>(z) / kPositionUnit};
}

// Word `i` of a brain array; the block's end bounds every access.
bool array_word(const HandleBlock& b, int64_t i, int32_t* out) {
  // b.size counts bytes, so a 10-byte block holds words 0 and 1, and its two spare bytes are never
  // touched.
  if (i < 0 || static_cast<uint64_t>(i) >= b.size / 4) return false;
  // memcpy copies byte by byte, so the block needs no int alignment.
  std::memcpy(out, b.data + i * 4, 4);
  return true;
}

bool array_word_set(const HandleBlock& b, int64_t i, int32_t v) {
  if (i < 0 || static_cast<uint64_t>(i) >= b.size / 4) return false;
  std::memcpy(b.data + i * 4, &v, 4);
  return true;
}

// Built-ins that walk a whole mesh charge a vector's bytes per entry.
bool charge_vectors(size_t count) { return brain_charge_bytes(uint64_t{count} * sizeof(rm::Vec3)); }

// Copies a list of vectors into the array from word `offset`, three words
// an entry, for as many whole entries as the array holds.
void vectors_to_array(std::span<const rm::Vec3> list, int32_t offset, int32_t handle) {
  // Nothing is written when the handle names no block or the brain cannot pay for the whole list.
  const HandleBlock* b = handle_table().block(handle);
  if (!b || !charge_vectors(list.size())) return;
  int32_t unused;
  for (size_t i = 0; i < list.size(); ++i) {
    // Entry i starts at word offset + 3i; with offset 2, entry 1 fills words 5, 6 and 7.
    const int64_t at = int64_t{offset} + int64_t(i) * kAxes;
    // Both the first and the last word of the entry must fit, so a partial entry at the end of the
    // array is left untouched and copying stops there.
    if (!array_word(*b, at, &unused) || !array_word(*b, at + kAxes - 1, &unused)) return;
    for (int a = 0; a < kAxes; ++a) array_word_set(*b, at + a, mesh_units::to_units(axis_of(list[i], a), kPositionUnit));
  }
}

// Reads entries from the array into `set` (index, vector) for as many whole
// entries as the array holds from word `offset`.
template <typename Set>
void vectors_from_array(size_t count, int32_t offset, int32_t handle, Set set) {
  // The charge covers every vector in the mesh, even when the array holds fewer of them.
  const HandleBlock* b = handle_table().block(handle);
  if (!b || !charge_vectors(count)) return;
  for (size_t i = 0; i < count; ++i) {
    // All three words are read before set is called, so a partial entry at the end is never
    // applied; the entries before it already are.
    int32_t w[kAxes];
    for (int a = 0; a < kAxes; ++a)
      if (!array_word(*b, int64_t{offset} + int64_t(i) * kAxes + a, &w[a])) return;
    set(i, from_units(w[0], w[1], w[2]));
  }
}

}  // namespace

namespace mesh_units {

int32_t to_units(float value, float per_unit) {
  // Rounds in double so the product keeps its precision: 0.0000019 × 512000 = 0.97 gives 1.
  const double v = std::round(double(value) * double(per_unit));
  // NaN survives clamp unchanged and has no int32 value, so it reads as 0.
  if (std::isnan(v)) return 0;
  // Values out of range saturate: 1e6 world units at 512000 give INT32_MAX.
  return static_cast<int32_t>(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

bool average_coincident_normals(rm::Mesh& mesh) {
  const size_t n = mesh.vertex_count();
  // With fewer normals than vertices, normal i cannot be paired with vertex i, so the mesh is left
  // alone.
  if (mesh.normal_count() < n) return false;
  // Groups by exact float equality, so positions that differ by any rounding stay in separate
  // groups.
  std::map<std::tuple<float, float, float>, std::vector<size_t>> groups;
  for (size_t i = 0; i < n; ++i) {
    const rm::Vec3 p = mesh.vertex(i);
    groups[{p.x, p.y, p.z}].push_back(i);
  }
  for (const auto& [where, members] : groups) {
    rm::Vec3 sum;
    for (size_t i : members) sum = sum + mesh.normal(i);
    const rm::Vec3 average = rm::normalise(sum);
    // Every member gets the same normal, so shading is smooth across the seam where the vertices
    // meet.
    for (size_t i : members) mesh.set_normal(i, average);
  }
  return true;
}

}  // namespace mesh_units

VEXOR_BUILTIN(builtin_h_part_show) {
  // Any show value other than 1 clears both flags, hiding the part from rendering and from
  // picking.
  if (rm::Frame* f = current_part(a1).frame) f->traversal = a2 == 1 ? rm::kTraverseRender | rm::kTraversePick : 0;
  return 0;
}

VEXOR_BUILTIN(builtin_h_sort_mode_set) {
  // Brain modes 0-3 index this table; any other value leaves the frame's mode as it was.
  static constexpr rm::SortMode kModes[] = {rm::SortMode::kFromParent, rm::SortMode::kFrontToBack,
                                            rm::SortMode::kBackToFront, rm::SortMode::kNone};
  rm::Frame* f = current_part(a1).frame;
  if (f && a2 >= 0 && a2 < 4) f->sort_mode = kModes[a2];
  return 0;
}

VEXOR_BUILTIN(builtin_zbuffer_mode_set) {
  rm::Frame* f = current_part(a1).frame;
  if (!f) return 0;
  // Any value other than 0 or 1, negatives included, turns the depth buffer off.
  f->zbuffer = a2 == 0 ? rm::ZBufferMode::kFromParent : a2 == 1 ? rm::ZBufferMode::kEnabled : rm::ZBufferMode::kDisabled;
  return 0;
}

VEXOR_BUILTIN(builtin_vertices) {
  const rm::MeshPtr m = current_mesh(a1);
  return m ? static_cast<int32_t>(m->vertex_count()) : 0;
}

VEXOR_BUILTIN(builtin_normals) {
  const rm::MeshPtr m = current_mesh(a1);
  return m ? static_cast<int32_t>(m->normal_count()) : 0;
}

// Axes 0-2 read the vertex as the mesh holds it; 3-5 where it stands in the
// main scene.
VEXOR_BUILTIN(builtin_vertex_pos) {
  // Axes 3-5 use p.frame, which is never null once p.mesh is set.
  const Part p = current_part(a1);
  // Here a2 is the axis and a3 the index, unlike the setters, where a2 is the index.
  if (!p.mesh || !in_range(a3, p.mesh->vertex_count()) || a2 < 0 || a2 >= 2 * kAxes) return 0;
  rm::Vec3 v = p.mesh->vertex(static_cast<size_t>(a3));
  // a2 % 3 then picks the component, so axis 4 gives y in main-scene coordinates.
  if (a2 >= kAxes) v = rm::transform_point(p.frame->transform_to(scene().main_scene.get()), v);
  return mesh_units::to_units(axis_of(v, a2 % kAxes), kPositionUnit);
}

VEXOR_BUILTIN(builtin_vertex_pos_set) {
  if (const rm::MeshPtr m = current_mesh(a1); m && in_range(a2, m->vertex_count()))
    m->set_vertex(static_cast<size_t>(a2), from_units(a3, a4, a5));
  return 0;
}

VEXOR_BUILTIN(builtin_vertex_pos_add) {
  if (const rm::MeshPtr m = current_mesh(a1); m && in_range(a2, m->vertex_count()))
    m->set_vertex(static_cast<size_t>(a2), m->vertex(static_cast<size_t>(a2)) + from_units(a3, a4, a5));
  return 0;
}

VEXOR_BUILTIN(builtin_vertices_get) {
  // Writes x, y, z words per vertex into array a3, starting at word a2.
  if (const rm::MeshPtr m = current_mesh(a1)) vectors_to_array(m->vertices(), a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_vertices_set) {
  if (const rm::MeshPtr m = current_mesh(a1))
    vectors_from_array(m->vertex_count(), a2, a3, [&](size_t i, rm::Vec3 v) { m->set_vertex(i, v); });
  return 0;
}

VEXOR_BUILTIN(builtin_normals_get) {
  if (const rm::MeshPtr m = current_mesh(a1)) vectors_to_array(m->normals(), a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_normals_set) {
  if (const rm::MeshPtr m = current_mesh(a1))
    vectors_from_array(m->normal_count(), a2, a3, [&](size_t i, rm::Vec3 n) { m->set_normal(i, n); });
  return 0;
}

VEXOR_BUILTIN(builtin_vertex_u) {
  const rm::MeshPtr m = current_mesh(a1);
  if (!m || !in_range(a2, m->vertex_count())) return 0;
  // The index is checked against the vertex count, since each texture coordinate belongs to a
  // vertex.
  return mesh_units::to_units(m->texcoord(static_cast<size_t>(a2)).u, kTexUnit);
}

VEXOR_BUILTIN(builtin_vertex_v) {
  const rm::MeshPtr m = current_mesh(a1);
  if (!m || !in_range(a2, m->vertex_count())) return 0;
  return mesh_units::to_units(m->texcoord(static_cast<size_t>(a2)).v, kTexUnit);
}

VEXOR_BUILTIN(builtin_vertex_uv_set) {
  if (const rm::MeshPtr m = current_mesh(a1); m && in_range(a2, m->vertex_count()))
    m->set_texcoord(static_cast<size_t>(a2), {static_cast<float>(a3) / kTexUnit, static_cast<float>(a4) / kTexUnit});
  return 0;
}

// Every vertex from the smaller index to the larger, both held inside the
// mesh, moves by du, dv.
VEXOR_BUILTIN(builtin_vertex_uv_add) {
  const rm::MeshPtr m = current_mesh(a1);
  if (!m || m->vertex_count() == 0) return 0;
  const int64_t top = static_cast<int64_t>(m->vertex_count()) - 1;
  // The bounds may come in either order and are clamped into the mesh: with 10 vertices, (12, -3)
  // becomes 0 to 9.
  const int64_t first = std::clamp<int64_t>(std::min(a2, a3), 0, top);
  const int64_t last = std::clamp<int64_t>(std::max(a2, a3), 0, top);
  const float du = static_cast<float>(a4) / kTexUnit, dv = static_cast<float>(a5) / kTexUnit;
  // The brain is charged for every vertex touched before any of them changes.
  if (!charge_vectors(static_cast<size_t>(last - first + 1))) return 0;
  for (int64_t i = first; i <= last; ++i) {
    const rm::TexCoord uv = m->texcoord(static_cast<size_t>(i));
    m->set_texcoord(static_cast<size_t>(i), {uv.u + du, uv.v + dv});
  }
  return 0;
}

VEXOR_BUILTIN(builtin_normals_optimize) {
  // The charge is per vertex, even when the mesh has too few normals to average.
  if (const rm::MeshPtr m = current_mesh(a1); m && charge_vectors(m->vertex_count()))
    mesh_units::average_coincident_normals(*m);
  return 0;
}

VEXOR_BUILTIN(builtin_rendering_optimize) {
  if (const rm::MeshPtr m = current_mesh(a1); m && charge_vectors(m->vertex_count())) m->optimise();
  return 0;
}

// A VISUAL's part is its own frame, so its entry descends no further.
VEXOR_BUILTIN(builtin_env_map_update) {
  const ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const PartPath& path = part_paths().current;
  ChromeEntry entry;
  entry.reference = a1;
  // Other kinds copy every level of the current path; a VISUAL keeps the path ChromeEntry starts
  // with.
  if (current_kind(*e) != kind::kVisual) std::copy(path.levels.begin(), path.levels.end(), entry.path.begin());
  entry.visual = path.visual;
  // Queued for this frame; calling again queues the element again, since nothing here removes
  // duplicates.
  scene().chrome_list.push_back(entry);
  return 0;
}

VEXOR_BUILTIN(builtin_make_flat) {
  // Any element is queued, with no kind check and no removal of duplicates here.
  if (element_arg(a1)) scene().look_at_list.push_back(a1);
  return 0;
}

}  // namespace vexor
