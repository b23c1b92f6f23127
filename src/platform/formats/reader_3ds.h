// The engine's own 3D Studio reader. It walks the chunk tree, keeps what the
// engine uses (objects, their vertex, face and mapping lists, materials and
// their texture names) in plain structures, and checks every count, length
// and index against the file, and every vertex coordinate for a finite
// value; a file that fails any check is refused whole, and the caller falls
// back to the default model. A mapping list with a value that is not finite
// is dropped, as one of the wrong length is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// Reading refuses larger files, and models of more triangles, so that a
// hostile header cannot make it allocate without bound.
inline constexpr size_t k3dsMaxFileBytes = size_t{64} << 20;
inline constexpr size_t k3dsMaxTriangles = size_t{1} << 20;

// A model is accepted only when this many of the chunks the reader knows
// were met (the main editor chunk, one named object, its mesh, a vertex list
// and a face list); anything less is not a usable model.
inline constexpr int k3dsMinKnownChunks = 5;

namespace chunk3ds {
inline constexpr uint16_t kMain = 0x4D4D;
inline constexpr uint16_t kEditor = 0x3D3D;
inline constexpr uint16_t kObject = 0x4000;
inline constexpr uint16_t kMesh = 0x4100;
inline constexpr uint16_t kVertices = 0x4110;
inline constexpr uint16_t kFaces = 0x4120;
inline constexpr uint16_t kFaceMaterial = 0x4130;
inline constexpr uint16_t kMapping = 0x4140;
inline constexpr uint16_t kMaterial = 0xAFFF;
inline constexpr uint16_t kMaterialName = 0xA000;
inline constexpr uint16_t kTextureMap = 0xA200;
inline constexpr uint16_t kMapFileName = 0xA300;
}  // namespace chunk3ds

struct Vec3f {
  float x = 0, y = 0, z = 0;
};

struct Vec2f {
  float u = 0, v = 0;
};

struct Face3ds {
  uint16_t a = 0, b = 0, c = 0;
  uint16_t flags = 0;
};

// Faces of one mesh drawn with one material.
struct FaceGroup3ds {
  std::string material;
  std::vector<uint16_t> faces;  // indexes into the mesh's faces
};

struct Mesh3ds {
  std::string object_name;
  std::vector<Vec3f> vertices;  // as stored: x, y, z with z up
  std::vector<Face3ds> faces;   // every index below vertices.size()
  std::vector<Vec2f> mapping;   // empty, or one per vertex
  std::vector<FaceGroup3ds> face_groups;
};

struct Material3ds {
  std::string name;
  std::string texture;  // first texture map's file name; empty when none
};

enum class Read3dsStatus {
  kOk,
  kUnreadable,        // missing, or over k3dsMaxFileBytes
  kNotA3ds,           // no main chunk at the start
  kBadChunk,          // a chunk shorter than its header, or a name without its end
  kTruncated,         // the file shorter than its main chunk, or a list past its chunk
  kFaceIndex,         // a face naming a vertex the mesh does not have
  kFacesWithoutVertices,
  kNonFiniteVertex,   // a coordinate that is not a number or is infinite
  kTooManyTriangles,
  kTooFewChunks,      // fewer than k3dsMinKnownChunks
};

struct Model3ds {
  Read3dsStatus status = Read3dsStatus::kUnreadable;
  int known_chunks = 0;
  std::vector<Mesh3ds> meshes;
  std::vector<Material3ds> materials;
};

// One triangle of the engine's list: three corners x, y, z with y up (the
// file's y and z exchanged).
using Triangle3ds = std::array<float, 9>;

Model3ds read_3ds(std::span<const uint8_t> file);
Model3ds read_3ds_file(std::string_view path);

// Every face of every mesh, in file order.
std::vector<Triangle3ds> model_triangles(const Model3ds& model);

// Reads `path`, and when that is not an accepted model, `fallback_path`
// once; `used_fallback` tells which was taken. Empty when neither is
// accepted.
std::vector<Triangle3ds> load_3ds_triangles(std::string_view path, std::string_view fallback_path,
                                            bool* used_fallback = nullptr);

}  // namespace vexor
