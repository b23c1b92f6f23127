/*
 * Keeps a pair list in step with the square collision channel map held in the arena. Cells above
 * the diagonal hold a code for each pair of element indices, and the list holds one entry per
 * non-zero cell, up to its room, ordered by row then column. A rebuild scans the map. A
 * single-cell write edits the list in place when g_built_last matches the caller's `last` and no
 * pair was dropped, and rebuilds otherwise. Insert, delete and row restore shift or overwrite map
 * cells, save and put back the settings bytes, and mark the list stale.
 */
#include "world/collision_pairs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fixed/isqrt.h"
#include "core/arena.h"
#include "world/references.h"

namespace vexor {
namespace {

// The one list collision_pairs() hands out. The end entry sits at index `count`, written by a
// rebuild and carried along by the in-place moves below.
CollisionPairList g_pairs;

// The last element the list was built for; -2 when the list no longer
// follows the map (a row moved or was put back), so the next single-cell
// change rebuilds it whole.
constexpr int kListStale = -2;
// Starts stale, so the first collision_map_write always rebuilds.
int g_built_last = kListStale;

// Indexed by collision code 0..11.
constexpr int32_t kCodeResults[12] = {218, 188, 128, 62, 32, 27, 17, 12, 7, 42, 112, 183};
// Squares above this are skipped, so x*x + z*z is at most 0x7FFFFFFE and fits the uint32_t that
// isqrt takes.
constexpr int64_t kSquareLimit = 0x3FFFFFFF;

constexpr int kMapSide = kMaxElements;

uint8_t* map() { return arena().collision_map; }
// Row-major: cell (r, c) is byte r * kMapSide + c.
uint8_t& cell(int r, int c) { return map()[static_cast<size_t>(r) * kMapSide + c]; }

}  // namespace

CollisionPairList& collision_pairs() { return g_pairs; }

// Codes above 11 read entry 0 instead of reading past the table.
int32_t collision_code_result(uint8_t code) { return kCodeResults[code <= 11 ? code : 0]; }

// Example: with last = 2 and cells (0,1) = 3, (0,2) = 5 and (1,2) = 0, the scan visits (0,1),
// (0,2), (1,2) and yields two entries. Each entry stores the column reference first, then the row
// reference.
int collision_pairs_build(int last) {
  CollisionPairList& list = g_pairs;
  list.count = 0;
  list.truncated = false;
  // Keeps c inside the map's columns.
  last = std::min(last, kMaxElements - 1);
  const uint8_t* map = arena().collision_map;
  for (int r = 0; r < last; ++r) {
    for (int c = r + 1; c <= last; ++c) {
      uint8_t code = map[r * 256 + c];
      if (code == 0) continue;
      // Scanning goes on after the list is full, so `truncated` is set, but every later pair is
      // dropped.
      if (list.count == kMaxCollisionPairs) {
        list.truncated = true;
        continue;
      }
      list.entries[list.count++] = {element_ref(c), element_ref(r), collision_code_result(code), 0};
    }
  }
  // There are kMaxCollisionPairs + 1 slots, so the end entry fits even when the list is full.
  list.entries[list.count] = {kPairListEnd, 0, 0, 0};
  // Lets collision_map_write edit the list in place on later calls with the same `last`.
  g_built_last = last;
  return list.count;
}

void collision_map_insert(int k) {
  if (k < 0 || k >= kMapSide) return;
  g_built_last = kListStale;
  // The shifts below would move the settings bytes, so they are saved here and written back at the
  // end.
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  // Rows are copied from the bottom up, so each source row is read before it is overwritten. For k
  // = 3, old row 3 becomes row 4, and the contents of the last row are lost.
  for (int r = kMapSide - 1; r > k; --r) std::memcpy(&cell(r, 0), &cell(r - 1, 0), kMapSide);
  std::memset(&cell(k, 0), 0, kMapSide);
  for (int r = 0; r < kMapSide; ++r) {
    // Source and destination overlap within the row, hence memmove. The byte in the last column
    // falls off.
    std::memmove(&cell(r, k + 1), &cell(r, k), static_cast<size_t>(kMapSide - 1 - k));
    cell(r, k) = 0;
  }
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
}

void collision_map_delete(int k) {
  if (k < 0 || k >= kMapSide) return;
  g_built_last = kListStale;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  // Rows are copied top down, so row k is overwritten by row k + 1 before that row moves in turn.
  for (int r = k; r < kMapSide - 1; ++r) std::memcpy(&cell(r, 0), &cell(r + 1, 0), kMapSide);
  std::memset(&cell(kMapSide - 1, 0), 0, kMapSide);
  for (int r = 0; r < kMapSide; ++r) {
    std::memmove(&cell(r, k), &cell(r, k + 1), static_cast<size_t>(kMapSide - 1 - k));
    cell(r, kMapSide - 1) = 0;
  }
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
}

// Example: with max x, y, z of 100, 50, 80 and min x, y, z of -100, -50, -80, the sum is 460 and
// the radius becomes 76. The box radius is isqrt(100*100 + 80*80), the isqrt of 16400, because
// every corner is the same distance away.
void element_radii(ElementRecord& e) {
  const int32_t* a = e.area;
  if (e.radius <= 0) {
    int64_t sum = int64_t{a[0]} + a[1] + a[2] - a[3] - a[4] - a[5];
    // Six 32-bit values divided by 6 can reach 2^31, one past INT32_MAX, hence the clamp.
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
  // One corner out of range is enough to fall back to the radius, even when the other corners were
  // measured.
  e.radius_max = too_far ? e.radius : widest;
  e.collision_bits = 0;
}

// --- channel map upkeep ------------------------------------------------------

namespace {

constexpr uint8_t kMaxCode = 11;

// The list follows the map for 0..last and holds every enabled pair, so a
// single cell's change can be made to the list in place.
bool list_follows_map(int last) { return g_built_last == last && !g_pairs.truncated; }

// Where the pair (r, c) sits or would sit: the list is ordered by row, then
// column, and element references grow with the index.
int pair_position(int r, int c) {
  const CollisionPair* first = g_pairs.entries.data();
  const CollisionPair* end = first + g_pairs.count;
  const int32_t row = element_ref(r), column = element_ref(c);
  const CollisionPair* at = std::lower_bound(first, end, 0, [&](const CollisionPair& p, int) {
    return p.row_element != row ? p.row_element < row : p.column_element < column;
  });
  // Equals `count` when the pair sorts after every entry, so an insertion lands just before the
  // end entry.
  return static_cast<int>(at - first);
}

// The change of cell (r, c) to `code` made to the list, with every frame
// result cleared as a whole rebuild clears them.
void pair_list_update(int r, int c, uint8_t code, bool was_enabled) {
  CollisionPairList& list = g_pairs;
  const int at = pair_position(r, c);
  CollisionPair* entries = list.entries.data();
  if (code == 0 && !was_enabled) {
    // nothing to move
  } else if (code == 0) {
    // This moves the entries after `at`, including the end entry, down by one.
    std::memmove(entries + at, entries + at + 1, sizeof(CollisionPair) * static_cast<size_t>(list.count - at));
    --list.count;
  } else if (was_enabled) {
    entries[at].result = collision_code_result(code);
  } else {
    // This moves count + 1 - at entries, so the end entry also moves up. The caller has refused
    // the write when the list is full, so there is room.
    std::memmove(entries + at + 1, entries + at, sizeof(CollisionPair) * static_cast<size_t>(list.count + 1 - at));
    entries[at] = {element_ref(c), element_ref(r), collision_code_result(code), 0};
    ++list.count;
  }
  // A rebuild zeroes every frame result, so the in-place path does the same.
  for (int i = 0; i < list.count; ++i) entries[i].frame_result = 0;
}

}  // namespace

// Counts from the map, not the list, so the count stays right when the list is stale or truncated.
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
  const bool was_enabled = cell(r, c) != 0;
  if (list_follows_map(last)) {
    // Room is checked only when a new pair is enabled. Changing an existing code or clearing a
    // cell always fits.
    if (code != 0 && !was_enabled && g_pairs.count == kMaxCollisionPairs) return false;
    cell(r, c) = code;
    pair_list_update(r, c, code, was_enabled);
    return true;
  }
  // Example: on a stale list with last = 5, write(4, 2, 3) becomes cell (2, 4). If that cell was
  // 0, the map must hold fewer than kMaxCollisionPairs pairs among 0..5.
  if (code != 0 && !was_enabled && collision_map_pair_count(last) + 1 > kMaxCollisionPairs) return false;
  cell(r, c) = code;
  // The rebuild also records `last`, so later writes with the same `last` go in place.
  collision_pairs_build(last);
  return true;
}

CollisionMapRow collision_map_row(int r) {
  CollisionMapRow row{};
  // An out-of-range row gives an all-zero row.
  if (r >= 0 && r < kMapSide) std::memcpy(row.data(), &cell(r, 0), kMapSide);
  return row;
}

bool collision_map_row_restore(int r, const CollisionMapRow& row, int last) {
  if (r < 0 || r >= kMapSide) return false;
  last = std::min(last, kMapSide - 1);
  int count = collision_map_pair_count(last);
  // Only columns above the diagonal count. The row's own cells replace the current ones in the
  // count.
  for (int c = r + 1; c <= last; ++c) count += (row[c] != 0) - (cell(r, c) != 0);
  // A restore that adds no pairs is accepted even when the map already holds more pairs than the
  // list has room for.
  if (count > kMaxCollisionPairs && count > collision_map_pair_count(last)) return false;
  uint8_t settings[kMapSettingsBytes];
  std::memcpy(settings, map() + kMapSettingsFirstByte, kMapSettingsBytes);
  std::memcpy(&cell(r, 0), row.data(), kMapSide);
  // Restoring row 254 would overwrite the settings, so they are written back after the copy.
  std::memcpy(map() + kMapSettingsFirstByte, settings, kMapSettingsBytes);
  // The list was not touched, so the next write rebuilds it.
  g_built_last = kListStale;
  return true;
}

}  // namespace vexor
