/*
 * Implements the camera side of a viewport: the clip-range setters, the view and projection
 * matrices, and the mapping of scene points to target pixels and back. transform and
 * inverse_transform both build on projection, so both follow the current front, back, field and
 * size. pick uses inverse_transform to aim a ray from the camera's position through a pixel, then
 * hands it to ray_pick, which walks the frame tree, tests every mesh face and sorts the hits by
 * distance.
 */
#include "platform/rm/viewport.h"

#include <algorithm>

namespace vexor::rm {

bool Viewport::set_front(float f) {
  // The negated test also refuses NaN, and the front must stay below the current back so the depth
  // range never collapses.
  if (!(f > 0) || f >= back_) return false;
  front_ = f;
  return true;
}

bool Viewport::set_back(float b) {
  if (!(b > front_)) return false;
  back_ = b;
  return true;
}

bool Viewport::set_field(float f) {
  if (!(f > 0)) return false;
  field_ = f;
  return true;
}

Mat4 Viewport::view() const { return camera_ ? inverse(camera_->world()) : Mat4{}; }

Mat4 Viewport::projection() const {
  // Scales are relative to the shorter side, and max(1, ...) avoids dividing by zero. For 640 by
  // 480 with front 1 and field 0.5, sx = 2 * 480 / 640 = 1.5 and sy = 2.
  const float shorter = float(std::max(1, std::min(width_, height_)));
  const float sx = front_ / field_ * shorter / float(std::max(1, width_));
  const float sy = front_ / field_ * shorter / float(std::max(1, height_));
  // m[2][3] copies camera z into w, so depth is q(z - front) / z: 0 at the front and 1 at the
  // back. Front 1 and back 100 give q of about 1.0101.
  const float q = back_ / (back_ - front_);
  Mat4 p;
  p.m[0][0] = sx;
  p.m[1][1] = sy;
  p.m[2][2] = q;
  p.m[2][3] = 1;
  p.m[3][2] = -front_ * q;
  p.m[3][3] = 0;
  return p;
}

Vec4 Viewport::transform(Vec3 point) const {
  const Vec4 c = transform4(view() * projection(), {point.x, point.y, point.z, 1});
  const float w = c.w;
  // A point with w of zero, on the camera's plane, has no screen position and gets the zero
  // vector.
  if (w == 0) return {};
  // Divides by w to reach -1..1, maps that range across the pixel rectangle with y flipped so it
  // grows downward, then multiplies back by w. For width 640, left 0 and c.x / w = 0, x is 320.
  const float x = float(left_) + (c.x / w + 1) * float(width_) / 2;
  const float y = float(top_) + (1 - c.y / w) * float(height_) / 2;
  return {x * w, y * w, c.z, w};
}

Vec3 Viewport::inverse_transform(Vec4 s) const {
  const float w = s.w != 0 ? s.w : 1;
  const float x = s.x / w, y = s.y / w, z = s.z / w;
  const float ndc_x = (x - float(left_)) * 2 / float(std::max(1, width_)) - 1;
  const float ndc_y = 1 - (y - float(top_)) * 2 / float(std::max(1, height_));
  // Solves depth = back(d - front) / (d(back - front)) for the camera distance d: depth 0 gives
  // front and depth 1 gives back.
  const float distance = front_ * back_ / (back_ - z * (back_ - front_));
  const Mat4 p = projection();
  // Undoes the projection scales at that distance, then passes the camera-space point through the
  // camera frame's transform when there is a camera.
  const Vec3 camera_point{ndc_x * distance / p.m[0][0], ndc_y * distance / p.m[1][1], distance};
  return camera_ ? camera_->transform(camera_point) : camera_point;
}

std::vector<Pick> Viewport::pick(const Frame& root, float x, float y) const {
  if (!camera_) return {};
  const Vec3 eye = camera_->position(nullptr);
  // Depth 0 puts the through point on the front plane, so the ray runs from the eye through the
  // pixel.
  const Vec3 through = inverse_transform({x, y, 0, 1});
  return ray_pick(root, eye, through - eye);
}

raster::Viewport Viewport::raster_viewport() const { return {left_, top_, width_, height_, 0, 1}; }

void Viewport::clear_depth(RenderDevice& device) const {
  if (!device.rasterizer) return;
  device.rasterizer->set_viewport(raster_viewport());
  device.rasterizer->clear_depth();
}

namespace {

// Moller-Trumbore; the distance along the unit ray, or a negative value.
float ray_triangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c) {
  // Solves o + t d = a + u e1 + v e2 by Cramer's rule. A determinant near zero means the ray is
  // parallel to the triangle. Because d is unit length, t is a distance.
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = cross(d, e2);
  const float det = dot(e1, p);
  if (std::abs(det) < 1e-12f) return -1;
  const float inv = 1 / det;
  const Vec3 t = o - a;
  const float u = dot(t, p) * inv;
  if (u < 0 || u > 1) return -1;
  const Vec3 q = cross(t, e1);
  const float v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return dot(e2, q) * inv;
}

void pick_frame(const Frame& f, const Mat4& to_root, Vec3 o, Vec3 d, std::vector<const Frame*>& path,
                std::vector<Pick>& out) {
  // A frame without the pick flag is cut off together with its whole subtree, before it joins the
  // path.
  if (!(f.traversal & kTraversePick)) return;
  path.push_back(&f);
  for (const Visual& v : f.visuals()) {
    const MeshPtr* mesh = std::get_if<MeshPtr>(&v);
    if (!mesh || !*mesh) continue;
    const Mesh& m = **mesh;
    // Every vertex is moved into root space once per mesh, before any of its faces is tested.
    std::vector<Vec3> world(m.vertex_count());
    for (size_t i = 0; i < world.size(); ++i) world[i] = transform_point(to_root, m.vertex(i));
    for (size_t fi = 0; fi < m.face_count(); ++fi) {
      const Face& face = m.face(fi);
      float nearest = -1;
      // Polygons are tested as a fan from corner 0, and each face yields at most one pick, at its
      // nearest fan triangle.
      for (size_t k = 1; k + 1 < face.vertices.size(); ++k) {
        const float t = ray_triangle(o, d, world[face.vertices[0]], world[face.vertices[k]], world[face.vertices[k + 1]]);
        if (t >= 0 && (nearest < 0 || t < nearest)) nearest = t;
      }
      if (nearest >= 0) out.push_back({path, *mesh, int32_t(fi), o + d * nearest, nearest});
    }
  }
  // Each child composes its local matrix before its parent's. ray_pick seeds this with the root's
  // own local matrix.
  for (const FramePtr& c : f.children()) pick_frame(*c, c->local() * to_root, o, d, path, out);
  path.pop_back();
}

}  // namespace

std::vector<Pick> ray_pick(const Frame& root, Vec3 origin, Vec3 direction) {
  std::vector<Pick> out;
  const Vec3 d = normalise(direction);
  // A direction that normalises to the zero vector yields no picks.
  if (d == Vec3{}) return out;
  std::vector<const Frame*> path;
  pick_frame(root, root.local(), origin, d, path, out);
  // The sort is stable, so hits at equal distances keep their traversal order.
  std::stable_sort(out.begin(), out.end(), [](const Pick& a, const Pick& b) { return a.distance < b.distance; });
  return out;
}

}  // namespace vexor::rm
