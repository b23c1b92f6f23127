#include "present/visual_mesh.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace vexor {

namespace {

struct Axes {
  rm::Vec3 direction, up;
};

// Views 1-6: BACK, RIGHT, FRONT, LEFT, TOP, BOTTOM, each projected along
// the side it names.
constexpr Axes kViewAxes[kViewCount] = {
    {{0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}},  {{0, 0, 1}, {0, -1, 0}},
    {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, -1}},
};

// Wrap directions 1-6: around the vertical axis with the seam at the back,
// right, front or left; or around the depth axis, either way up.
constexpr Axes kWrapAxes[kViewCount] = {
    {{0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, 1}, {0, 1, 0}},
};

// Texel offsets move the texture by whole texels of a 256-texel image,
// measured from its centre.
float texture_origin(int32_t offset) { return static_cast<float>(-(double(offset) + 127.5) / 256.0); }

// A coordinate in thousandths, kept small enough that products of
// differences stay inside 64 bits.
int64_t thousandths(float c) {
  constexpr double kLimit = double(1 << 30);
  return static_cast<int64_t>(std::clamp(double(c) * 1000.0, -kLimit, kLimit));
}

rm::Vec3 corner(const Triangle3ds& t, int k) { return {t[3 * k], t[3 * k + 1], t[3 * k + 2]}; }

rm::Colour part_colour(const VisualPart& part) {
  if (part.translucent)
    return rm::colour_from_argb(0x80000000u | uint32_t(part.red) << 16 | uint32_t(part.green) << 8 | part.blue);
  return {part.red / 256.0f, part.green / 256.0f, part.blue / 256.0f, 1.0f};
}

rm::Colour white(const VisualPart& part) {
  return part.translucent ? rm::colour_from_argb(0x80FFFFFFu) : rm::Colour{};
}

size_t add_triangle(rm::Mesh& mesh, const Triangle3ds& t, rm::Colour colour) {
  const rm::Vec3 p[3] = {corner(t, 0), corner(t, 1), corner(t, 2)};
  const int32_t face = mesh.add_face(p);
  mesh.face(size_t(face)).colour = colour;
  return size_t(face);
}

// Model files wind faces counter-clockwise seen from outside, as modelling
// programs write them; exchanging y and z on reading keeps that order, and
// the renderer draws faces that wind clockwise as their fronts. Each face is
// added with its second and third corners exchanged.
Triangles drawn_order(const Triangles& triangles) {
  Triangles out = triangles;
  flip_triangles(out);
  return out;
}

void prepare_texture(const VisualPart& part, const rm::TexturePtr& texture) {
  if (!texture) return;
  texture->transparency = part.transparent;
  texture->transparent_colour = 0;
  texture->shades = 32;
}

rm::Quality render_quality(int32_t quality) {
  switch (quality) {
    case 0: return rm::Quality::kWireframe;
    case 1: return rm::Quality::kUnlitFlat;
    default: return rm::Quality::kGouraud;
  }
}

}  // namespace

int dominant_view(const Triangle3ds& t) {
  int64_t x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = thousandths(t[3 * k]);
    y[k] = thousandths(t[3 * k + 1]);
    z[k] = thousandths(t[3 * k + 2]);
  }
  // The triangle's winding seen along each axis; a negative value is clockwise.
  const int64_t zy = (z[1] - z[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (z[2] - z[0]);
  const int64_t xz = (x[1] - x[0]) * (z[2] - z[0]) - (z[1] - z[0]) * (x[2] - x[0]);
  const int64_t xy = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  const int64_t nx = std::llabs(zy), ny = std::llabs(xz), nz = std::llabs(xy);
  if (nz >= ny && nz >= nx) return xy < 0 ? view::kBack : view::kFront;
  if (ny >= nx) return xz < 0 ? view::kTop : view::kBottom;
  return zy < 0 ? view::kRight : view::kLeft;
}

rm::Wrap view_wrap(const VisualPart& part, int v) {
  const Axes& a = kViewAxes[std::clamp(v, 1, kViewCount) - 1];
  rm::Wrap w;
  w.kind = rm::WrapKind::kFlat;
  w.direction = a.direction;
  w.up = a.up;
  w.origin_u = texture_origin(part.offset_u[size_t(std::clamp(v, 1, kViewCount))]);
  w.origin_v = texture_origin(part.offset_v[size_t(std::clamp(v, 1, kViewCount))]);
  w.scale_u = w.scale_v = part.scale_factor();
  return w;
}

rm::Wrap direction_wrap(const VisualPart& part) {
  // A direction outside the table wraps as the first one.
  const int d = part.view >= 1 && part.view <= kViewCount ? part.view : 1;
  rm::Wrap w;
  switch (part.mode) {
    case TextureMode::kSphere: w.kind = rm::WrapKind::kSphere; break;
    case TextureMode::kChrome: w.kind = rm::WrapKind::kChrome; break;
    default: w.kind = rm::WrapKind::kCylinder; break;
  }
  w.direction = kWrapAxes[d - 1].direction;
  w.up = kWrapAxes[d - 1].up;
  w.origin_u = 0;
  w.origin_v = texture_origin(part.offset_v[size_t(d)]);
  w.scale_u = 1;
  w.scale_v = -part.scale_factor();
  return w;
}

void flip_triangles(Triangles& triangles) {
  for (Triangle3ds& t : triangles)
    for (int c = 0; c < 3; ++c) std::swap(t[3 + size_t(c)], t[6 + size_t(c)]);
}

void morph_faces(rm::Mesh& mesh, const Triangles& base, const Triangles& target, float t) {
  if (target.empty()) return;
  // Faces by their nine current coordinates; a moved face is filed again
  // under its new place, and among equal faces the first one moves first.
  std::map<Triangle3ds, std::set<size_t>> faces_at;
  auto place_of = [&mesh](size_t f) {
    Triangle3ds key;
    for (int k = 0; k < 3; ++k) {
      const rm::Vec3 p = mesh.vertex(mesh.face(f).vertices[size_t(k)]);
      key[3 * k] = p.x;
      key[3 * k + 1] = p.y;
      key[3 * k + 2] = p.z;
    }
    return key;
  };
  for (size_t f = 0; f < mesh.face_count(); ++f)
    if (mesh.face(f).vertices.size() == 3) faces_at[place_of(f)].insert(f);
  for (size_t i = 0; i < base.size(); ++i) {
    auto found = faces_at.find(base[i]);
    if (found == faces_at.end() || found->second.empty()) continue;
    const size_t f = *found->second.begin();
    found->second.erase(found->second.begin());
    const Triangle3ds& w = target[std::min(i, target.size() - 1)];
    for (int k = 0; k < 3; ++k) {
      const uint32_t vi = mesh.face(f).vertices[size_t(k)];
      const rm::Vec3 v = mesh.vertex(vi);
      mesh.set_vertex(vi, v + (corner(w, k) - v) * t);
    }
    faces_at[place_of(f)].insert(f);
  }
}

rm::MeshPtr build_part_mesh(const VisualPart& part, const Triangles& model, const Triangles& model_target,
                            const rm::TexturePtr& texture) {
  const Triangles base = drawn_order(model), target = drawn_order(model_target);
  auto mesh = std::make_shared<rm::Mesh>();
  mesh->reserve(3 * base.size(), 3 * base.size(), base.size());
  const bool chrome = part.mode == TextureMode::kChrome;
  switch (part.mode) {
    case TextureMode::kSixViews:
    case TextureMode::kFlat: {
      prepare_texture(part, texture);
      std::vector<int> views(base.size(), part.view);
      if (part.mode == TextureMode::kSixViews)
        for (size_t i = 0; i < base.size(); ++i) views[i] = dominant_view(model[i]);
      for (int v = 1; v <= kViewCount; ++v) {
        const rm::Wrap wrap = view_wrap(part, v);
        for (size_t i = 0; i < base.size(); ++i)
          if (views[i] == v) wrap.apply_to_face(*mesh, add_triangle(*mesh, base[i], white(part)));
      }
      mesh->set_texture(texture);
      break;
    }
    case TextureMode::kCylinder:
    case TextureMode::kSphere:
    case TextureMode::kChrome:
      prepare_texture(part, texture);
      for (const Triangle3ds& t : base) add_triangle(*mesh, t, white(part));
      // Chrome coordinates come from normals, which exist only further on.
      if (!chrome) direction_wrap(part).apply(*mesh);
      mesh->set_texture(texture);
      break;
    default:
      for (const Triangle3ds& t : base) add_triangle(*mesh, t, part_colour(part));
      break;
  }
  if (part.morph_percent > 0) morph_faces(*mesh, base, target, float(part.morph_percent) / 100.0f);
  mesh->generate_normals(part.quality == 2 ? kFlatCrease : kSmoothCrease);
  if (chrome) direction_wrap(part).apply(*mesh);
  mesh->quality = render_quality(part.quality);
  mesh->perspective = true;
  if (part.material == 1) {
    rm::Material metal;
    metal.power = kMetalPower;
    metal.specular = {1, 1, 1, 1};
    mesh->set_material(metal);
  }
  return mesh;
}

}  // namespace vexor
