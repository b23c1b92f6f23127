// Printed text over a frame: twenty lines of 32 characters in a 28-pixel
// face, the load a busy project's print list puts on one render step,
// drawn onto a 640 x 480 x 16 and a 1024 x 768 x 32 display surface.
// Glyphs are rasterised once per font, so this measures the blending.
#include <benchmark/benchmark.h>

#include "platform/display/surface.h"
#include "platform/fonts/fonts.h"

namespace {

using namespace vexor;

void BM_TwentyPrintedLines(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  display::Surface surface(wide ? 1024 : 640, wide ? 768 : 480,
                           wide ? display::PixelFormat::kXrgb8888 : display::PixelFormat::kRgb565);
  fonts::FontLibrary library;
  const fonts::Font* font = library.open({"Arial", 28, 0});
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    for (int line = 0; line < 20; ++line)
      fonts::draw_text(surface, *font, "Score 001250  Lap 2/3  Time 1:02", 8, 8 + line * 23, 0xFFE040);
    benchmark::DoNotOptimize(surface.row(0));
  }
  // Seconds per frame times 3000: the percentage of a 1/30 s frame.
  state.counters["frame_share_30hz_percent"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwentyPrintedLines)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
