// 3D Studio writer for the kit's models: one named object with one mesh of
// a vertex list and a face list, the five chunks a model needs. Coordinates
// are written as the format stores them, z up.
#include <array>

#include "kitgen.h"
#include "platform/formats/reader_3ds.h"

namespace kitgen {

namespace {

using Vertex = std::array<float, 3>;
using Face = std::array<uint16_t, 3>;

// Appends a chunk: id, its length including the 6-byte header, body.
void put_chunk(Bytes& out, uint16_t id, const Bytes& body) {
  put_u16(out, id);
  put_u32(out, static_cast<uint32_t>(body.size() + 6));
  out.insert(out.end(), body.begin(), body.end());
}

Bytes write_3ds(const char* name, const std::vector<Vertex>& vertices, const std::vector<Face>& faces) {
  namespace chunk = vexor::chunk3ds;
  Bytes vertex_list;
  put_u16(vertex_list, static_cast<uint16_t>(vertices.size()));
  for (const Vertex& v : vertices)
    for (float c : v) put_f32(vertex_list, c);
  Bytes face_list;
  put_u16(face_list, static_cast<uint16_t>(faces.size()));
  for (const Face& f : faces) {
    for (uint16_t i : f) put_u16(face_list, i);
    put_u16(face_list, 7);  // all three edges visible
  }
  Bytes mesh;
  put_chunk(mesh, chunk::kVertices, vertex_list);
  put_chunk(mesh, chunk::kFaces, face_list);
  Bytes object = text_bytes(name);
  object.push_back(0);
  put_chunk(object, chunk::kMesh, mesh);
  Bytes editor;
  put_chunk(editor, chunk::kObject, object);
  Bytes main;
  put_chunk(main, chunk::kEditor, editor);
  Bytes out;
  put_chunk(out, chunk::kMain, main);
  return out;
}

}  // namespace

// 3dsfiles/default_.3ds: a cube of side 1 around the origin, two triangles
// per side, counter-clockwise seen from outside in the file's own axes, as
// modelling programs write them.
Bytes make_default_model() {
  std::vector<Vertex> vertices;
  for (int i = 0; i < 8; ++i)
    vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  // Corners by bits: 1 = +x, 2 = +y, 4 = +z.
  const std::vector<Face> faces = {
      {0, 2, 3}, {0, 3, 1},  // -z
      {4, 5, 7}, {4, 7, 6},  // +z
      {0, 1, 5}, {0, 5, 4},  // -y
      {2, 6, 7}, {2, 7, 3},  // +y
      {0, 4, 6}, {0, 6, 2},  // -x
      {1, 3, 7}, {1, 7, 5},  // +x
  };
  return write_3ds("cube", vertices, faces);
}

// grndmaps/default_.3ds: a flat square ground 128 units wide at height 0,
// facing up, so that its ground map's cells are one unit wide.
Bytes make_ground_source() {
  const std::vector<Vertex> vertices = {
      {-64.0f, -64.0f, 0.0f}, {64.0f, -64.0f, 0.0f}, {64.0f, 64.0f, 0.0f}, {-64.0f, 64.0f, 0.0f}};
  const std::vector<Face> faces = {{0, 1, 2}, {0, 2, 3}};
  return write_3ds("ground", vertices, faces);
}

}  // namespace kitgen
