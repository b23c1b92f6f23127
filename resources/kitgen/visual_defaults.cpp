// The defaults of textured visuals and X models: the texture a visual part
// shows when its own image cannot be read, and the model an X-model element
// shows when its file is missing.
#include <array>
#include <cstdio>
#include <string>

#include "kitgen.h"

namespace kitgen {

namespace {

constexpr int kTextureEdge = 64;
constexpr int kCellEdge = 8;
// 0xRRGGBB: a light and a dark grey, and an orange mark in one corner so
// that a texture's orientation shows on screen.
constexpr uint32_t kLight = 0xC8C8C8, kDark = 0x646464, kMark = 0xE07020;

uint32_t default_texel(int x, int y) {
  if (x < kCellEdge && y < kCellEdge) return kMark;
  return ((x / kCellEdge) ^ (y / kCellEdge)) & 1 ? kDark : kLight;
}

using Corner = std::array<float, 3>;

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", double(v));
  return text;
}

}  // namespace

// images/default_.bmp: 64 x 64 grey checker of 8-texel cells, the top-left
// cell orange.
Bytes make_default_texture() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kTextureEdge; ++y)
    for (int x = 0; x < kTextureEdge; ++x) pixels.push_back(default_texel(x, y));
  return encode_bmp(kTextureEdge, kTextureEdge, pixels);
}

// xvisuals/default_.x: a text X file holding one frame with a cube of side 1
// around its origin, in light grey, every side wound clockwise seen from
// outside as the engine's faces are.
Bytes make_default_x_model() {
  std::array<Corner, 8> corners{};
  // Corners by bits: 1 = +x, 2 = +y, 4 = +z.
  for (int i = 0; i < 8; ++i)
    corners[size_t(i)] = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
  // Each side's corners in clockwise order seen from outside.
  static constexpr int kSides[6][4] = {{0, 2, 3, 1}, {5, 7, 6, 4}, {4, 6, 2, 0},
                                       {1, 3, 7, 5}, {2, 6, 7, 3}, {4, 0, 1, 5}};
  std::string x = "xof 0303txt 0032\r\n";
  x += "Frame DefaultModel {\r\n";
  x += "  FrameTransformMatrix {\r\n";
  x += "    1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,\r\n";
  x += "    0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\r\n";
  x += "  }\r\n";
  x += "  Mesh Cube {\r\n    8;\r\n";
  for (size_t i = 0; i < corners.size(); ++i) {
    const Corner& c = corners[i];
    x += "    " + number(c[0]) + ";" + number(c[1]) + ";" + number(c[2]) + ";" + (i + 1 < corners.size() ? "," : ";") +
         "\r\n";
  }
  x += "    12;\r\n";
  for (int s = 0; s < 6; ++s) {
    const int* q = kSides[s];
    auto tri = [&](int a, int b, int c, bool last) {
      x += "    3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ";" + (last ? ";" : ",") +
           "\r\n";
    };
    tri(q[0], q[1], q[2], false);
    tri(q[0], q[2], q[3], s == 5);
  }
  x += "    MeshMaterialList {\r\n      1;\r\n      12;\r\n      ";
  for (int f = 0; f < 12; ++f) x += f < 11 ? "0," : "0;;\r\n";
  x += "      Material {\r\n";
  x += "        0.800000;0.800000;0.800000;1.000000;;\r\n";
  x += "        5.000000;\r\n";
  x += "        0.000000;0.000000;0.000000;;\r\n";
  x += "        0.000000;0.000000;0.000000;;\r\n";
  x += "      }\r\n    }\r\n  }\r\n}\r\n";
  return text_bytes(x);
}

}  // namespace kitgen
