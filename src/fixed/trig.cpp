#include "fixed/trig.h"

#include <cstdint>

#include "fixed/lookup_tables.h"
#include "fixed/units.h"
#include "core/arena.h"

namespace vexor {

namespace {

int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Offsets into the byte sine table: row d column 1 (−127·sin d), and
// row d + 90 column 255 (+127·sin(d + 90) = 127·cos d).
constexpr int kNegSineColumn = 1;
constexpr int kCosineOffset = 90 * kSineTable8Columns + 255;  // 23295

// Steps 1 to 3 of the heading: the step angle s measured from +x toward +z,
// in 0..2880.
int32_t quadrant_steps(int32_t x, int32_t z, int k) {
  int32_t s;
  if (x == 0) {
    s = kStepsPerQuarter;
  } else {
    // The shift wraps in 32 bits. The one quotient that does not fit (the
    // most negative value over -1) is far beyond a right angle anyway.
    int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(z) << k);
    if (shifted == INT32_MIN && x == -1) {
      s = kStepsPerQuarter;
    } else {
      int32_t quotient = shifted / x;
      uint32_t ratio = quotient < 0 ? 0u - static_cast<uint32_t>(quotient) : static_cast<uint32_t>(quotient);
      s = ratio >= static_cast<uint32_t>(kRightAngleRatio) ? kStepsPerQuarter : atan_steps(static_cast<int32_t>(ratio));
    }
  }
  if (x < 0 && z < 0) return s + 2 * kStepsPerQuarter;
  if (z < 0) return kStepsPerTurn - s;
  if (x < 0) return 2 * kStepsPerQuarter - s;
  return s;
}

}  // namespace

int32_t wrap_angle(int32_t a) {
  if (a >= 0 && a < kAnglePerTurn) return a;
  int32_t r = a % kAnglePerTurn;
  return r < 0 ? r + kAnglePerTurn : r;
}

int32_t angle_step(int32_t a) { return wrap_angle(a) >> kAngleStepShift; }

int32_t table_sine(int32_t a) { return arena().sine_table32[angle_step(a)]; }

int32_t table_cosine(int32_t a) {
  return arena().sine_table32[angle_step(a) + kStepsPerQuarter];
}

int32_t table_product(int32_t v, int32_t entry) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((int64_t{v} * entry) >> 15)));
}

void rotate_pair(int32_t& p, int32_t& q, int32_t a) {
  int32_t i = angle_step(a);
  if (i == 0) return;
  const int32_t* table = arena().sine_table32;
  int32_t s = table[i];
  int32_t c = table[i + kStepsPerQuarter];
  int32_t np = sub32(table_product(c, p), table_product(s, q));
  int32_t nq = add32(table_product(s, p), table_product(c, q));
  p = np;
  q = nq;
}

int32_t degree_sine_negated(int32_t a) {
  int32_t d = wrap_angle(a) >> 9;
  return arena().sine_table8[d * kSineTable8Columns + kNegSineColumn];
}

int32_t degree_cosine(int32_t a) {
  int32_t d = wrap_angle(a) >> 9;
  return arena().sine_table8[d * kSineTable8Columns + kCosineOffset];
}

int32_t atan_steps(int32_t r) {
  const int32_t* table = arena().atan_table;
  int32_t lo = 0;
  int32_t hi = kAtanTableEntries - 1;
  for (;;) {
    int32_t mid = (lo + hi) / 2;
    if (mid == lo) return mid;
    int32_t entry = table[mid];
    if (r == entry) return mid;
    // Selects rather than branches: random headings would mispredict each
    // halving.
    lo = r > entry ? mid : lo;
    hi = r < entry ? mid : hi;
  }
}

int32_t direction_angle(int32_t x, int32_t z, int k) {
  return (quadrant_steps(x, z, k) - kStepsPerQuarter) * kAngleStep;
}

int32_t axis_angle(int32_t x, int32_t z) { return quadrant_steps(x, z, 10) * kAngleStep; }

}  // namespace vexor
