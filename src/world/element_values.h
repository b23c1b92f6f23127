// Line fields into element records: the unit conversion of every numeric
// field, the random spread of initial values, and the field-35 parameter
// entries of the element's brain.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/element_record.h"

namespace vexor {

// How the text of a line field becomes a record value. The text is read in
// thousandths (three decimals, further digits ignored) except for kInteger
// and kPlain; products are 64-bit and truncate toward zero.
enum class FieldUnit {
  kPosition,     // world units: thousandths x 512
  kAngle,        // degrees: thousandths x 512 / 1000
  kVelocity,     // world units per second: thousandths x 17067 / 1000
  kSpin,         // revolutions per minute: thousandths x 1024 / 10000
  kInteger,      // the integer part
  kRadius,       // absolute value of the thousandths, never negative
  kThousandths,  // thousandths unchanged (scales)
  kPlain,        // the leading integer (screen elements: pixels, whole degrees)
};

int32_t convert_field(std::string_view text, FieldUnit unit);

// `value`, or while randomising and with `spread` above 0, a draw between
// value - spread and value + spread (bounds held inside 32 bits).
int32_t spread_value(int32_t value, int32_t spread, bool randomise);

// Position, rotation, velocity, spin, credits (fields 5-30, with their
// spreads), element id (31), radius (32) and scale (42-44) of `line` into
// `e`. SPRITE and COUNTER lines hold plain integers for all but the radius.
void element_values_fill(ElementRecord& e, std::string_view line, int32_t type, bool randomise);

// The field-35 entries: count, then kind / value / byte position per entry.
// A byte position up to 255 counts from byte 768 of the record. Entries whose
// four bytes would not lie inside the record are skipped, as are element
// indices outside the table (they store 0).
void element_parameters_fill(ElementRecord& e, std::string_view line);

}  // namespace vexor
