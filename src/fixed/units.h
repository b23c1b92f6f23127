// Fixed-point units of the simulation and the conversions from thousandths.
// Every quantity is a signed 32-bit integer; these constants are the only
// place the scales are written down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexor {

inline constexpr int32_t kPositionPerMetre = 512000;
inline constexpr int32_t kAnglePerTurn = 184320;
inline constexpr int32_t kAnglePerDegree = 512;
inline constexpr int32_t kQuarterTurn = 46080;
inline constexpr int32_t kHalfTurn = 92160;
inline constexpr int32_t kEighthTurn = 23040;
inline constexpr int32_t kStepsPerSecond = 30;
inline constexpr int32_t kVelocityPerMetrePerSecond = 17067;  // 512000 / 30, rounded up

// Tables are indexed in steps of 64 angle units (1/8 degree).
inline constexpr int kAngleStepShift = 6;
inline constexpr int32_t kAngleStep = 1 << kAngleStepShift;
inline constexpr int32_t kStepsPerTurn = kAnglePerTurn / kAngleStep;        // 2880
inline constexpr int32_t kStepsPerQuarter = kQuarterTurn / kAngleStep;      // 720

// Reads a decimal number with up to three fractional digits into thousandths:
// "1.5" gives 1500, "2" gives 2000, "-0.25" gives -250; further fractional
// digits are ignored. Leading blanks and one sign are accepted; reading stops
// at the first other character. The value wraps modulo 2^32 as the engine's
// 32-bit arithmetic does. `used`, when given, receives the characters read
// (0 when no digit was found).
int32_t read_thousandths(std::string_view text, size_t* used = nullptr);

// Conversions of thousandths t. Products are 64-bit and divisions truncate
// toward zero; the result keeps the low 32 bits.
int32_t position_from_thousandths(int32_t t);  // metres: t << 9
int32_t angle_from_thousandths(int32_t t);     // degrees: t * 512 / 1000
int32_t velocity_from_thousandths(int32_t t);  // metres per second: t * 17067 / 1000
int32_t spin_from_thousandths(int32_t t);      // revolutions per minute: t * 1024 / 10000

// Unit suffixes of brain literals.
enum class UnitSuffix { kNone, kMetres, kDegrees, kMetresPerSecond, kRevsPerMinute };

// The suffix named by the last two characters ("mt", "dg", "ms", "rm").
UnitSuffix unit_suffix(std::string_view literal);
int32_t convert_thousandths(UnitSuffix unit, int32_t t);

// A literal such as "1.5mt": false when it carries no unit suffix; otherwise
// the number before the suffix is read and converted into `value`.
bool read_unit_literal(std::string_view literal, int32_t* value);

}  // namespace vexor
