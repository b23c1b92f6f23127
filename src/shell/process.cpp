#include "shell/process.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixed/lookup_tables.h"
#include "platform/fs/fs.h"
#include "platform/signals/stop_signals.h"
#include "platform/window/null_window.h"
#include "core/arena.h"
#include "core/engine_settings.h"
#include "core/net_state.h"
#include "core/screenshot.h"
#include "net/net_start.h"
#include "net/session_link.h"
#include "platform/session/enet_provider.h"
#include "present/sound.h"
#include "shell/dispatcher.h"
#include "shell/frontend.h"
#include "shell/restart.h"
#include "core/message_box.h"
#include "shell/run_mode_file.h"
#include "core/engine_state.h"
#include "shell/state_dump.h"
#include "ui/toolkit.h"
#include "world/preferences.h"

namespace vexor {

namespace {

// The data kit: beside the executable's folder (build tree and install
// alike), unless VEXOR_KIT names another.
std::string kit_folder() {
  if (const char* env = std::getenv("VEXOR_KIT")) return env;
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "kit";
  std::string path(exe, static_cast<size_t>(n));
  std::string folder = path.substr(0, path.rfind('/'));
  for (const char* candidate : {"/../kit", "/kit", "/../share/vexor/kit"})
    if (fs::is_directory(folder + candidate)) return folder + candidate;
  return folder + "/../kit";
}

// Files every run reads from the kit: a folder without them was never laid
// out by `vexor init` and would draw a black picture with no boxes.
constexpr const char* kWorkingFolderFiles[] = {"data/font.fnt", "data/sinus.bin"};

bool is_working_folder(const std::string& folder) {
  for (const char* file : kWorkingFolderFiles)
    if (!fs::is_regular_file(folder + file)) return false;
  return true;
}

int init_working_folder(const std::string& folder) {
  std::string kit = kit_folder();
  if (!fs::is_directory(kit)) {
    std::fprintf(stderr, "vexor: the data kit is missing (looked in %s)\n", kit.c_str());
    return 1;
  }
  std::string why;
  if (fs::copy_tree(kit, folder, &why)) {
    // The folders the editing tools' browsers open on, and the engine's own.
    std::vector<std::string> subs = default_path_folders();
    subs.push_back("temp");
    for (const std::string& sub : subs)
      if (!fs::make_directories(folder + "/" + sub)) why = "cannot make " + folder + "/" + sub;
  }
  if (why.empty()) return 0;
  std::fprintf(stderr, "vexor: cannot lay out %s as a working folder: %s\n", folder.c_str(), why.c_str());
  return 1;
}

// `vexor run` checks what it was given before it writes runmode.ini: a
// mistyped project would otherwise run one default camera, and a folder
// never laid out a black picture.
bool check_run_job(const RunModeFile& job) {
  if (!fs::is_regular_file(job.project_path)) {
    std::fprintf(stderr, "vexor: %s: %s\n", job.project_path.c_str(),
                 fs::exists(job.project_path) ? "not a project file" : "no such project file");
    return false;
  }
  const std::string here = fs::current_folder();
  if (!is_working_folder(here)) {
    std::fprintf(stderr, "vexor: %s is not a working folder (it has no %s); run `vexor init %s` first\n",
                 here.c_str(), kWorkingFolderFiles[0], here.substr(0, here.size() - 1).c_str());
    return false;
  }
  return true;
}

std::unique_ptr<platform::Window> create_window(const HarnessOptions& harness, std::string* error) {
  if (harness.headless) {
    platform::InputScript script;
    if (!harness.input_file.empty()) {
      auto text = fs::read_text(harness.input_file);
      if (!text) {
        *error = "cannot read the input script " + harness.input_file;
        return nullptr;
      }
      std::string why;
      if (!platform::parse_input_script(*text, &script, &why)) {
        *error = harness.input_file + ": " + why;
        return nullptr;
      }
    }
    return platform::create_null_window(std::move(script));
  }
  auto window = platform::create_sdl_window(harness.windowed, error);
  if (!window) *error = "no display to show the game on (" + *error + "); add --headless to run without one";
  return window;
}

// Device start-up: the rendering device (the software rasterizer is the one
// there is), the display mode among those the window offers, the window
// opened for pictures of that size and the display's buffers at exactly the
// mode's size and depth. The settings are written after each choice.
void start_display() {
  EngineState& s = engine();
  EngineSettings& config = settings();
  settings_adopt_devices(&config, kRenderingDeviceCount);
  settings_write(config, settings_path());
  std::vector<platform::ScreenMode> modes = s.window->screen_modes();
  display::DisplayMode mode = choose_display_mode(&config, offered_display_modes(modes, s.window->window_area()));
  s.window->open_picture(mode.width, mode.height);
  s.display = std::make_unique<display::FlipChain>(mode);
  s.render_enabled = true;
  settings_write(config, settings_path());
}

// A job that cannot go on still leaves the dump and the picture the harness
// asked for, so the test that drove it can see how far it came.
void write_harness_outputs_and_leave(std::string_view why) {
  const HarnessOptions& h = engine().harness;
  std::fprintf(stderr, "vexor: %.*s\n", static_cast<int>(why.size()), why.data());
  if (!h.dump_state_file.empty()) write_state_dump(h.dump_state_file);
  std::string error;
  screenshot_at_job_end(&error);
  std::fflush(nullptr);
  std::_Exit(1);
}

// Start-up in order, the job, and shutdown in reverse order.
int run_engine(const Invocation& inv) {
  EngineState& s = engine();
  s.numbers = parse_command_line(inv.numbers_text);
  s.harness = inv.harness;
  // A headless run keeps virtual time unless it is asked to follow the
  // real clock as a window does.
  s.clock = std::make_unique<Clock>(inv.harness.headless && !inv.harness.realtime);
  s.input.text.clear();

  std::string error;
  if (!arena_reserve(&error)) {
    std::fprintf(stderr, "vexor: %s\n", error.c_str());
    return 1;
  }

  // A file refused by a reader (not a regular file, or too large for its
  // kind) is named in a box; the reader then goes on as for a missing file.
  fs::set_refusal_handler([](std::string_view text) { message_box(text, {" OK "}); });
  s.working_folder = fs::current_folder();
  s.temp_file = s.working_folder + "temp.tmp";
  if (fs::exists(s.working_folder + kRunModeFileName)) {
    s.data_folder = s.working_folder + "data/";
    s.engine_file_name = "engine.dll";
  } else {
    s.data_folder = s.working_folder;
  }
  load_lookup_tables(s.data_folder);

  s.netmode_present = fs::exists(s.working_folder + net::kNetmodeIniName);

  settings() = settings_read(settings_path());

  int status = 0;
  s.window = create_window(inv.harness, &error);
  if (s.window) {
    start_display();
    std::string why;
    if (!ui::toolkit_start(&why)) std::fprintf(stderr, "vexor: %s; boxes are not drawn\n", why.c_str());
    set_abandon_handler(write_harness_outputs_and_leave);
    // The connection dialog is drawn in the engine's own window, so the
    // network starts once the window is there; declining ends the process.
    if (s.netmode_present) net::set_provider(session::make_enet_provider());
    const bool go_on = !s.netmode_present || net::network_start(s.working_folder);
    // Other machines play in real time: a headless run in a session keeps
    // pace with them.
    if (net_state().connected && s.clock->is_virtual()) s.clock = std::make_unique<Clock>(false);
    if (go_on) run_dispatcher();
    net::network_stop();
    ui::toolkit_stop();
    if (!inv.harness.dump_state_file.empty() && !write_state_dump(inv.harness.dump_state_file)) {
      std::fprintf(stderr, "vexor: cannot write %s\n", inv.harness.dump_state_file.c_str());
      status = 1;
    }
    if (!screenshot_at_job_end(&error)) {
      std::fprintf(stderr, "vexor: --screenshot: %s\n", error.c_str());
      status = 1;
    }
    if (!sound_write_recording(&error)) {
      std::fprintf(stderr, "vexor: --audio-out: %s\n", error.c_str());
      status = 1;
    }
  } else {
    std::fprintf(stderr, "vexor: %s\n", error.c_str());
    status = 1;
  }

  s.display.reset();
  s.window.reset();
  arena_release();
  return status;
}

}  // namespace

int process_main(int argc, char** argv) {
  platform::install_stop_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto inv = parse_invocation(args, &error);
  if (!inv) {
    std::fprintf(stderr, "vexor: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  using Command = Invocation::Command;
  switch (inv->command) {
    case Command::kHelp: std::fputs(kUsage, stdout); return 0;
    case Command::kVersion: std::printf("%s\n", platform::kEngineTitle); return 0;
    case Command::kInit: return init_working_folder(inv->init_folder);
    case Command::kRun:
      if (!check_run_job(*inv->job)) return 1;
      break;
    default: break;
  }
  if (inv->job && !write_run_mode_file(fs::current_folder() + kRunModeFileName, *inv->job)) {
    std::fprintf(stderr, "vexor: cannot write %s\n", kRunModeFileName);
    return 1;
  }
  const HarnessOptions& h = inv->harness;
  if (h.headless && h.steps < 0 && h.input_file.empty())
    std::fprintf(stderr, "vexor: headless with neither --steps nor --input: running until the game ends itself "
                         "(Ctrl-C stops it)\n");
  const int status = run_engine(*inv);
  // Stopped by a signal: the status says so, as for any Linux program, and
  // no new instance starts.
  if (const int signal_number = platform::stop_signal()) return platform::stop_signal_exit_status(signal_number);
  // A headless job never starts another engine; its state dump says that
  // the game asked for one.
  if (engine().restart_requested && !inv->harness.headless) {
    std::vector<std::string> words = {own_executable()};
    words.insert(words.end(), args.begin(), args.end());
    if (start_instance(words) == 0) std::fprintf(stderr, "vexor: cannot start a new instance\n");
  }
  return status;
}

}  // namespace vexor
