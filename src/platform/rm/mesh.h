// Mesh builders: vertices, normals and per-vertex texture coordinates shared
// by faces that index them, with per-face colour, texture and material and
// per-mesh render quality. One mesh may be the visual of several frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/rm/colour.h"
#include "platform/rm/math.h"
#include "platform/rm/texture.h"

namespace vexor::rm {

enum class Quality : uint8_t { kWireframe, kUnlitFlat, kFlat, kGouraud };

struct TexCoord {
  float u = 0, v = 0;
  friend bool operator==(const TexCoord&, const TexCoord&) = default;
};

struct Face {
  std::vector<uint32_t> vertices;  // at least three, indices into the mesh's vertices
  std::vector<uint32_t> normals;   // one per vertex, or empty before normals exist
  Colour colour;
  TexturePtr texture;
  Material material;
};

class Mesh {
 public:
  void reserve(size_t vertices, size_t normals, size_t faces);

  // A face over vertices of its own, appended to the mesh; `normals` and
  // `uv` are empty or one per position. Returns the face index, or -1 when
  // there are fewer than three positions or a list has the wrong length.
  int32_t add_face(std::span<const Vec3> positions, std::span<const Vec3> normals = {},
                   std::span<const TexCoord> uv = {});
  // A face over existing vertices and normals (`normals` empty or one per
  // vertex); -1 when an index is out of range or there are fewer than three.
  int32_t add_face_indexed(std::span<const uint32_t> vertices, std::span<const uint32_t> normals = {});
  uint32_t add_vertex(Vec3 p, TexCoord uv = {});
  uint32_t add_normal(Vec3 n);

  size_t vertex_count() const { return positions_.size(); }
  size_t normal_count() const { return normals_.size(); }
  size_t face_count() const { return faces_.size(); }
  // Accessors check the index: getters give zero, setters do nothing and
  // return false when it is out of range.
  Vec3 vertex(size_t i) const { return i < positions_.size() ? positions_[i] : Vec3{}; }
  bool set_vertex(size_t i, Vec3 p);
  Vec3 normal(size_t i) const { return i < normals_.size() ? normals_[i] : Vec3{}; }
  bool set_normal(size_t i, Vec3 n);
  TexCoord texcoord(size_t i) const { return i < uv_.size() ? uv_[i] : TexCoord{}; }
  bool set_texcoord(size_t i, TexCoord uv);
  const Face& face(size_t i) const { return faces_[i]; }
  Face& face(size_t i) { return faces_[i]; }
  std::span<const Vec3> vertices() const { return positions_; }
  std::span<const Vec3> normals() const { return normals_; }
  std::span<const TexCoord> texcoords() const { return uv_; }

  // Mesh-wide settings; the colour, texture and material also go to every
  // existing face and become the defaults of faces added later.
  void set_colour(Colour c);
  void set_texture(TexturePtr t);
  void set_material(const Material& m);
  Colour colour() const { return colour_; }
  const TexturePtr& texture() const { return texture_; }
  const Material& material() const { return material_; }
  Quality quality = Quality::kGouraud;
  bool perspective = false;

  // Gives every face corner a normal: the angle-weighted average of the
  // normals of the faces meeting at that position whose planes differ from
  // the face's own by no more than `crease` radians. Existing normals are
  // replaced; corners with the same resulting normal share it.
  void generate_normals(float crease);
  // Drops normals no face uses. Vertex indices never change.
  void optimise();
  void scale(Vec3 s);
  Box box() const;

  // Unit normal of a face's plane (from its first three vertices).
  Vec3 face_normal(size_t face) const;

 private:
  std::vector<Vec3> positions_;
  std::vector<TexCoord> uv_;
  std::vector<Vec3> normals_;
  std::vector<Face> faces_;
  Colour colour_;
  TexturePtr texture_;
  Material material_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// A closed box of six quadrilateral faces, outward facing, with face normals.
MeshPtr make_box_mesh(Vec3 min, Vec3 max);

}  // namespace vexor::rm
