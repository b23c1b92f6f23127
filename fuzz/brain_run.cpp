// A compiled brain run against a small project: the input is the brain of
// the first element of the project with every element type, built with the
// engine's built-in table and run for a fixed number of logic steps as the
// run driver runs them, so that every built-in meets hostile arguments.
#include <algorithm>
#include <cstring>
#include <vector>

#include "brain/brain_build.h"
#include "builtins/engine_table.h"
#include "builtins/handle_table.h"
#include "builtins/ports.h"
#include "builtins/pose_stack.h"
#include "builtins/race_builtins.h"
#include "builtins/builtin_run_state.h"
#include "builtins/screen_texts.h"
#include "fixed/random.h"
#include "fuzz_support.h"
#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "sim/collision_pass.h"
#include "sim/element_update.h"
#include "core/run_state.h"
#include "world/asset_heap.h"
#include "world/globals_file.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/project_loader.h"

using namespace vexor;

namespace {

constexpr int kRunSteps = 30;  // one second of the run, warm-up steps included

// Built-ins that start or stop other programs or open files the brain names
// do nothing here: the fuzzer must not reach the rest of the machine. The
// file readers behind them have their own targets.
constexpr std::string_view kOutsideWorld[] = {"run",          "run_task",     "stop_task",  "a_load", "a_save",
                                              "globals_load", "globals_save", "file_exists"};

std::vector<BuiltinRow> g_table;
std::string g_folder;  // the project root as brains see it, `\` separated

// The project as its load pass leaves it. Every input starts from this copy
// and runs the initialisation pass, as a run of the project would, without
// reading and decoding the same aspect files again.
struct LoadedProject {
  std::vector<uint8_t> collision_map;
  std::vector<ElementRecord> elements;
  std::vector<ObjectRecord> objects;
  std::vector<uint8_t> aspect_heap;
  LoaderState loader;
};
LoadedProject g_loaded;

void keep_loaded_project() {
  Arena& a = arena();
  g_loaded.collision_map.assign(a.collision_map, a.collision_map + kCollisionMapBytes);
  g_loaded.elements.assign(a.elements, a.elements + kMaxElements);
  g_loaded.objects.assign(a.objects, a.objects + kMaxObjects);
  g_loaded.aspect_heap.assign(a.aspect_heap, a.aspect_heap + aspect_heap_used());
  g_loaded.loader = loader_state();
}

void restore_loaded_project() {
  Arena& a = arena();
  std::copy(g_loaded.collision_map.begin(), g_loaded.collision_map.end(), a.collision_map);
  std::copy(g_loaded.elements.begin(), g_loaded.elements.end(), a.elements);
  std::copy(g_loaded.objects.begin(), g_loaded.objects.end(), a.objects);
  std::copy(g_loaded.aspect_heap.begin(), g_loaded.aspect_heap.end(), a.aspect_heap);
  loader_state() = g_loaded.loader;
}

bool outside_world(std::string_view name) {
  for (std::string_view n : kOutsideWorld)
    if (n == name) return true;
  return false;
}

// Everything a run starts from, as a fresh process has it.
void reset_run_state() {
  EngineState& s = engine();
  s.exit_code = -1;
  s.message_boxes.clear();
  s.debug_shown = false;
  std::memset(arena().globals, 0, sizeof arena().globals);
  globals_range() = GlobalsRange{};
  random_state_reset();
  pose_stack() = PoseStack{};
  ports_clear();
  handle_table_clear();
  screen_texts_reset();
  builtin_run_state() = BuiltinRunState{};
  run_state() = RunState{};
  run_state().running = true;
  arena().string_pool_used = 0;
  arena().brain_errors = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  g_folder = fuzz::work_folder();
  for (char& c : g_folder)
    if (c == '/') c = '\\';
  for (const BuiltinRow& row : engine_builtin_table()) {
    g_table.push_back(row);
    if (outside_world(row.name)) g_table.back().handler = builtin_unbuilt;
  }
  auto project_text = fs::read_bytes(VEXOR_SOURCE_DIR "/examples/every_type/every_type.prj");
  fuzz::check(project_text.has_value(), "the example project is readable");
  std::string path = fuzz::write_input("every_type.prj", project_text->data(), project_text->size());
  project_load(path);
  project_load_pass();
  keep_loaded_project();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  reset_run_state();
  restore_loaded_project();
  project_init_pass();

  const ProjectTable& p = project();
  std::vector<BrainBuildElement> elements;
  for (int i = 0; i <= p.last; ++i) elements.push_back({line_field(p.lines[i], 1), line_field(p.lines[i], 4)});
  BrainBuildOptions options;
  options.folder_path = g_folder;
  options.table = g_table;
  // The first element runs the input; the others keep still.
  options.read = [&](const std::string& path, std::string* out) {
    out->assign(path == elements[0].brain_path ? text : std::string_view());
    return true;
  };
  BrainBuildResult built = build_all_brains(elements, options);
  fuzz::check(built.ready, "code memory and stubs are set up");
  if (arena().brain_errors) return 0;

  EngineState& s = engine();
  for (int step = 0; step < kRunSteps && s.exit_code == -1; ++step) {
    race_update();
    collision_pass();
    element_update();
  }
  return 0;
}
