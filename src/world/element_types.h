// Element types (field 36 of an element line), their names as the tools show
// them, the aspect kind each creates and the kind tags of object records.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexor {

enum class ElementType : int32_t {
  kCamera = 0,
  kShape3D = 1,
  kFlatShape = 2,
  kShadow = 3,
  kUnnamed4 = 4,
  kSprite = 5,
  kFrame = 6,
  kBackground = 7,
  kCounter = 8,
  kTrack = 9,
  kLight = 10,
  kVisual = 11,
  kBoundary = 12,
  kModel = 13,  // loaded from an X file
};
inline constexpr int kElementTypeCount = 14;

// The `|`-separated list the tools show; the name of type t is its field t + 1.
inline constexpr std::string_view kElementTypeNames =
    "CAMERA-type element|3D-SHAPE-type element|FLAT-SHAPE-type element|"
    "SHADOW-type element||SPRITE-type element|FRAME-type element|"
    "BACKGROUND-type element|COUNTER-type element|TRACK-type element|"
    "LIGHT-type element|VISUAL-type element|BOUNDARY-type element";

// Name of a type code; empty for codes without a name (4, 13, unknown).
std::string_view element_type_name(int32_t type_code);

// A file extension such as ".03d" packed with the dot in the top byte.
constexpr int32_t pack_kind_tag(const char (&ext)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(ext[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(ext[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(ext[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(ext[3])));
}

namespace kind {
inline constexpr int32_t kCamera = pack_kind_tag(".03d");
inline constexpr int32_t kShape3D = pack_kind_tag(".a3d");
inline constexpr int32_t kFlatShape = pack_kind_tag(".b3d");
inline constexpr int32_t kSprite = pack_kind_tag(".e3d");
inline constexpr int32_t kFrame = pack_kind_tag(".f3d");
inline constexpr int32_t kBackground = pack_kind_tag(".g3d");
inline constexpr int32_t kCounter = pack_kind_tag(".h3d");
inline constexpr int32_t kTrack = pack_kind_tag(".i3d");
inline constexpr int32_t kLight = pack_kind_tag(".l3d");
inline constexpr int32_t kVisual = pack_kind_tag(".v3d");
inline constexpr int32_t kBoundary = pack_kind_tag(".m3d");
inline constexpr int32_t kModel = pack_kind_tag(".x3d");
}  // namespace kind
static_assert(kind::kCamera == 0x2E303364);

// Kind tag of the objects an element type creates; 0 for types without objects.
int32_t element_type_kind_tag(int32_t type_code);

// The number the built-in `type` reports for a kind tag; -1 for unknown kinds.
int32_t kind_type_number(int32_t kind_tag);

}  // namespace vexor
