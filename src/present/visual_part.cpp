/*
 * Reads one visual part record into a VisualPart by field number. Numbers come from
 * parse_leading_int, and colour channels are clamped to 0..255. Fields 8, 9 and 28 are not read.
 */
#include "present/visual_part.h"

#include <algorithm>

#include "world/line_fields.h"
#include "world/project.h"

namespace vexor {

float VisualPart::scale_factor() const {
  // The sum is worked in double before it is narrowed to float. The default scale of 25000 gives
  // 25,000,000 / 268,435,456, about 0.0931.
  return static_cast<float>(static_cast<double>(texture_scale) * 1000.0 / 268435456.0);
}

VisualPart parse_visual_part(std::string_view record) {
  const std::string line = line_from_file(record);
  auto text = [&line](int n) { return line_field(line, n); };
  auto number = [&line](int n) { return parse_leading_int(line_field(line, n)); };
  auto channel = [&number](int n) { return static_cast<uint8_t>(std::clamp(number(n), 0, 255)); };
  VisualPart p;
  p.frame = number(1);
  p.texture = text(2);
  p.model = text(3);
  p.mode = static_cast<TextureMode>(number(4));
  p.quality = number(5);
  p.material = number(6);
  p.flip = number(7) == 1;
  p.translucent = number(10) == 1;
  p.transparent = number(11) != 0;
  p.texture_scale = number(12);
  // View v takes fields 11 + 2v and 12 + 2v, so view 1 reads fields 13 and 14 and view 6 reads
  // fields 23 and 24.
  for (int v = 1; v <= kViewCount; ++v) {
    p.offset_u[v] = number(11 + 2 * v);
    p.offset_v[v] = number(12 + 2 * v);
  }
  p.red = channel(25);
  p.green = channel(26);
  p.blue = channel(27);
  p.view = number(29);
  p.morph_target = text(30);
  p.morph_percent = number(31);
  return p;
}

}  // namespace vexor
