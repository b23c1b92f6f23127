#include "world/collision_pairs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fixed/isqrt.h"
#include "core/arena.h"
#include "world/references.h"

namespace vexor {
namespace {

CollisionPairList g_pairs;

constexpr int32_t kCodeResults[12] = {218, 188, 128, 62, 32, 27, 17, 12, 7, 42, 112, 183};
constexpr int64_t kSquareLimit = 0x3FFFFFFF;

constexpr int kMapSide = kMaxElements;

uint8_t* map() { return arena().collision_map; }
uint8_t& cell(int r, int c) { return map()[static_cast<size_t>(r) * kMapSide + c]; }

}  // namespace

CollisionPairList& collision_pairs() { return g_pairs; }

int32_t collision_code_result(uint8_t code) { return kCodeResults[code <= 11 ? code : 0]; }

int collision_pairs_build(int last) {
  CollisionPairList& list = g_pairs;
  list.count = 0;
  list.truncated = false;
  last = std::min(last, kMaxElements - 1);
  const uint8_t* map = arena().collision_map;
  for (int r = 0; r < last; ++r) {
    for (int c = r + 1; c <= last; ++c) {
      uint8_t code = map[r * 256 + c];
      if (code == 0) continue;
      if (list.count == kMaxCollisionPairs) {
        list.truncated = true;
        continue;
      }
      list.entries[list.count++] = {element_ref(c), element_ref(r), collision_code_result(code), 0};
    }
  }
  list.entries[list.count] = {kPairListEnd, 0, 0, 0};
  return list.count;
}

void collision_map_insert(int k) {
  if (k < 0 || k >= kMapSide) return;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  for (int r = kMapSide - 1; r > k; --r) std::memcpy(&cell(r, 0), &cell(r - 1, 0), kMapSide);
  std::memset(&cell(k, 0), 0, kMapSide);
  for (int r = 0; r < kMapSide; ++r) {
    std::memmove(&cell(r, k + 1), &cell(r, k), static_cast<size_t>(kMapSide - 1 - k));
    cell(r, k) = 0;
  }
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
}

void collision_map_delete(int k) {
  if (k < 0 || k >= kMapSide) return;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  for (int r = k; r < kMapSide - 1; ++r) std::memcpy(&cell(r, 0), &cell(r + 1, 0), kMapSide);
  std::memset(&cell(kMapSide - 1, 0), 0, kMapSide);
  for (int r = 0; r < kMapSide; ++r) {
    std::memmove(&cell(r, k), &cell(r, k + 1), static_cast<size_t>(kMapSide - 1 - k));
    cell(r, kMapSide - 1) = 0;
  }
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
}

void element_radii(ElementRecord& e) {
  const int32_t* a = e.area;
  if (e.radius <= 0) {
    int64_t sum = int64_t{a[0]} + a[1] + a[2] - a[3] - a[4] - a[5];
    e.radius = static_cast<int32_t>(std::min<int64_t>(std::llabs(sum / 6), INT32_MAX));
  }
  const int64_t xs[2] = {a[0], a[3]};
  const int64_t zs[2] = {a[2], a[5]};
  bool too_far = false;
  int32_t widest = 0;
  for (int64_t x : xs) {
    for (int64_t z : zs) {
      if (x * x > kSquareLimit || z * z > kSquareLimit) {
        too_far = true;
        continue;
      }
      widest = std::max(widest, isqrt(static_cast<uint32_t>(x * x + z * z)));
    }
  }
  e.radius_max = too_far ? e.radius : widest;
  e.collision_bits = 0;
}

// --- channel map upkeep ------------------------------------------------------

namespace {

constexpr uint8_t kMaxCode = 11;

int pair_count_with(int last, int r, int c, uint8_t code) {
  int count = collision_map_pair_count(last);
  bool was = cell(r, c) != 0;
  bool will = code != 0;
  return count - (was ? 1 : 0) + (will ? 1 : 0);
}

}  // namespace

int collision_map_pair_count(int last) {
  last = std::min(last, kMapSide - 1);
  int count = 0;
  for (int r = 0; r < last; ++r)
    for (int c = r + 1; c <= last; ++c) count += cell(r, c) != 0;
  return count;
}

bool collision_map_write(int a, int b, uint8_t code, int last) {
  last = std::min(last, kMapSide - 1);
  if (code > kMaxCode || a == b || a < 0 || b < 0 || a > last || b > last) return false;
  const int r = std::min(a, b), c = std::max(a, b);
  if (code != 0 && cell(r, c) == 0 && pair_count_with(last, r, c, code) > kMaxCollisionPairs) return false;
  cell(r, c) = code;
  collision_pairs_build(last);
  return true;
}

CollisionMapRow collision_map_row(int r) {
  CollisionMapRow row{};
  if (r >= 0 && r < kMapSide) std::memcpy(row.data(), &cell(r, 0), kMapSide);
  return row;
}

bool collision_map_row_restore(int r, const CollisionMapRow& row, int last) {
  if (r < 0 || r >= kMapSide) return false;
  last = std::min(last, kMapSide - 1);
  int count = collision_map_pair_count(last);
  for (int c = r + 1; c <= last; ++c) count += (row[c] != 0) - (cell(r, c) != 0);
  if (count > kMaxCollisionPairs && count > collision_map_pair_count(last)) return false;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  std::memcpy(&cell(r, 0), row.data(), kMapSide);
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
  return true;
}

}  // namespace vexor
