// The collision pair list built from the collision channel map, and the
// radii every element gets when its objects are initialised.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/element_record.h"

namespace vexor {

inline constexpr int kMaxCollisionPairs = 4045;
inline constexpr int32_t kPairListEnd = -1;

// Project settings kept in row 254 of the channel map below the diagonal
// (bytes 65036..65059); they belong to no element and stay put when rows move.
inline constexpr size_t kMapSettingsFirstByte = 65036;
inline constexpr size_t kMapSettingsBytes = 24;

struct CollisionPair {
  int32_t column_element;  // element reference of the map column
  int32_t row_element;     // element reference of the map row
  int32_t result;          // panel palette colour of the pair's collision code
  int32_t frame_result;    // result of the current frame
};

// Room for every pair and the end entry (first word -1).
struct CollisionPairList {
  std::array<CollisionPair, kMaxCollisionPairs + 1> entries{};
  int count = 0;
  bool truncated = false;  // the map enabled more pairs than the list holds
};

CollisionPairList& collision_pairs();

// The result value of a collision code: its colour's panel palette index.
// Codes above 11 count as 0.
int32_t collision_code_result(uint8_t code);

// Rebuilds the list from the arena's channel map for elements 0..last: row r
// below column c, rows outer, in that order. Pairs beyond the list's room are
// dropped (and `truncated` set). Returns the number of pairs.
int collision_pairs_build(int last);

// An element inserted at k: rows and columns from k move up by one (the last
// falls off) and row and column k are cleared. Deleting k moves them down and
// clears the last row and column. The project settings kept in row 254 stay.
void collision_map_insert(int k);
void collision_map_delete(int k);

// A radius of 0 or below becomes the mean half-extent of the area box; the
// box radius becomes the largest horizontal corner distance (the radius when
// a squared coordinate exceeds 0x3FFFFFFF); collision bits are cleared.
void element_radii(ElementRecord& e);

// --- channel map upkeep ------------------------------------------------------
// None of these rebuild the pair list; callers that change the map of a
// loaded project, here or by writing its cells, call collision_pairs_build
// afterwards (the setter keeps the list up to date itself).

// Non-zero cells above the diagonal among elements 0..last.
int collision_map_pair_count(int last);

// Writes the code of the pair (a, b) (row = the smaller index) and brings
// the pair list for 0..last up to date: in place when the list was last
// built for the same `last` and holds every enabled pair, else by a whole
// rebuild; either way the list and its cleared frame results are those a
// rebuild gives. Refused (false, nothing changed) for codes above
// 11, a == b, indices outside 0..last, and a change that would enable more
// pairs than the list holds.
bool collision_map_write(int a, int b, uint8_t code, int last);

// A row copied out and back when an element is moved. Putting a row back is
// refused (false, nothing changed) when it would enable more pairs among
// 0..last than the list holds.
using CollisionMapRow = std::array<uint8_t, 256>;
CollisionMapRow collision_map_row(int r);
bool collision_map_row_restore(int r, const CollisionMapRow& row, int last);

}  // namespace vexor
