/*
 * Keeps the process-wide random cursor and draws values by reading a 32-bit word of the arena's
 * random table at the cursor, mixed with the input poll counter.
 */
#include "fixed/random.h"

#include <cstring>

#include "core/arena.h"

namespace vexor {

namespace {

RandomState g_random;

// The cursor runs over 1..1996 so the 32-bit read stays inside the table.
constexpr int32_t kLastCursor = static_cast<int32_t>(kRandomTableBytes) - 4;

}  // namespace

RandomState& random_state() { return g_random; }

void random_state_reset() {
  g_random = RandomState{};
  input_poll_counter() = 0;
}

int32_t random_in_range(int32_t lo, int32_t hi) {
  if (lo >= hi) return lo;
  if (++g_random.cursor > kLastCursor) g_random.cursor = 1;
  uint32_t word;
  std::memcpy(&word, arena().random_table + g_random.cursor, sizeof word);
  uint32_t n = input_poll_counter();
  int64_t r = (n + (n << 16) + word) >> 1;
  // r is never negative, since the mix is unsigned and halved; outside lo..hi it is folded by its
  // offset modulo the span, e.g. lo 1, hi 6, r 20 gives 1 + 19 % 6 = 2.
  if (r >= lo && r <= hi) return static_cast<int32_t>(r);
  int64_t span = int64_t{hi} - lo + 1;
  int64_t offset = (r - lo) % span;
  if (offset < 0) offset += span;
  return static_cast<int32_t>(lo + offset);
}

}  // namespace vexor
