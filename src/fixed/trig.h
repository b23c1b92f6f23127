// Integer trigonometry over the lookup tables: angle wrapping, table sine and
// cosine, rotation of pairs and the headings of directions. No floating
// point: the per-frame motion code runs on these alone.
//
// Heading convention: heading 0 faces +z and heading h faces (-sin h, cos h);
// a quarter turn faces -x.
#pragma once

#include <cstdint>

namespace vexor {

// Reduces an angle into 0..184319 (-1 gives 184319, 184320 gives 0).
int32_t wrap_angle(int32_t a);

// Table step of an angle: wrap_angle(a) >> 6, in 0..2879.
int32_t angle_step(int32_t a);

// Sine and cosine of an angle at step resolution, 32768 standing for 1.0.
// The cosine is read 720 steps further on in the same table.
int32_t table_sine(int32_t a);
int32_t table_cosine(int32_t a);

// v times a table entry: the 64-bit product shifted right arithmetically by
// 15, keeping the low 32 bits.
int32_t table_product(int32_t v, int32_t entry);

// Rotates the pair (p, q) by angle a: (c·p − s·q, s·p + c·q), each product
// formed by table_product. A pair is left alone when a's step is 0.
void rotate_pair(int32_t& p, int32_t& q, int32_t a);

// Degree resolution, for horizontal pushes: the negated sine and the cosine of
// the whole degree of a, 128 standing for 1.0, read as signed bytes.
int32_t degree_sine_negated(int32_t a);
int32_t degree_cosine(int32_t a);

// Ratios at or above this are a right angle without searching the table.
inline constexpr int32_t kRightAngleRatio = 512000;

// Index of the tangent table entry for a non-negative ratio r < 512000 (a
// tangent times 1024), by binary search; 0..718.
int32_t atan_steps(int32_t r);

// Heading of the direction (x, z) in angle units, between -46080 and 138240
// (callers wrap it where they need 0..184319). The ratio is (z << k) / x:
// k = 10 matches the table's scale, k = 9 is what the `angle` built-in uses.
int32_t direction_angle(int32_t x, int32_t z, int k);

// Angle of (x, z) from the +x axis toward +z, in 0..184320: 0 for +x, 46080
// for +z, 92160 for -x, 138240 for -z. Rotating (x, z) by its negation turns
// it onto the +x axis.
int32_t axis_angle(int32_t x, int32_t z);

}  // namespace vexor
