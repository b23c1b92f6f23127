/*
 * Implements the UiRig test fixture around file-static capture state. SetUp loads the kit's font
 * and panel sheet, clears the canvas and buttons, and installs a present observer. That observer
 * counts each presentation and copies the canvas when the count reaches the number given to
 * capture_at. drive_with swaps in a null window fed by a parsed input script and marks the harness
 * headless; TearDown undoes this and removes the observer. picture and captured turn
 * palette-indexed canvas bytes into XRGB surfaces.
 */
#include "ui/ui_rig.h"

#include "core/engine_state.h"
#include "platform/formats/palette.h"
#include "platform/window/null_window.h"
#include "support/golden.h"
#include "ui/bitmap_font.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/panel_sheet.h"
#include "ui/present.h"

namespace vexor::test {

namespace {

// A wanted value of -1 never matches, because count is at least 1 after any presentation.
struct Capture {
  int wanted = -1;
  int count = 0;
  std::vector<uint8_t> pixels;
};
Capture g_capture;

void observe() {
  // The pre-increment numbers presentations from 1, as capture_at expects. Only the matching one
  // copies, so later presentations keep the capture.
  if (++g_capture.count == g_capture.wanted)
    g_capture.pixels.assign(ui::canvas().pixels.begin(), ui::canvas().pixels.end());
}

display::Surface to_picture(const uint8_t* pixels) {
  display::Surface s(ui::kCanvasWidth, ui::kCanvasHeight, display::PixelFormat::kXrgb8888);
  for (int y = 0; y < ui::kCanvasHeight; ++y)
    for (int x = 0; x < ui::kCanvasWidth; ++x) {
      const Rgb c = ui_palette()[pixels[y * ui::kCanvasWidth + x]];
      // Packs each channel as 0x00RRGGBB; for example r=255, g=0, b=16 gives 0xFF0010.
      s.write(x, y, uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
    }
  return s;
}

}  // namespace

void UiRig::SetUp() {
  EngineState& s = engine();
  s.data_folder = std::string(VEXOR_KIT_DIR) + "/data/";
  std::string error;
  ASSERT_TRUE(ui::font_load(false, &error)) << error;
  ASSERT_TRUE(ui::panels_load(&error)) << error;
  ui::clear();
  ui::reset_buttons();
  ui::canvas().pointer_hidden = false;
  ui::set_colour(ui::kInitialColour);
  // Reset before the observer is installed so that counts from an earlier test never carry over.
  g_capture = Capture{};
  ui::set_present_observer(observe);
}

void UiRig::TearDown() {
  ui::set_present_observer(nullptr);
  EngineState& s = engine();
  s.window.reset();
  s.harness.input_file.clear();
  s.harness.headless = false;
  s.input = InputState{};
  ui::font_load(false);
}

void UiRig::drive_with(const std::string& script) {
  platform::InputScript parsed;
  std::string error;
  ASSERT_TRUE(platform::parse_input_script(script, &parsed, &error)) << error;
  EngineState& s = engine();
  s.window = platform::create_null_window(std::move(parsed));
  s.window->set_step(0);
  s.harness.headless = true;
  s.harness.input_file = "script";
  s.input = InputState{};
}

display::Surface UiRig::picture() { return to_picture(ui::canvas().pixels.data()); }

void UiRig::capture_at(int n) { g_capture.wanted = n; }

display::Surface UiRig::captured() {
  // When the wanted presentation never happened, this returns a blank canvas-sized surface.
  if (g_capture.pixels.empty()) return display::Surface(ui::kCanvasWidth, ui::kCanvasHeight, display::PixelFormat::kXrgb8888);
  return to_picture(g_capture.pixels.data());
}

int UiRig::presentations() { return g_capture.count; }

void UiRig::expect_golden(const std::string& name) const { expect_golden_in(picture(), "tests/ui/golden", name); }

}  // namespace vexor::test
