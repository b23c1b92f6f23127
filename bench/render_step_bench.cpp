// One render step (scene synchronisation, every camera's pass, the 2D layers
// and the flip) of the bundled examples, in the 32-bit 640 x 480 and
// 1024 x 768 modes. The examples are loaded from a copy of the data kit, the
// scene is built as a run builds it, and no brain runs: every step draws
// the elements where the project places them.
//
// Counters: ms_per_frame (wall clock) and share_of_30Hz_frame, the part of
// one logic step at 30 steps a second (33.3 ms) that a render step takes.
//
// With VEXOR_BENCH_RENDER_PNG set to a directory, the last picture of each
// benchmark is saved there as render_<name>.png.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine_state.h"
#include "core/run_state.h"
#include "fixed/lookup_tables.h"
#include "platform/display/display.h"
#include "platform/fs/fs.h"
#include "present/display_geometry.h"
#include "present/scene.h"
#include "sim/render_step.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace {

using namespace vexor;

constexpr double kStepMs = 1000.0 / 30;

struct Example {
  const char* folder;   // below examples/, copied whole
  const char* project;  // file in that folder
};

constexpr Example kRacing{"racing", "racing.prj"};
constexpr Example kEveryType{"every_type", "every_type.prj"};

// A working folder holding the kit and the example under projects/<folder>/.
std::string prepare_folder(const Example& ex) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vexor-render-bench-" + std::string(ex.folder));
  std::filesystem::remove_all(root);
  const std::string dir = root.string() + "/";
  fs::copy_tree(VEXOR_KIT_DIR, dir);
  const std::string from = std::string(VEXOR_SOURCE_DIR) + "/examples/" + ex.folder + "/";
  const std::string to = dir + "projects/" + ex.folder + "/";
  fs::make_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(entry.path(), to + entry.path().filename().string());
  return dir;
}

void save_picture(const std::string& name) {
  const char* folder = std::getenv("VEXOR_BENCH_RENDER_PNG");
  if (!folder) return;
  std::string error;
  display::save_png(engine().display->front(), std::string(folder) + "/render_" + name + ".png", &error);
}

void BM_RenderStep(benchmark::State& state, const Example& ex, int mode_bit) {
  const std::string dir = prepare_folder(ex);
  EngineState& s = engine();
  s.working_folder = dir;
  s.data_folder = dir + "data/";
  s.temp_file = dir + "temp.tmp";
  s.stand_alone = false;
  s.randomise = false;
  s.render_enabled = true;
  s.display = std::make_unique<display::FlipChain>(*display::display_mode_for_bit(mode_bit));
  load_lookup_tables(s.data_folder);
  project_load(dir + "projects/" + ex.folder + "/" + ex.project);
  LoadOptions options;
  options.display_scale_percent = display_scale_percent();
  options.build_scene = scene_setup;  // as a run builds it: visual boxes before the areas are scaled
  load_project_objects(options);
  run_state() = RunState{};

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    render_step();
    benchmark::DoNotOptimize(s.display->front().row(0)[0]);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = ms;
  state.counters["share_of_30Hz_frame"] = ms / kStepMs;
  save_picture(std::string(ex.folder) + "_" + std::to_string(s.display->mode().width));

  scene_teardown();
  s.display.reset();
  std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_RenderStep, racing_640x480x32, kRacing, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderStep, racing_1024x768x32, kRacing, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderStep, every_type_640x480x32, kEveryType, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderStep, every_type_1024x768x32, kEveryType, 32)->Unit(benchmark::kMillisecond);

}  // namespace
