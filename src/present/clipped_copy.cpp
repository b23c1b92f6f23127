/*
 * Bounds a mesh by any number of planes: those the rasterizer takes go onto the clipped visual,
 * and the rest are cut into a new mesh. The cut clips each face polygon against one plane after
 * another, Sutherland–Hodgman style. At each crossing, position, normal and texture coordinates
 * are interpolated.
 */
#include "present/clipped_copy.h"

#include <algorithm>
#include <vector>

namespace vexor {

namespace {

struct Corner {
  rm::Vec3 position, normal;
  rm::TexCoord uv;
};

Corner between(const Corner& a, const Corner& b, float t) {
  // The blended normal is renormalised because a lerp of unit vectors is shorter: halfway between
  // two perpendicular unit normals has length about 0.707.
  return {rm::lerp(a.position, b.position, t), rm::normalise(rm::lerp(a.normal, b.normal, t)),
          {a.uv.u + (b.uv.u - a.uv.u) * t, a.uv.v + (b.uv.v - a.uv.v) * t}};
}

// One polygon against one plane, keeping the side the normal points to.
std::vector<Corner> cut(const std::vector<Corner>& polygon, const rm::ClippedVisual::Plane& plane) {
  std::vector<Corner> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Corner& a = polygon[i];
    // The modulo closes the polygon with the edge from the last corner back to the first.
    const Corner& b = polygon[(i + 1) % polygon.size()];
    const float da = rm::dot(plane.normal, a.position - plane.point);
    const float db = rm::dot(plane.normal, b.position - plane.point);
    // A corner exactly on the plane (distance 0) counts as kept.
    if (da >= 0) out.push_back(a);
    // t is where the signed distance reaches zero: da = 2, db = -1 gives t = 2/3. The signs differ
    // here, so da - db is never zero.
    if ((da >= 0) != (db >= 0)) out.push_back(between(a, b, da / (da - db)));
  }
  return out;
}

}  // namespace

rm::MeshPtr cut_mesh(const rm::Mesh& mesh, std::span<const rm::ClippedVisual::Plane> planes) {
  auto out = std::make_shared<rm::Mesh>();
  out->quality = mesh.quality;
  out->perspective = mesh.perspective;
  std::vector<rm::Vec3> positions, normals;
  std::vector<rm::TexCoord> uv;
  for (size_t fi = 0; fi < mesh.face_count(); ++fi) {
    const rm::Face& f = mesh.face(fi);
    // Normals are carried only when the face has one per vertex; otherwise the new face gets none.
    const bool with_normals = f.normals.size() == f.vertices.size();
    std::vector<Corner> polygon;
    for (size_t k = 0; k < f.vertices.size(); ++k)
      polygon.push_back({mesh.vertex(f.vertices[k]), with_normals ? mesh.normal(f.normals[k]) : rm::Vec3{},
                         mesh.texcoord(f.vertices[k])});
    for (const rm::ClippedVisual::Plane& p : planes) {
      // Fewer than 3 corners means the face is already cut away, so no later plane needs testing.
      if (polygon.size() < 3) break;
      polygon = cut(polygon, p);
    }
    if (polygon.size() < 3) continue;
    positions.clear();
    normals.clear();
    uv.clear();
    for (const Corner& c : polygon) {
      positions.push_back(c.position);
      normals.push_back(c.normal);
      uv.push_back(c.uv);
    }
    const int32_t added = out->add_face(positions, with_normals ? std::span<const rm::Vec3>(normals)
                                                                : std::span<const rm::Vec3>(), uv);
    // A negative index means the mesh refused the face, so there is nothing to copy colour,
    // texture or material onto.
    if (added < 0) continue;
    rm::Face& copy = out->face(size_t(added));
    copy.colour = f.colour;
    copy.texture = f.texture;
    copy.material = f.material;
  }
  return out;
}

std::shared_ptr<rm::ClippedVisual> clipped_copy(const rm::MeshPtr& mesh,
                                                std::span<const rm::ClippedVisual::Plane> planes) {
  auto visual = std::make_shared<rm::ClippedVisual>();
  if (!mesh) return visual;
  // With limit N and N + 2 planes, the first N go on the visual and the last 2 are cut into
  // geometry. With N or fewer, the original mesh is shared rather than copied.
  const size_t direct = std::min(planes.size(), size_t(rm::kMaxClipPlanesPerVisual));
  visual->mesh = planes.size() > direct ? cut_mesh(*mesh, planes.subspan(direct)) : mesh;
  for (size_t i = 0; i < direct; ++i) visual->add_plane(planes[i].point, planes[i].normal);
  return visual;
}

}  // namespace vexor
