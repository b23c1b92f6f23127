// Ground maps (".m3d"): the triangle list of a BOUNDARY element's 3D Studio
// model with a 128 x 128 grid over its x-z extent that lists, per cell, the
// faces touching it. Built once from the model and rebuilt only when the
// model's checksum changes.
//
// File: 64-byte object record (int 0 kind tag, ints 1 and 2 whose difference
// is the triangle block's size, int 3 the grid width 2B, int 4 the model's
// checksum); the triangle block (9 ints per face: three corners x, y, z in
// thousandths); the grid (128 x 128 ints, z outer, x inner, each the offset
// from the triangle block of the cell's face list, 0 when empty); the face
// lists (a count, then face offsets within the triangle block).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena.h"

namespace vexor {

inline constexpr int kGroundGridCells = 128;
inline constexpr size_t kGroundGridBytes = size_t{kGroundGridCells} * kGroundGridCells * 4;
inline constexpr size_t kGroundHeaderBytes = 64;
inline constexpr size_t kGroundFaceBytes = 36;
// A loaded map's block (all but the header) goes into the aspect heap, so a
// larger map could never be used: none is built. This also bounds the work
// of a model whose faces each cover much of the grid.
inline constexpr size_t kGroundMapMaxBytes = kGroundHeaderBytes + kAspectHeapBytes;
// Integer of a loaded ground map's object record that holds the size in
// bytes of its block in the heap (triangles, grid and face lists), so that
// readers can check every offset they follow.
inline constexpr int kGroundBlockBytesInt = 5;

using GroundFace = std::array<int32_t, 9>;  // x, y, z of three corners, thousandths

// Wrapping sum of the whole little-endian 32-bit words; a tail of 1-3 bytes
// does not count.
uint32_t word_checksum(std::span<const uint8_t> bytes);

// True when the face's x-z projection touches the cell [x1, x2] x [z1, z2].
bool face_touches_cell(const GroundFace& f, int64_t x1, int64_t x2, int64_t z1, int64_t z2);

// The whole ".m3d" file for `faces`; empty when it would be larger than
// kGroundMapMaxBytes.
std::vector<uint8_t> build_ground_map(const std::vector<GroundFace>& faces, uint32_t checksum);

// Source model of a ground map: the path with its last four characters
// replaced by ".3ds".
std::string ground_map_source(std::string_view map_path);

// Rebuilds the ground map at `map_path` when its source model's checksum is
// non-zero and differs from the one stored in the map. `flip` swaps the
// second and third corner of every face. Status texts shown are appended to
// `shown`. True when the map was rebuilt; a map that would be too large is
// not written, and a message box says so.
bool prepare_ground_map(std::string_view map_path, bool flip, std::vector<std::string>* shown);

}  // namespace vexor
