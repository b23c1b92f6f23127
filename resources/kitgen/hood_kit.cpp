// The 3D background ("hood"): five shapes around the camera, each split into
// two X files (hood<N>a.x for x >= 0, hood<N>b.x for x <= 0), and the sky
// image bckgrnds/bkgr000_.bmp they show when a project names none.
//
// Every shape lies inside the unit sphere, so that scaled to just inside the
// back clip distance no corner is cut by the far plane however the camera
// turns. Faces look inward. The engine texture-maps the halves with
// cylinder wraps around the y axis whose seam runs along -z (and along +z
// for the second half when the image repeats); the vertices on the plane
// x = 0 are moved off it by kSeamOffset towards their own half, so that each
// lands on its own side of that seam.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "kitgen.h"

namespace kitgen {

namespace {

// Far below a pixel at any scale the hood is drawn at, yet enough to put
// the angle of a vertex on its own side of the wrap's seam.
constexpr float kSeamOffset = 1e-6f;

struct Ring {
  float y, r;
};

// A surface of revolution: rings from the bottom up; `caps` closes a ring of
// non-zero radius at either end with a flat fan.
struct HoodShape {
  std::vector<Ring> rings;
  int segments;  // per half
  bool caps;
};

std::vector<Ring> sphere_rings(int count, float bottom_y) {
  std::vector<Ring> rings;
  const float start = std::asin(std::clamp(bottom_y, -1.0f, 1.0f));
  const float half_pi = std::numbers::pi_v<float> / 2;
  for (int k = 0; k <= count; ++k) {
    const float a = start + (half_pi - start) * float(k) / float(count);
    // The poles exactly: their faces become triangles.
    const bool pole = k == count || (k == 0 && bottom_y <= -1);
    rings.push_back({k == count ? 1.0f : std::sin(a), pole ? 0.0f : std::cos(a)});
  }
  return rings;
}

HoodShape hood_shape(int n) {
  switch (n) {
    case 0: return {sphere_rings(12, -1), 12, false};  // smooth sphere
    case 1: return {sphere_rings(6, -1), 4, false};    // faceted sphere
    case 2: return {{{-0.6f, 0.8f}, {0.6f, 0.8f}}, 12, true};  // round drum
    case 3: return {{{-0.6f, 0.8f}, {0.6f, 0.8f}}, 4, true};   // octagonal drum
    default: return {sphere_rings(10, -0.5f), 12, true};       // dome over a flat floor
  }
}

struct Point {
  float x, y, z;
};

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

class HalfMesh {
 public:
  explicit HalfMesh(float side) : side_(side) {}

  // A point of ring `ring` at angle phi from -z towards +x.
  int at(const Ring& ring, float phi) {
    float x = ring.r * std::sin(phi);
    x = side_ > 0 ? std::max(x, kSeamOffset) : std::min(x, -kSeamOffset);
    return add({x, ring.y, -ring.r * std::cos(phi)});
  }
  int centre(float y) { return add({side_ * kSeamOffset, y, 0}); }

  // A face turned so that its front looks at the origin: seen from the
  // front its corners run clockwise, which makes (b - a) x (c - a) point
  // towards the viewer.
  void face(std::vector<int> corners) {
    const Point a = points_[corners[0]], b = points_[corners[1]], c = points_[corners[2]];
    if (dot(cross(sub(b, a), sub(c, a)), sub({0, 0, 0}, a)) < 0) std::reverse(corners.begin(), corners.end());
    faces_.push_back(std::move(corners));
  }

  std::string x_file() const {
    std::string out = "xof 0303txt 0032\r\n\r\nMesh hood {\r\n " + std::to_string(points_.size()) + ";\r\n";
    char line[96];
    for (size_t i = 0; i < points_.size(); ++i) {
      std::snprintf(line, sizeof line, " %.7f;%.7f;%.7f;%s\r\n", points_[i].x, points_[i].y, points_[i].z,
                    i + 1 < points_.size() ? "," : ";");
      out += line;
    }
    out += " " + std::to_string(faces_.size()) + ";\r\n";
    for (size_t f = 0; f < faces_.size(); ++f) {
      out += " " + std::to_string(faces_[f].size()) + ";";
      for (size_t k = 0; k < faces_[f].size(); ++k) out += (k ? "," : "") + std::to_string(faces_[f][k]);
      out += f + 1 < faces_.size() ? ";,\r\n" : ";;\r\n";
    }
    return out + "}\r\n";
  }

 private:
  int add(Point p) {
    points_.push_back(p);
    return int(points_.size()) - 1;
  }
  float side_;
  std::vector<Point> points_;
  std::vector<std::vector<int>> faces_;
};

Bytes make_hood_half(int n, bool second) {
  const HoodShape shape = hood_shape(n);
  const float pi = std::numbers::pi_v<float>;
  HalfMesh mesh(second ? -1.0f : 1.0f);
  const float phi0 = second ? pi : 0.0f;
  auto phi = [&](int j) { return phi0 + pi * float(j) / float(shape.segments); };
  std::vector<std::vector<int>> grid;
  for (const Ring& ring : shape.rings) {
    std::vector<int> row;
    for (int j = 0; j <= shape.segments; ++j) row.push_back(mesh.at(ring, phi(j)));
    grid.push_back(row);
  }
  for (size_t k = 0; k + 1 < shape.rings.size(); ++k) {
    for (int j = 0; j < shape.segments; ++j) {
      const int a = grid[k][j], b = grid[k][j + 1], c = grid[k + 1][j + 1], d = grid[k + 1][j];
      if (shape.rings[k].r == 0) mesh.face({a, c, d});
      else if (shape.rings[k + 1].r == 0) mesh.face({a, b, c});
      else mesh.face({a, b, c, d});
    }
  }
  if (shape.caps) {
    for (size_t k : {size_t{0}, shape.rings.size() - 1}) {
      if (shape.rings[k].r == 0) continue;
      const int c = mesh.centre(shape.rings[k].y);
      for (int j = 0; j < shape.segments; ++j) mesh.face({c, grid[k][j], grid[k][j + 1]});
    }
  }
  return text_bytes(mesh.x_file());
}

uint32_t mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    out |= uint32_t(std::lround(ca + (cb - ca) * std::clamp(t, 0.0f, 1.0f))) << shift;
  }
  return out;
}

}  // namespace

Bytes make_hood0a() { return make_hood_half(0, false); }
Bytes make_hood0b() { return make_hood_half(0, true); }
Bytes make_hood1a() { return make_hood_half(1, false); }
Bytes make_hood1b() { return make_hood_half(1, true); }
Bytes make_hood2a() { return make_hood_half(2, false); }
Bytes make_hood2b() { return make_hood_half(2, true); }
Bytes make_hood3a() { return make_hood_half(3, false); }
Bytes make_hood3b() { return make_hood_half(3, true); }
Bytes make_hood4a() { return make_hood_half(4, false); }
Bytes make_hood4b() { return make_hood_half(4, true); }

// bckgrnds/bkgr000_.bmp: 256 x 128, the picture of a 480-row screen: sky
// darkening upwards above the horizon at the middle row, a range of hills
// along it (one period over the width, so the wrap closes without a step),
// and fields below.
Bytes make_default_sky() {
  constexpr int kWidth = 256, kHeight = 128, kHorizon = 64;
  constexpr uint32_t kZenith = 0x1C3F8C, kHaze = 0xB8D4EC, kHills = 0x3C5A50;
  constexpr uint32_t kNear = 0x2E5A1E, kFar = 0x6E8C46;
  const float two_pi = 2 * std::numbers::pi_v<float>;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int x = 0; x < kWidth; ++x) {
    const float t = two_pi * float(x) / float(kWidth);
    const float ridge = float(kHorizon) - 4.0f - 5.0f * (1 + std::sin(3 * t)) - 3.0f * (1 + std::sin(7 * t + 1));
    for (int y = 0; y < kHeight; ++y) {
      uint32_t c;
      if (y >= kHorizon) c = mix(kFar, kNear, float(y - kHorizon) / float(kHeight - kHorizon));
      else if (float(y) >= ridge) c = kHills;
      else c = mix(kZenith, kHaze, float(y) / float(kHorizon));
      pixels[size_t(y) * kWidth + x] = c;
    }
  }
  return encode_bmp(kWidth, kHeight, pixels);
}

// 24-bit bottom-up BMP of `width` x `height` from 0xRRGGBB pixels, top row first.
Bytes encode_bmp(int width, int height, const std::vector<uint32_t>& pixels) {
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t image_bytes = uint32_t(stride) * uint32_t(height);
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  put_u32(out, 54 + image_bytes);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_i32(out, width);
  put_i32(out, height);
  put_u16(out, 1);
  put_u16(out, 24);
  for (uint32_t v : {0u, image_bytes, 2835u, 2835u, 0u, 0u}) put_u32(out, v);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * width + x];
      out.push_back(uint8_t(p));
      out.push_back(uint8_t(p >> 8));
      out.push_back(uint8_t(p >> 16));
    }
    for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace kitgen
