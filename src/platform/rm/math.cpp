/*
 * Vector, quaternion, matrix and box helpers for the transforms. Matrices act on row vectors, with
 * the translation in row 3 and rows 0 to 2 as the images of the axes, so a * b applies a first.
 * Quaternions hold a scalar s and a vector v, and are converted to and from rotation matrices
 * here.
 */
#include "platform/rm/math.h"

#include <algorithm>

namespace vexor::rm {

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Quat quat_from_rotation(Vec3 axis, float theta) {
  const Vec3 n = normalise(axis);
  // A zero axis gives a default Quat instead of dividing by zero.
  if (n == Vec3{}) return {};
  return {std::cos(theta / 2), n * std::sin(theta / 2)};
}

Quat quat_multiply(Quat a, Quat b) {
  // Hamilton product: s = as bs - av·bv, v = as bv + bs av + av × bv.
  return {a.s * b.s - dot(a.v, b.v), b.v * a.s + a.v * b.s + cross(a.v, b.v)};
}

Quat quat_normalise(Quat q) {
  const float len = std::sqrt(q.s * q.s + dot(q.v, q.v));
  if (len <= 0) return {};
  return {q.s / len, q.v * (1.0f / len)};
}

Quat quat_slerp(Quat a, Quat b, float t) {
  float c = a.s * b.s + dot(a.v, b.v);
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (c < 0) {
    b = {-b.s, -b.v};
    c = -c;
  }
  float wa = 1 - t, wb = t;
  // Near-equal quaternions make sin(angle) almost zero, so plain linear weights are used and the
  // result is renormalised.
  if (c < 0.9995f) {
    const float angle = std::acos(std::min(c, 1.0f));
    const float sn = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sn;
    wb = std::sin(t * angle) / sn;
  }
  return quat_normalise({a.s * wa + b.s * wb, a.v * wa + b.v * wb});
}

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.set_row(3, t);
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  // Normalising first lets a non-unit quaternion still give a pure rotation.
  q = quat_normalise(q);
  const float x = q.v.x, y = q.v.y, z = q.v.z, w = q.s;
  Mat4 r;
  r.set_row(0, {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)});
  r.set_row(1, {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)});
  r.set_row(2, {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)});
  return r;
}

Mat4 Mat4::orientation(Vec3 direction, Vec3 up) {
  Vec3 z = normalise(direction);
  if (z == Vec3{}) z = {0, 0, 1};
  // Direction (0, 0, 1) with up (0, 1, 0) gives x = (1, 0, 0) and y = z × x = (0, 1, 0).
  Vec3 x = normalise(cross(up, z));
  if (x == Vec3{}) {
    // Up parallel to the direction: any perpendicular will do.
    x = normalise(cross(std::abs(z.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, z));
  }
  Mat4 r;
  r.set_row(0, x);
  r.set_row(1, cross(z, x));
  r.set_row(2, z);
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

Mat4 inverse(const Mat4& src) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? src.m[i][j] : (j - 4 == i ? 1.0 : 0.0);
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    // No usable pivot means the matrix is singular, and a default Mat4 is returned.
    if (std::abs(a[pivot][c]) < 1e-12) return {};
    if (pivot != c)
      for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
    const double inv = 1.0 / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = float(a[i][j + 4]);
  return r;
}

Quat quat_from_matrix(const Mat4& src) {
  // Rows are normalised first so that scaled frames still give a rotation.
  Mat4 m;
  // Only rows 0 to 2 are used, so any translation is dropped.
  for (int r = 0; r < 3; ++r) m.set_row(r, normalise(src.row(r)));
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  Quat q;
  // The branch follows the largest of the trace and the diagonal entries, so s stays well away
  // from zero.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {s / 4, {(m.m[1][2] - m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s, (m.m[0][1] - m.m[1][0]) / s}};
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    const float s = std::sqrt(1 + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2;
    q = {(m.m[1][2] - m.m[2][1]) / s, {s / 4, (m.m[0][1] + m.m[1][0]) / s, (m.m[2][0] + m.m[0][2]) / s}};
  } else if (m.m[1][1] > m.m[2][2]) {
    const float s = std::sqrt(1 + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2;
    q = {(m.m[2][0] - m.m[0][2]) / s, {(m.m[0][1] + m.m[1][0]) / s, s / 4, (m.m[1][2] + m.m[2][1]) / s}};
  } else {
    const float s = std::sqrt(1 + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2;
    q = {(m.m[0][1] - m.m[1][0]) / s, {(m.m[2][0] + m.m[0][2]) / s, (m.m[1][2] + m.m[2][1]) / s, s / 4}};
  }
  return quat_normalise(q);
}

void Box::add(Vec3 p) {
  // An empty box becomes the single point.
  if (empty()) {
    min = max = p;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box::add(const Box& b) {
  // Adding both corners of b encloses it.
  if (b.empty()) return;
  add(b.min);
  add(b.max);
}

}  // namespace vexor::rm
