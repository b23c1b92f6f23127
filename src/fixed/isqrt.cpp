#include "fixed/isqrt.h"

#include "fixed/lookup_tables.h"

namespace vexor {

int32_t isqrt(uint32_t x) {
  // p = the power of four below x: x lies in [4^p, 4^(p+1)) (x < 4 counts as
  // p = 0). The index x / 2^(2p-6) lands in 64..255 and the root is the table
  // entry times 2^(p-7), since 16·sqrt(x / 4^(p-3)) = sqrt(x) · 2^(7-p).
  int p = 0;
  while (p < 15 && x >= (uint32_t{1} << (2 * (p + 1)))) ++p;
  int index_shift = 2 * p - 6;
  uint32_t index = index_shift >= 0 ? x >> index_shift : x << -index_shift;
  int32_t entry = kSqrtTable[index];
  int result_shift = p - 7;
  return result_shift >= 0 ? entry << result_shift : entry >> -result_shift;
}

}  // namespace vexor
