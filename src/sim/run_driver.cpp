/*
 * Drives one run of a loaded project. start_run saves the fog, one display preference and the
 * collision map, loads objects, compiles brains, runs warm-up steps and one render. run_project
 * then loops logic steps at the fixed period until something ends the run, and end_run puts the
 * saved state back. Each step pumps input, then updates races, collisions, joysticks and elements
 * in that order. A step renders only when it finished before its deadline.
 */
#include "sim/run_driver.h"

#include <cstring>
#include <vector>

#include "brain/brain_build.h"
#include "builtins/engine_table.h"
#include "builtins/handle_table.h"
#include "builtins/race_builtins.h"
#include "builtins/screen_texts.h"
#include "present/display_geometry.h"
#include "present/media_play.h"
#include "present/scene.h"
#include "present/sound.h"
#include "core/arena.h"
#include "core/input_poll.h"
#include "platform/signals/stop_signals.h"
#include "core/input_waits.h"
#include "core/message_box.h"
#include "core/screenshot.h"
#include "core/engine_state.h"
#include "core/net_state.h"
#include "sim/collision_pass.h"
#include "sim/network_sync.h"
#include "sim/element_update.h"
#include "sim/render_step.h"
#include "ui/boxes.h"
#include "core/run_state.h"
#include "world/globals_file.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/preferences.h"
#include "world/project.h"
#include "world/project_loader.h"
#include "world/references.h"
#include "world/track_recording.h"
#include "world/working_brains.h"

namespace vexor {

namespace {

// These element updates run before the first picture and are not counted in outcome.steps, which
// starts at 0 afterwards.
constexpr int kWarmUpSteps = 4;
constexpr int kDisplayOptionLine = 15;  // vexor.ini: forced to 1 while a project runs
// FRAME elements that are on get this many image redraws; draw_2d_under_layers counts them down in
// area[0].
constexpr int kFrameRedrawAtStart = 2;
constexpr const char* kLoadingText = "Loading data, please wait...";
constexpr const char* kInitializingText = "Initializing objects, please wait...";
constexpr const char* kCompilingText = "Compiling brains, please wait...";

// What a run changes and puts back when it ends.
struct SavedAroundRun {
  int32_t fog_start, fog_end;
  uint32_t fog_colour;
  std::string display_option;
  std::vector<uint8_t> collision_map;
};

// Compiles every element's brain and shows a box for each one that failed.
void build_brains() {
  const ProjectTable& t = project();
  std::vector<BrainBuildElement> elements;
  for (int i = 0; i <= t.last; ++i) {
    std::string path = line_field(t.lines[i], 4);
    const std::string* held = held_working_brain(path);
    elements.push_back({line_field(t.lines[i], 1), std::move(path), held});
  }
  BrainBuildOptions options;
  std::string folder = engine().working_folder;
  // build_all_brains receives the working folder with every slash turned into a backslash.
  for (char& c : folder)
    if (c == '/') c = '\\';
  options.folder_path = folder;
  options.table = engine_builtin_table();
  arena().brain_errors = 0;
  BrainBuildResult result = build_all_brains(elements, options);
  for (const std::string& text : result.message_boxes) message_box(text, {" OK "});
}

void start_run(SavedAroundRun* saved) {
  EngineState& s = engine();
  RunState& run = run_state();
  flush_keyboard();
  wait_mouse_release();

  run.running = true;
  SceneSettings& scene = project().scene;
  saved->fog_start = scene.fog_start;
  saved->fog_end = scene.fog_end;
  saved->fog_colour = scene.fog_colour;
  // The display option line number is 1-based, hence the -1 index; its text is saved and restored
  // exactly while the run forces it to 1.
  saved->display_option = preferences().engine[kDisplayOptionLine - 1];
  preferences().set_engine_int(kDisplayOptionLine, 1);

  // Globals are zeroed first, so any global not read from globvars.dat starts the run at 0.
  std::memset(arena().globals, 0, sizeof arena().globals);
  const GlobalsRange& range = globals_range();
  globals_file_read(s.working_folder + "temp/globvars.dat", range.first, range.last);

  // exit_code -1 means no brain has ended the run; the step loop stops as soon as it changes.
  s.exit_code = -1;
  s.randomise = true;

  LoadOptions load;
  // Sprite and background rectangles are given for 640 x 480.
  load.display_scale_percent = display_scale_percent();
  load.build_scene = scene_setup;
  load.before_load = [] { ui::choice_box(kLoadingText, "", ""); };
  load.before_init = [] { ui::choice_box(kInitializingText, "", ""); };
  load.network_active = net_state().connected;
  load_project_objects(load);
  if (load.network_active) network_project_loaded();
  handle_table_clear();
  screen_texts_reset();
  ui::choice_box(kCompilingText, "", "");
  build_brains();
  ui::choice_box("", "", "");
  sound_start_run();
  media_start_run();

  if (s.display) {
    s.display->back().fill(0);
    s.display->front().fill(0);
  }
  // The collision map is saved after loading and compiling, so end_run restores that state and
  // drops every change made during the run.
  saved->collision_map.assign(arena().collision_map, arena().collision_map + kCollisionMapBytes);

  for (int i = 0; i < kWarmUpSteps; ++i) element_update();
  run.first_render = true;
  render_step();

  Arena& a = arena();
  for (int i = 0; i <= project().last; ++i) {
    ElementRecord& e = a.elements[i];
    if ((e.flags & flag::kOn) && current_kind(e) == kind::kFrame) e.area[0] = kFrameRedrawAtStart;
  }
  // The first deadline is one period after the warm-up render.
  run.next_deadline = s.clock->now() + run.frame_period;
}

void end_run(const SavedAroundRun& saved) {
  EngineState& s = engine();
  std::memcpy(arena().collision_map, saved.collision_map.data(), kCollisionMapBytes);
  s.randomise = false;
  SceneSettings& scene = project().scene;
  scene.fog_start = saved.fog_start;
  scene.fog_end = saved.fog_end;
  scene.fog_colour = saved.fog_colour;
  preferences().engine[kDisplayOptionLine - 1] = saved.display_option;
  run_state().running = false;
  scene_teardown();
  handle_table_clear();
  wait_mouse_release();
  flush_keyboard();
  media_end_run();
}

}  // namespace

RunOutcome run_project() {
  EngineState& s = engine();
  RunState& run = run_state();
  RunOutcome outcome;
  s.logic_steps = 0;
  run.step_counter = 0;
  run.waited_steps = 0;
  run.frames_rendered = 0;

  SavedAroundRun saved;
  start_run(&saved);
  screenshot_first_picture();

  for (;;) {
    screenshot_after_step(outcome.steps);
    // The harness's step limit and a stop signal end the run as Esc does.
    if (s.harness.steps >= 0 && outcome.steps >= s.harness.steps) {
      outcome.ended_by = RunEnd::kStepLimit;
      break;
    }
    if (platform::stop_signal() != 0) {
      outcome.ended_by = RunEnd::kStopSignal;
      break;
    }
    if (s.window) s.window->set_step(outcome.steps);
    pump_messages();
    int scan = s.input.read_key();
    race_update();
    collision_pass();
    poll_joysticks();
    element_update();
    // Each step counts as one plus run.waited_steps, which is cleared so the extra is counted
    // once; logic_steps mirrors the total for the state dump.
    outcome.steps += 1 + run.waited_steps;
    run.waited_steps = 0;
    s.logic_steps = outcome.steps;
    sound_step_passed(run.frame_period);
    // The exit code is checked before Esc, so when both happen in one step ended_by stays kBrain.
    if (s.exit_code != -1) break;
    if (scan == kEscScanCode) {
      outcome.ended_by = RunEnd::kEscape;
      break;
    }
    // Behind schedule: run the next step at once without rendering. On time:
    // wait for the deadline, then render. No step is skipped or run early.
    if (s.clock->now() > run.next_deadline) {
      run.next_deadline += run.frame_period;
      continue;
    }
    s.clock->wait_until(run.next_deadline + 1);
    run.next_deadline += run.frame_period;
    render_step();
  }

  screenshot_after_run(outcome.steps);
  end_run(saved);
  // The recording size is read after end_run has put the saved state back.
  outcome.recorded_track_bytes = static_cast<int32_t>(track_recording().size());
  return outcome;
}

}  // namespace vexor
