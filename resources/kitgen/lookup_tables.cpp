// The four lookup tables of the numeric foundation. Floating point is used
// only here, at generation time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kitgen.h"

namespace kitgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sine of eighth-degree step i. The angle is reduced to a quarter turn in
// integers first, so the quadrant points are exact (step 720 gives 1.0, step
// 1440 gives 0) and every quadrant mirrors the first bit for bit.
double step_sine(int i) {
  int quadrant = (i / 720) % 4;
  double r = (i % 720) * kPi / 1440.0;
  switch (quadrant) {
    case 0: return std::sin(r);
    case 1: return std::cos(r);
    case 2: return -std::sin(r);
    default: return -std::cos(r);
  }
}

// Small xorshift with a fixed seed: the random table must not depend on the
// machine or the standard library.
uint32_t xorshift32(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

}  // namespace

void put_u32(Bytes& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void put_f32(Bytes& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put_u32(out, bits);
}

// sinus.bin: 450 rows (whole degrees 0..449) of 256 signed bytes. Column c
// holds (c - 128) · sin(d), a multiplication table whose columns 1 and 255 are
// the ±127 sines the engine reads.
Bytes make_sine_table8() {
  Bytes out;
  out.reserve(450 * 256);
  for (int d = 0; d < 450; ++d) {
    double s = step_sine(d * 8);
    for (int c = 0; c < 256; ++c) {
      long v = std::lround((c - 128) * s);
      out.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
    }
  }
  return out;
}

// sinusbig.bin: 3600 int32, sine of step i times 32768.
Bytes make_sine_table32() {
  Bytes out;
  out.reserve(3600 * 4);
  for (int i = 0; i < 3600; ++i) put_i32(out, static_cast<int32_t>(std::lround(step_sine(i) * 32768.0)));
  return out;
}

// atan.bin: 720 int32, tangent of step i times 1024, strictly ascending.
Bytes make_atan_table() {
  Bytes out;
  out.reserve(720 * 4);
  long previous = -1;
  for (int i = 0; i < 720; ++i) {
    long v = std::lround(std::tan(i * kPi / 1440.0) * 1024.0);
    // Neighbouring tangents differ by more than 2 at this scale, so rounding
    // cannot tie them; refuse to write a table the search would misread.
    if (v <= previous) {
      std::fprintf(stderr, "kitgen: atan table not ascending at %d\n", i);
      std::exit(1);
    }
    previous = v;
    put_i32(out, static_cast<int32_t>(v));
  }
  return out;
}

// random.bin: 2000 bytes.
Bytes make_random_table() {
  Bytes out;
  out.reserve(2000);
  uint32_t state = 0x2545F491u;
  for (int i = 0; i < 2000; ++i) out.push_back(static_cast<uint8_t>(xorshift32(state) >> 24));
  return out;
}

}  // namespace kitgen
