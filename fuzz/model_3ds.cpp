// 3D Studio models: the chunk walk and the triangle list the scene and the
// ground maps are built from.
#include "fuzz_support.h"
#include "platform/formats/reader_3ds.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Model3ds model = read_3ds({data, size});
  // Only a model read as kOk is checked; a refused input ends the run with no property.
  if (model.status != Read3dsStatus::kOk) return 0;
  size_t faces = 0;
  for (const Mesh3ds& mesh : model.meshes) {
    // Face indices are zero-based into their own mesh's vertices; an index equal to the vertex
    // count fails.
    for (const Face3ds& f : mesh.faces)
      fuzz::check(f.a < mesh.vertices.size() && f.b < mesh.vertices.size() && f.c < mesh.vertices.size(),
                  "every face index names a vertex of its mesh");
    fuzz::check(mesh.mapping.empty() || mesh.mapping.size() == mesh.vertices.size(),
                "mapping is empty or one per vertex");
    for (const FaceGroup3ds& group : mesh.face_groups)
      for (uint16_t face : group.faces) fuzz::check(face < mesh.faces.size(), "a face group names faces of its mesh");
    // Faces are summed over all meshes, so the limit and the triangle count below apply to the
    // whole model, not to each mesh.
    faces += mesh.faces.size();
  }
  fuzz::check(faces <= k3dsMaxTriangles, "no model holds more triangles than the limit");
  fuzz::check(model_triangles(model).size() == faces, "one triangle per face");
  return 0;
}
