/*
 * Builds and edits a mesh whose vertex positions and texture coordinates sit in two parallel
 * arrays, with normals in a third and faces holding indices into them. add_face gives every corner
 * a fresh vertex, and a fresh normal when normals are passed, so faces added that way share
 * nothing; add_face_indexed reuses existing indices after checking them. Colour, texture and
 * material are kept mesh-wide and copied onto each face when it is made and again whenever a
 * setter runs. make_box_mesh builds its box through add_face.
 */
#include "platform/rm/mesh.h"

namespace vexor::rm {

void Mesh::reserve(size_t vertices, size_t normals, size_t faces) {
  positions_.reserve(vertices);
  uv_.reserve(vertices);
  normals_.reserve(normals);
  faces_.reserve(faces);
}

// positions_ and uv_ always grow together, so one index addresses both.
uint32_t Mesh::add_vertex(Vec3 p, TexCoord uv) {
  positions_.push_back(p);
  uv_.push_back(uv);
  return uint32_t(positions_.size() - 1);
}

uint32_t Mesh::add_normal(Vec3 n) {
  normals_.push_back(n);
  return uint32_t(normals_.size() - 1);
}

int32_t Mesh::add_face(std::span<const Vec3> positions, std::span<const Vec3> normals,
                       std::span<const TexCoord> uv) {
  // Both length checks run before anything is appended, so a rejected face leaves the mesh
  // unchanged.
  if (positions.size() < 3) return -1;
  if ((!normals.empty() && normals.size() != positions.size()) || (!uv.empty() && uv.size() != positions.size()))
    return -1;
  Face f;
  f.colour = colour_;
  f.texture = texture_;
  f.material = material_;
  for (size_t i = 0; i < positions.size(); ++i) {
    f.vertices.push_back(add_vertex(positions[i], uv.empty() ? TexCoord{} : uv[i]));
    if (!normals.empty()) f.normals.push_back(add_normal(normals[i]));
  }
  faces_.push_back(std::move(f));
  return int32_t(faces_.size() - 1);
}

int32_t Mesh::add_face_indexed(std::span<const uint32_t> vertices, std::span<const uint32_t> normals) {
  if (vertices.size() < 3 || (!normals.empty() && normals.size() != vertices.size())) return -1;
  // Every index is checked before the face is built, so a bad one stores nothing.
  for (uint32_t v : vertices)
    if (v >= positions_.size()) return -1;
  for (uint32_t n : normals)
    if (n >= normals_.size()) return -1;
  Face f;
  f.colour = colour_;
  f.texture = texture_;
  f.material = material_;
  f.vertices.assign(vertices.begin(), vertices.end());
  f.normals.assign(normals.begin(), normals.end());
  faces_.push_back(std::move(f));
  return int32_t(faces_.size() - 1);
}

bool Mesh::set_vertex(size_t i, Vec3 p) {
  if (i >= positions_.size()) return false;
  positions_[i] = p;
  return true;
}

bool Mesh::set_normal(size_t i, Vec3 n) {
  if (i >= normals_.size()) return false;
  normals_[i] = n;
  return true;
}

bool Mesh::set_texcoord(size_t i, TexCoord uv) {
  if (i >= uv_.size()) return false;
  uv_[i] = uv;
  return true;
}

void Mesh::set_colour(Colour c) {
  colour_ = c;
  for (Face& f : faces_) f.colour = c;
}

void Mesh::set_texture(TexturePtr t) {
  texture_ = t;
  for (Face& f : faces_) f.texture = t;
}

void Mesh::set_material(const Material& m) {
  material_ = m;
  for (Face& f : faces_) f.material = m;
}

// Normals are renumbered in the order faces first use them; for example, faces using normals 4
// then 1 leave them as 0 and 1, and all others are dropped.
void Mesh::optimise() {
  std::vector<int64_t> remap(normals_.size(), -1);
  std::vector<Vec3> kept;
  for (Face& f : faces_)
    for (uint32_t& n : f.normals) {
      if (remap[n] < 0) {
        remap[n] = int64_t(kept.size());
        kept.push_back(normals_[n]);
      }
      n = uint32_t(remap[n]);
    }
  normals_ = std::move(kept);
}

// A zero scale component zeroes that normal component instead of dividing by it; for example, s =
// (2,1,1) turns normal (1,1,0) into (0.5,1,0) before normalising.
void Mesh::scale(Vec3 s) {
  for (Vec3& p : positions_) p = {p.x * s.x, p.y * s.y, p.z * s.z};
  // Normals follow the inverse-transpose of the scale.
  for (Vec3& n : normals_)
    n = normalise({s.x != 0 ? n.x / s.x : 0, s.y != 0 ? n.y / s.y : 0, s.z != 0 ? n.z / s.z : 0});
}

// A mesh with no vertices gives the empty box.
Box Mesh::box() const {
  Box b;
  for (Vec3 p : positions_) b.add(p);
  return b;
}

Vec3 Mesh::face_normal(size_t face) const {
  const Face& f = faces_[face];
  // Only the first three corners count, so a polygon that is not flat gets the plane of those
  // three.
  const Vec3 a = positions_[f.vertices[0]], b = positions_[f.vertices[1]], c = positions_[f.vertices[2]];
  // Faces wind clockwise seen from their front in a left-handed system.
  return normalise(cross(b - a, c - a));
}

MeshPtr make_box_mesh(Vec3 lo, Vec3 hi) {
  auto mesh = std::make_shared<Mesh>();
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Corners of each side, clockwise seen from outside.
  static constexpr int kSides[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0},
                                       {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};
  static constexpr TexCoord kUv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (const auto& side : kSides) {
    const Vec3 p[4] = {c[side[0]], c[side[1]], c[side[2]], c[side[3]]};
    // This uses the same cross product as face_normal, so the stored normals agree with it.
    const Vec3 n = normalise(cross(p[1] - p[0], p[2] - p[0]));
    const Vec3 ns[4] = {n, n, n, n};
    // Each side gets four vertices of its own, 24 in all, so every side keeps its flat normal and
    // a whole texture square.
    mesh->add_face(p, ns, kUv);
  }
  return mesh;
}

}  // namespace vexor::rm
