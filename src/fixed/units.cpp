/*
 * Parses decimal text into thousandths and converts thousandths into the simulation's fixed-point
 * units. read_unit_literal joins the two: it picks the unit from the literal's last two
 * characters, reads the number before them and converts it. Every conversion widens to 64 bits
 * before multiplying, so only the final result is cut to 32 bits.
 */
#include "fixed/units.h"

namespace vexor {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The low 32 bits of a 64-bit value, as a signed integer.
int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

int32_t read_thousandths(std::string_view text, size_t* used) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool any_digit = false;
  uint32_t whole = 0;
  while (i < text.size() && is_digit(text[i])) {
    whole = whole * 10 + static_cast<uint32_t>(text[i] - '0');
    any_digit = true;
    ++i;
  }
  uint32_t fraction = 0;
  int fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      // Digits past the third are consumed but not added: "1.2345" gives 1234.
      if (fraction_digits < 3) {
        fraction = fraction * 10 + static_cast<uint32_t>(text[i] - '0');
        ++fraction_digits;
      }
      any_digit = true;
      ++i;
    }
  }
  // Pads the fraction to three digits: ".5" read as 5 becomes 500.
  for (; fraction_digits < 3; ++fraction_digits) fraction *= 10;
  // Blanks and a sign without digits still report 0 characters used.
  if (used) *used = any_digit ? i : 0;
  if (!any_digit) return 0;
  // Unsigned arithmetic wraps where the 32-bit engine wrapped; the sign
  // applies to the whole value, so "-0.5" is -500 and not 0 - 500 by parts.
  uint32_t t = whole * 1000 + fraction;
  if (negative) t = 0u - t;
  return static_cast<int32_t>(t);
}

int32_t position_from_thousandths(int32_t t) {
  // Shifted as unsigned so large values wrap instead of overflowing a signed shift; 1.5 m is 1500
  // << 9 = 768000.
  return static_cast<int32_t>(static_cast<uint32_t>(t) << 9);
}

// 90 degrees: 90000 * 512 / 1000 = 46080, a quarter turn.
int32_t angle_from_thousandths(int32_t t) { return low32(int64_t{t} * 512 / 1000); }

int32_t velocity_from_thousandths(int32_t t) {
  // 1 m/s: 1000 * 17067 / 1000 = 17067 position units per step.
  return low32(int64_t{t} * kVelocityPerMetrePerSecond / 1000);
}

// 1 rpm: 1000 * 1024 / 10000 = 102, truncated.
int32_t spin_from_thousandths(int32_t t) { return low32(int64_t{t} * 1024 / 10000); }

UnitSuffix unit_suffix(std::string_view literal) {
  if (literal.size() < 2) return UnitSuffix::kNone;
  std::string_view s = literal.substr(literal.size() - 2);
  if (s == "mt") return UnitSuffix::kMetres;
  if (s == "dg") return UnitSuffix::kDegrees;
  if (s == "ms") return UnitSuffix::kMetresPerSecond;
  if (s == "rm") return UnitSuffix::kRevsPerMinute;
  return UnitSuffix::kNone;
}

int32_t convert_thousandths(UnitSuffix unit, int32_t t) {
  switch (unit) {
    case UnitSuffix::kMetres: return position_from_thousandths(t);
    case UnitSuffix::kDegrees: return angle_from_thousandths(t);
    case UnitSuffix::kMetresPerSecond: return velocity_from_thousandths(t);
    case UnitSuffix::kRevsPerMinute: return spin_from_thousandths(t);
    case UnitSuffix::kNone: break;
  }
  return t;
}

bool read_unit_literal(std::string_view literal, int32_t* value) {
  UnitSuffix unit = unit_suffix(literal);
  if (unit == UnitSuffix::kNone) return false;
  *value = convert_thousandths(unit, read_thousandths(literal.substr(0, literal.size() - 2)));
  return true;
}

}  // namespace vexor
