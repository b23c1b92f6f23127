/*
 * Computes texture coordinates from a wrap's axes and writes them into mesh vertices. map applies
 * the per-point formula. The helper apply_to walks either every vertex or a given list, transforms
 * each position (and, for chrome, the normal of the vertex's first face corner) by a matrix, then
 * calls map. The public apply forms differ only in that matrix and in the vertex list.
 */
#include "platform/rm/wrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace vexor::rm {

namespace {

struct Axes {
  Vec3 x, y, z;
};

Axes axes_of(const Wrap& w) {
  // The wrap's x, y and z axes are the rows of the orientation matrix built from direction and up.
  const Mat4 m = Mat4::orientation(w.direction, w.up);
  return {m.row(0), m.row(1), m.row(2)};
}

// One normal per vertex: the first face corner that names the vertex.
std::vector<std::optional<Vec3>> vertex_normals(const Mesh& mesh) {
  std::vector<std::optional<Vec3>> out(mesh.vertex_count());
  for (size_t f = 0; f < mesh.face_count(); ++f) {
    const Face& face = mesh.face(f);
    for (size_t k = 0; k < face.vertices.size() && k < face.normals.size(); ++k)
      if (!out[face.vertices[k]]) out[face.vertices[k]] = mesh.normal(face.normals[k]);
  }
  return out;
}

void apply_to(Mesh& mesh, const Wrap& w, const Mat4& to_space, const std::vector<uint32_t>* only) {
  const bool chrome = w.kind == WrapKind::kChrome;
  std::vector<std::optional<Vec3>> normals;
  // Only chrome needs normals, so only chrome pays for the walk over the faces.
  if (chrome) normals = vertex_normals(mesh);
  auto one = [&](uint32_t i) {
    Vec3 n;
    if (chrome) {
      // A vertex that no face corner with a normal refers to keeps its texture coordinate.
      if (!normals[i]) return;
      n = normalise(transform_vector(to_space, *normals[i]));
    }
    mesh.set_texcoord(i, w.map(transform_point(to_space, mesh.vertex(i)), n));
  };
  if (only) {
    for (uint32_t i : *only) one(i);
  } else {
    for (uint32_t i = 0; i < mesh.vertex_count(); ++i) one(i);
  }
}

}  // namespace

TexCoord Wrap::map(Vec3 point, Vec3 normal) const {
  const Axes a = axes_of(*this);
  const Vec3 d = point - origin;
  const float x = dot(d, a.x), y = dot(d, a.y), z = dot(d, a.z);
  constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
  auto around = [&] {
    // atan2(x, y) measures from the y axis towards x. A point on +x gives pi/2, which is a quarter
    // turn, so u = 0.25 before scaling.
    float angle = std::atan2(x, y);
    if (angle < 0) angle += kTwoPi;
    return angle / kTwoPi;
  };
  switch (kind) {
    case WrapKind::kFlat: return {scale_u * x - origin_u, scale_v * y - origin_v};
    case WrapKind::kCylinder: return {scale_u * around() - origin_u, scale_v * z - origin_v};
    case WrapKind::kSphere: {
      const float r = modulus(d);
      // The clamp keeps rounding from pushing acos past its domain. b / pi runs from 0 at the +z
      // pole to 1 at the -z pole, and a point at the origin gets 0.
      const float b = r > 0 ? std::acos(std::clamp(z / r, -1.0f, 1.0f)) : 0;
      return {scale_u * around() - origin_u, scale_v * b / std::numbers::pi_v<float> - origin_v};
    }
    case WrapKind::kChrome: {
      const float nx = dot(normal, a.x), ny = dot(normal, a.y);
      // A normal x of -1..1 maps to 0..1, and y is flipped so that +y gives v = 0.
      return {scale_u * (0.5f + 0.5f * nx) - origin_u, scale_v * (0.5f - 0.5f * ny) - origin_v};
    }
  }
  return {};
}

// The identity matrix means positions are taken in the mesh's own space.
void Wrap::apply(Mesh& mesh) const { apply_to(mesh, *this, Mat4{}, nullptr); }

void Wrap::apply_to_face(Mesh& mesh, size_t face) const {
  // A face index out of range leaves the mesh unchanged.
  if (face >= mesh.face_count()) return;
  const std::vector<uint32_t> vertices = mesh.face(face).vertices;
  apply_to(mesh, *this, Mat4{}, &vertices);
}

void Wrap::apply_relative(Mesh& mesh, const Frame& mesh_frame, const Frame& reference) const {
  // transform_to supplies the matrix that carries mesh_frame coordinates into the reference's
  // space.
  apply_to(mesh, *this, mesh_frame.transform_to(&reference), nullptr);
}

}  // namespace vexor::rm
