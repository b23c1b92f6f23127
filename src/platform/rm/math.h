// Vectors, quaternions and 4x4 matrices of the scene graph. Points are row
// vectors: a point p is carried by a matrix M as p * M, the translation sits
// in the last row, and the coordinate system is left-handed (x right, y up,
// z away from the viewer).
#pragma once

#include <cmath>

namespace vexor::rm {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }

// The small helpers that run per vertex are inline so that the vertex loop
// pays no calls for them.
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float modulus(Vec3 a) { return std::sqrt(dot(a, a)); }
// Unit vector along `a`; the zero vector stays zero.
inline Vec3 normalise(Vec3 a) {
  const float len = modulus(a);
  return len > 0 ? a * (1.0f / len) : Vec3{};
}
Vec3 lerp(Vec3 a, Vec3 b, float t);

// Rotation quaternion: scalar part s, vector part v.
struct Quat {
  float s = 1;
  Vec3 v;
};

// Rotation of `theta` radians about `axis` (normalised here; a zero axis
// gives the identity).
Quat quat_from_rotation(Vec3 axis, float theta);
// a then b composed as the product a * b.
Quat quat_multiply(Quat a, Quat b);
Quat quat_normalise(Quat q);
// Shortest-arc spherical interpolation.
Quat quat_slerp(Quat a, Quat b, float t);

struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scaling(Vec3 s);
  static Mat4 rotation(Quat q);
  // Rows x, y, z from a direction (the new z axis) and an up vector; the
  // up vector is made perpendicular to the direction.
  static Mat4 orientation(Vec3 direction, Vec3 up);

  Vec3 row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
  void set_row(int r, Vec3 v) {
    m[r][0] = v.x;
    m[r][1] = v.y;
    m[r][2] = v.z;
  }
};

// a applied first, then b.
Mat4 operator*(const Mat4& a, const Mat4& b);
inline Vec4 transform4(const Mat4& m, Vec4 p) {
  const float in[4] = {p.x, p.y, p.z, p.w};
  float out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
  return {out[0], out[1], out[2], out[3]};
}
inline Vec3 transform_point(const Mat4& m, Vec3 p) {
  const Vec4 r = transform4(m, {p.x, p.y, p.z, 1});
  if (r.w != 0 && r.w != 1) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}
// Direction only: the translation row is ignored.
inline Vec3 transform_vector(const Mat4& m, Vec3 v) {
  const Vec4 r = transform4(m, {v.x, v.y, v.z, 0});
  return {r.x, r.y, r.z};
}
// General inverse; the identity when the matrix is singular.
Mat4 inverse(const Mat4& m);
Quat quat_from_matrix(const Mat4& m);

// Axis-aligned box; starts empty and grows to hold the points added.
struct Box {
  Vec3 min{1, 1, 1}, max{-1, -1, -1};
  bool empty() const { return min.x > max.x; }
  void add(Vec3 p);
  void add(const Box& b);
};

}  // namespace vexor::rm
