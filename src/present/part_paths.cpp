/*
 * Holds the three part paths in one function-local static and resolves them against the scene. A
 * brain call fills a path through set_part_path. part_frame walks it down from an element's
 * current object frame, part_mesh picks a mesh among that frame's visuals, and world_triangles
 * carries its faces into main-scene space.
 */
#include "present/part_paths.h"

#include "present/scene.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

PartPaths& part_paths() {
  static PartPaths paths;
  return paths;
}

void set_part_path(PartPath& path, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t visual) {
  path.levels = {l0, l1, l2, l3};
  path.visual = visual;
}

rm::Frame* part_frame(int32_t element_ref, const PartPath& path) {
  const ElementRecord* e = element_from_ref(element_ref);
  if (!e || !valid_object_ref(e->current_frame)) return nullptr;
  rm::Frame* f = scene().objects[object_index(e->current_frame)].frame.get();
  // A VISUAL element's frame is returned before the levels are read, whatever they hold.
  if (!f || current_kind(*e) == kind::kVisual) return f;
  for (int32_t child : path.levels) {
    if (child == -1) break;
    // A level of -1 ends the walk early; any other negative index, or one past the child list,
    // gives null. Levels {2, 0, -1, -1} reach child 0 of the object frame's child 2.
    if (child < 0 || static_cast<size_t>(child) >= f->children().size()) return nullptr;
    f = f->children()[static_cast<size_t>(child)].get();
  }
  return f;
}

rm::MeshPtr part_mesh(const rm::Frame& frame, int32_t visual) {
  if (visual < 0 || static_cast<size_t>(visual) >= frame.visuals().size()) return nullptr;
  // A visual slot holding something other than a mesh also gives null.
  const rm::MeshPtr* mesh = std::get_if<rm::MeshPtr>(&frame.visuals()[static_cast<size_t>(visual)]);
  return mesh ? *mesh : nullptr;
}

std::vector<Triangle> world_triangles(const rm::Frame& frame, const rm::Mesh& mesh) {
  const rm::Mat4 to_world = frame.transform_to(scene().main_scene.get());
  std::vector<Triangle> out;
  out.reserve(mesh.face_count());
  for (size_t i = 0; i < mesh.face_count(); ++i) {
    const rm::Face& f = mesh.face(i);
    Triangle t;
    for (size_t k = 0; k < 3; ++k) t[k] = rm::transform_point(to_world, mesh.vertex(f.vertices[k]));
    out.push_back(t);
  }
  return out;
}

}  // namespace vexor
