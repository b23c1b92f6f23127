// The toolkit's per-pass cost: the whole canvas converted through the pixel
// table into a display surface (every polling loop presents once a pass),
// and a box's text drawn glyph by glyph from the kit's font.
#include <benchmark/benchmark.h>

#include <string>

#include "core/engine_state.h"
#include "platform/display/surface.h"
#include "ui/bitmap_font.h"
#include "ui/canvas.h"
#include "ui/pixel_table.h"
#include "ui/text.h"

namespace {

using namespace vexor;

void BM_CanvasPresentation(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  display::Surface surface(wide ? 1024 : 640, wide ? 768 : 480,
                           wide ? display::PixelFormat::kXrgb8888 : display::PixelFormat::kRgb565);
  for (int y = 0; y < ui::kCanvasHeight; ++y)
    for (int x = 0; x < ui::kCanvasWidth; ++x) ui::canvas().rows[y][x] = static_cast<uint8_t>(x ^ y);
  const ui::PixelTable table = ui::build_pixel_table(PixelLayout{});
  for (auto _ : state) {
    ui::convert_canvas(ui::canvas().pixels.data(), table, PixelLayout{}, surface);
    benchmark::DoNotOptimize(surface.row(0));
  }
  state.counters["frame_share_30hz_percent"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasPresentation)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_BoxText(benchmark::State& state) {
  engine().data_folder = std::string(VEXOR_KIT_DIR) + "/data/";
  if (!ui::font_load(false)) {
    state.SkipWithError("no font.fnt in the kit");
    return;
  }
  const std::string line = "Do you really want to PERMANENTLY ERASE this project?";
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) ui::print_centred(line, 320, 20 + i * 22);
    benchmark::DoNotOptimize(ui::canvas().pixels.data());
  }
}
BENCHMARK(BM_BoxText)->Unit(benchmark::kMicrosecond);

}  // namespace
