// Small model files and visual records for the visual-building tests, and a
// working folder holding the kit's default assets.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/formats/reader_3ds.h"
#include "support/temp_folder.h"

namespace vexor::test {

inline std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

inline std::string le32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

inline std::string f32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return le32(bits);
}

inline std::string chunk3ds_bytes(uint16_t id, const std::string& body) {
  return le16(id) + le32(uint32_t(body.size() + 6)) + body;
}

// A 3D Studio file of one object whose faces are `triangles`, given in the
// engine's axes (y up): the file stores them with y and z exchanged. With
// `face_list` false the face list is left out, leaving four known chunks.
inline std::string model_3ds(const std::vector<Triangle3ds>& triangles, bool face_list = true) {
  std::string vertices = le16(uint16_t(triangles.size() * 3));
  std::string faces = le16(uint16_t(triangles.size()));
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const float* c = &triangles[t][size_t(3 * k)];
      vertices += f32(c[0]) + f32(c[2]) + f32(c[1]);
    }
    faces += le16(uint16_t(3 * t)) + le16(uint16_t(3 * t + 1)) + le16(uint16_t(3 * t + 2)) + le16(7);
  }
  std::string mesh = chunk3ds_bytes(chunk3ds::kVertices, vertices);
  if (face_list) mesh += chunk3ds_bytes(chunk3ds::kFaces, faces);
  const std::string object = std::string("obj") + '\0' + chunk3ds_bytes(chunk3ds::kMesh, mesh);
  return chunk3ds_bytes(chunk3ds::kMain, chunk3ds_bytes(chunk3ds::kEditor, chunk3ds_bytes(chunk3ds::kObject, object)));
}

// `count` triangles in a row along x, triangle i spanning x = i .. i + 1.
inline std::vector<Triangle3ds> strip(int count, float y = 0) {
  std::vector<Triangle3ds> out;
  for (int i = 0; i < count; ++i) {
    const float x = float(i);
    out.push_back({x, y, 0, x, y + 1, 0, x + 1, y, 0});
  }
  return out;
}

// A cube of side 1 around the origin, two triangles a side, each wound
// counter-clockwise seen from outside, as a modelling program's file reads.
inline std::vector<Triangle3ds> cube_triangles() {
  // Corners by bits: 1 = +x, 2 = +y, 4 = +z; each side's corners in order.
  static constexpr int kSides[6][4] = {{0, 2, 3, 1}, {5, 7, 6, 4}, {4, 6, 2, 0},
                                       {1, 3, 7, 5}, {2, 6, 7, 3}, {4, 0, 1, 5}};
  auto at = [](int c, int axis) { return (c >> axis) & 1 ? 0.5f : -0.5f; };
  std::vector<Triangle3ds> out;
  for (const auto& q : kSides) {
    const int halves[2][3] = {{q[0], q[2], q[1]}, {q[0], q[3], q[2]}};
    for (const auto& h : halves) {
      Triangle3ds t;
      for (int k = 0; k < 3; ++k)
        for (int axis = 0; axis < 3; ++axis) t[size_t(3 * k + axis)] = at(h[k], axis);
      out.push_back(t);
    }
  }
  return out;
}

// One part record; fields not set keep the values a new part gets.
struct PartSpec {
  int frame = 1;
  std::string texture = "./images/default_.bmp";
  std::string model = "./3dsfiles/default_.3ds";
  int mode = 0;
  int quality = 3;
  int material = 0;
  int flip = 0;
  int translucent = 0;
  int transparent = 0;
  int scale = 25000;
  int offsets[12] = {};  // fields 13-24
  int red = 255, green = 255, blue = 255;
  int view = 1;
  std::string target = "./3dsfiles/default_.3ds";
  int morph = 0;
};

inline std::string part_record(const PartSpec& p) {
  auto n = [](int v) { return std::to_string(v); };
  std::string r = n(p.frame) + "|" + p.texture + "|" + p.model + "|" + n(p.mode) + "|" + n(p.quality) + "|" +
                  n(p.material) + "|" + n(p.flip) + "|0|0|" + n(p.translucent) + "|" + n(p.transparent) + "|" +
                  n(p.scale);
  for (int o : p.offsets) r += "|" + n(o);
  r += "|" + n(p.red) + "|" + n(p.green) + "|" + n(p.blue) + "|0|" + n(p.view) + "|" + p.target + "|" + n(p.morph);
  return r;
}

inline std::string visual_file(const std::vector<PartSpec>& parts) {
  std::string text;
  for (const PartSpec& p : parts) text += part_record(p) + "\r\n";
  return text;
}

// Copies the kit's default assets into `dir`, laid out as a working folder.
inline void copy_kit(const TempFolder& dir) {
  const std::filesystem::path kit = VEXOR_KIT_DIR;
  std::filesystem::copy(kit, dir.path(), std::filesystem::copy_options::recursive |
                                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace vexor::test
