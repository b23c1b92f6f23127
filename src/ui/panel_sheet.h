// The panel sheet `panels.pcx`: 128 x 128 indices holding the frame tiles,
// the colour scheme at fixed pixels, the title art, the title-bar box pair
// and the mouse pointer with its save-under area.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vexor::ui {

inline constexpr int kSheetSize = 128;

namespace sheet {
inline constexpr int kTileSize = 4;
inline constexpr int kTitleArtTop = 4, kTitleArtRows = 22, kTitleArtWidth = 128;
inline constexpr int kBoxPairTop = 26, kBoxPairRows = 14, kBoxWidth = 34;
inline constexpr int kPointerTop = 40, kPointerSize = 16, kSaveUnderLeft = 16;
}  // namespace sheet

// A colour of the scheme: the sheet pixel it is read from.
struct SheetColour {
  int x, y;
};
namespace scheme {
inline constexpr SheetColour kWindow{0, 0};
inline constexpr SheetColour kButtonFace{0x34, 0};
inline constexpr SheetColour kFieldFace{0x58, 0};
inline constexpr SheetColour kTitleBar{28, 3};
inline constexpr SheetColour kButtonLabel{0x25, 0};  // also the field caret
inline constexpr SheetColour kMessageText{0x31, 0};
inline constexpr SheetColour kInputBackground{0x56, 0};
inline constexpr SheetColour kInputText{0x55, 0};  // also the input caret
inline constexpr SheetColour kBrowserHighlight{0x17, 0};
inline constexpr SheetColour kMenuLabel{0x26, 0};
}  // namespace scheme

struct PanelSheet {
  std::array<uint8_t, kSheetSize * kSheetSize> pixels{};
  bool loaded = false;
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * kSheetSize + x]; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kSheetSize + x]; }
  uint8_t colour(SheetColour c) const { return at(c.x, c.y); }
};

PanelSheet& panel_sheet();

// Decodes a panel sheet file (a 128 x 128 PCX, remapped to the UI palette);
// false with the reason when it is not one.
bool parse_panels(std::span<const uint8_t> file, PanelSheet* out, std::string* error);

// Loads panels.pcx from the data folder into the sheet in use; false with a
// message naming the file when it is missing or damaged.
bool panels_load(std::string* error = nullptr);

}  // namespace vexor::ui
