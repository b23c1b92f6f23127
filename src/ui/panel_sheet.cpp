/*
 * Reads panels.pcx from the data folder into the shared PanelSheet that drawing takes tiles and
 * scheme colours from. parse_panels decodes the image and checks its size; panels_load adds the
 * file read and turns any failure into one message naming the file.
 */
#include "ui/panel_sheet.h"

#include <algorithm>

#include "core/engine_state.h"
#include "platform/formats/pcx.h"
#include "platform/fs/fs.h"

namespace vexor::ui {

namespace {

// The reason text for each decode status, placed after "is refused: ".
const char* pcx_problem(PcxStatus s) {
  switch (s) {
    case PcxStatus::kOk: return "";
    case PcxStatus::kUnreadable: return "it cannot be read";
    case PcxStatus::kNotPcx: return "it is not a PCX image";
    case PcxStatus::kUnsupported: return "it is not an 8-bit one-plane image";
    case PcxStatus::kBadSize: return "its size fields do not hold together";
    case PcxStatus::kTruncated: return "its image data are cut short";
  }
  return "";
}

}  // namespace

PanelSheet& panel_sheet() {
  static PanelSheet sheet;
  return sheet;
}

bool parse_panels(std::span<const uint8_t> file, PanelSheet* out, std::string* error) {
  PcxImage image;
  pcx_decode(file, image, PcxPaletteMode::kRemapToUi);
  if (image.status != PcxStatus::kOk) {
    if (error) *error = pcx_problem(image.status);
    return false;
  }
  if (image.width != kSheetSize || image.height != kSheetSize) {
    if (error)
      *error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", not 128 x 128";
    return false;
  }
  // The size check above guarantees 128 * 128 decoded pixels, which is exactly the sheet's array.
  std::copy_n(image.data.begin(), out->pixels.size(), out->pixels.begin());
  out->loaded = true;
  return true;
}

bool panels_load(std::string* error) {
  const std::string path = engine().data_folder + "panels.pcx";
  auto bytes = fs::read_bytes(path, kPcxMaxFileBytes);
  std::string why = "it is missing or unreadable";
  // Decoding goes into a local sheet, so a refused file leaves the sheet in use untouched.
  PanelSheet sheet;
  if (bytes && parse_panels(*bytes, &sheet, &why)) {
    panel_sheet() = sheet;
    return true;
  }
  if (error) *error = "The panel file " + path + " is refused: " + why;
  return false;
}

}  // namespace vexor::ui
