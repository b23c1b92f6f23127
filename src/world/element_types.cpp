/*
 * Answers type questions from fixed tables: the kind tag an element type code creates, the number
 * the `type` built-in reports for a kind tag, and a type's name cut from the shared `|`-separated
 * string. Out-of-range codes give 0 or an empty name, and unknown kinds give -1.
 */
#include "world/element_types.h"

namespace vexor {

namespace {

struct TypeRow {
  int32_t kind_tag;  // objects created, 0 for none
};

// Indexed by type code.
constexpr TypeRow kTypeRows[kElementTypeCount] = {
    {kind::kCamera},  {0},           {kind::kFlatShape}, {0},
    {0},              {kind::kSprite}, {kind::kFrame},   {kind::kBackground},
    {kind::kCounter}, {kind::kTrack},  {kind::kLight},   {kind::kVisual},
    {kind::kBoundary}, {kind::kModel},
};

// The numbering of the built-in `type`, in order 0, 1, 2, ...
constexpr int32_t kTypeNumberOrder[] = {
    kind::kCamera,  kind::kShape3D, kind::kFlatShape, kind::kSprite,
    kind::kFrame,   kind::kBackground, kind::kCounter, kind::kTrack,
    kind::kLight,   kind::kVisual,  kind::kBoundary,  kind::kModel,
};

}  // namespace

// Skips type_code separators. Code 4 lands on the empty field after the SHADOW name, and code 13
// runs out of separators at the BOUNDARY name, so both give an empty view.
std::string_view element_type_name(int32_t type_code) {
  if (type_code < 0) return {};
  std::string_view rest = kElementTypeNames;
  for (int32_t i = 0; i < type_code; ++i) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {};
    rest.remove_prefix(bar + 1);
  }
  return rest.substr(0, rest.find('|'));
}

int32_t element_type_kind_tag(int32_t type_code) {
  if (type_code < 0 || type_code >= kElementTypeCount) return 0;
  return kTypeRows[type_code].kind_tag;
}

// A linear search of the table. The first match's index is the reported number.
int32_t kind_type_number(int32_t kind_tag) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kTypeNumberOrder)); ++i)
    if (kTypeNumberOrder[i] == kind_tag) return i;
  return -1;
}

}  // namespace vexor
