/*
 * Turns the text of line fields into record values. convert_field reads a field either as an
 * integer or as thousandths scaled by its unit. spread_value randomises a value around its spread.
 * element_values_fill runs both over the numbered fields, and element_parameters_fill writes the
 * field-35 entries as 32-bit words at byte offsets inside the record.
 */
#include "world/element_values.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixed/random.h"
#include "fixed/units.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor {
namespace {

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Field numbers of the four groups: value 5 + 6g + a, spread 8 + 6g + a.
constexpr FieldUnit kGroupUnits[4] = {FieldUnit::kPosition, FieldUnit::kAngle, FieldUnit::kVelocity,
                                      FieldUnit::kSpin};

// Byte position of a field-35 entry: up to 255 counts from byte 768.
constexpr int kParameterLowBase = 768;

}  // namespace

int32_t convert_field(std::string_view text, FieldUnit unit) {
  switch (unit) {
    case FieldUnit::kInteger:
    case FieldUnit::kPlain:
      return parse_leading_int(text);
    default:
      break;
  }
  int64_t t = read_thousandths(text);
  switch (unit) {
    case FieldUnit::kPosition:
      // Example: "1.5" reads as 1500 thousandths and becomes 768000. As an angle, "90" gives 90000
      // * 512 / 1000 = 46080. As a velocity, "1" gives 17067, and as a spin, "60" gives 6144.
      return static_cast<int32_t>(t * 512);
    case FieldUnit::kAngle:
      return static_cast<int32_t>(t * 512 / 1000);
    case FieldUnit::kVelocity:
      return static_cast<int32_t>(t * 17067 / 1000);
    case FieldUnit::kSpin:
      return static_cast<int32_t>(t * 1024 / 10000);
    case FieldUnit::kRadius:
      // Clamped so the absolute value of a very large reading still fits 32 bits.
      return clamp32(t < 0 ? -t : t);
    default:
      return static_cast<int32_t>(t);
  }
}

// Example: value 100 with spread 20 draws from random_in_range(80, 120). A spread of 0 or below
// keeps 100.
int32_t spread_value(int32_t value, int32_t spread, bool randomise) {
  if (!randomise || spread <= 0) return value;
  return random_in_range(clamp32(int64_t{value} - spread), clamp32(int64_t{value} + spread));
}

void element_values_fill(ElementRecord& e, std::string_view line, int32_t type, bool randomise) {
  bool plain = type == static_cast<int32_t>(ElementType::kSprite) ||
               type == static_cast<int32_t>(ElementType::kCounter);
  int32_t* ints = e.ints();
  // Group g fills three consecutive ints from kPositionX + 3g: position, rotation, velocity and
  // spin in turn. For g = 1 and a = 2, value field 13 and spread field 16 go to kPositionX + 5.
  for (int g = 0; g < 4; ++g) {
    FieldUnit unit = plain ? FieldUnit::kPlain : kGroupUnits[g];
    for (int a = 0; a < 3; ++a) {
      int32_t v = convert_field(line_field(line, 5 + 6 * g + a), unit);
      int32_t s = convert_field(line_field(line, 8 + 6 * g + a), unit);
      ints[field::kPositionX + 3 * g + a] = spread_value(v, s, randomise);
    }
  }
  FieldUnit whole = plain ? FieldUnit::kPlain : FieldUnit::kInteger;
  e.credits = spread_value(convert_field(line_field(line, 29), whole),
                           convert_field(line_field(line, 30), whole), randomise);
  e.element_id = convert_field(line_field(line, 31), whole);
  // The radius uses kRadius for SPRITE and COUNTER lines as well.
  e.radius = convert_field(line_field(line, 32), FieldUnit::kRadius);
  FieldUnit scale = plain ? FieldUnit::kPlain : FieldUnit::kThousandths;
  e.scale_x = convert_field(line_field(line, 42), scale);
  e.scale_y = convert_field(line_field(line, 43), scale);
  e.scale_z = convert_field(line_field(line, 44), scale);
}

// Example: "2/3/1.5/10/1/4/300" gives two entries. Kind 3 writes 768000 at byte 778, and kind 1
// writes the reference of element 4 at byte 300 if the record is large enough.
void element_parameters_fill(ElementRecord& e, std::string_view line) {
  std::vector<std::string> parts = split(line_field(line, 35), '/');
  if (parts.empty()) return;
  int count = parse_leading_int(parts[0]);
  int available = static_cast<int>((parts.size() - 1) / 3);
  // The count is cut to the complete kind / value / position triples present, so parts indices
  // stay in range. A negative count writes nothing.
  count = std::clamp(count, 0, available);
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  for (int i = 0; i < count; ++i) {
    int kind = parse_leading_int(parts[1 + 3 * i]);
    const std::string& text = parts[2 + 3 * i];
    int position = parse_leading_int(parts[3 + 3 * i]);
    // Positions from 256 up are used as absolute offsets; only 0..255 are shifted.
    if (position >= 0 && position <= 255) position += kParameterLowBase;
    if (position < 0 || position > kElementRecordBytes - 4) continue;
    int32_t value = 0;
    switch (kind) {
      case 1: {
        int index = parse_leading_int(text);
        // An index outside 0..kMaxElements - 1 stores 0.
        value = index >= 0 && index < kMaxElements ? element_ref(index) : 0;
        break;
      }
      case 3: value = convert_field(text, FieldUnit::kPosition); break;
      case 4: value = convert_field(text, FieldUnit::kAngle); break;
      case 5: value = convert_field(text, FieldUnit::kVelocity); break;
      case 6: value = convert_field(text, FieldUnit::kSpin); break;
      // Kind 7 texts follow the brain compiler's operand rules; until that
      // reader is shared, their leading integer is stored.
      default: value = parse_leading_int(text); break;
    }
    // memcpy writes at any byte offset without alignment or aliasing concerns.
    std::memcpy(bytes + position, &value, sizeof value);
  }
}

}  // namespace vexor
