// Process-wide state of the shell: what start-up establishes and every job
// reads. One instance for the whole process, as the engine does one job per
// start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/window/window.h"
#include "core/clock.h"
#include "core/command_line.h"
#include "core/input_state.h"

namespace vexor {

// Options of the harness, valid for every job.
struct HarnessOptions {
  bool headless = false;
  bool windowed = false;
  int64_t steps = -1;  // end a run after this many logic steps (as if Esc were read)
  std::string input_file;
  std::string dump_state_file;
  std::string screenshot_file;   // PNG of the picture shown after the last step ...
  int64_t screenshot_step = -1;  // ... or after this logic step
  std::string audio_out_file;    // WAV of what a listener heard (headless jobs)
  bool realtime = false;         // a headless run paced by the real clock
};

struct EngineState {
  CommandLineNumbers numbers;
  HarnessOptions harness;
  std::unique_ptr<Clock> clock;

  std::string working_folder;  // with `/` separators and a trailing `/`
  std::string data_folder;
  std::string temp_file;
  std::string engine_file_name;

  bool no_scramble = false;
  bool stand_alone = false;
  bool randomise = false;
  bool netmode_present = false;

  int current_element = -1;
  int32_t exit_code = -1;
  // A packaged game asked to be started afresh: the shell starts a new
  // instance once this one has shut down (headless jobs only record it).
  bool restart_requested = false;
  int64_t logic_steps = 0;  // steps run by the last project run

  InputState input;
  std::unique_ptr<platform::Window> window;
  // Front and back buffer at the display mode's size and depth; every picture
  // of the job is drawn into back() and shown by display_flip().
  std::unique_ptr<display::FlipChain> display;
  // Nothing is rendered while this is false: the window lost the focus.
  // Headless runs are always active.
  bool render_enabled = true;

  int32_t debug_value = 0;
  bool debug_shown = false;

  // Texts of the message boxes shown during the job, in order.
  std::vector<std::string> message_boxes;
  // The button each of them was answered with, from 1 (0: none shown).
  std::vector<int> box_answers;
};

EngineState& engine();

// Pumps window messages into the input state and reads the mouse.
void pump_messages();

}  // namespace vexor
