#include "shell/dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "platform/fs/fs.h"
#include "platform/signals/stop_signals.h"
#include "core/arena.h"
#include "core/input_waits.h"
#include "shell/job_texts.h"
#include "core/message_box.h"
#include "shell/run_mode_file.h"
#include "core/engine_state.h"
#include "sim/run_driver.h"
#include "world/preferences.h"
#include "world/project.h"
#include "world/track_recording.h"

namespace vexor {

namespace {

// What the dispatcher writes back once a job is done.
enum class WriteBack {
  kNone,
  kPreferencesAndProject,            // preferences, then the project
  kElementPreferencesAndProject,     // the range set to the current element first
};

struct JobContext {
  RunModeFile file;
};

std::string ended_by_text(const RunOutcome& outcome) {
  switch (outcome.ended_by) {
    case RunEnd::kBrain: return "ended by a brain";
    case RunEnd::kEscape: return "ended by Esc";
    case RunEnd::kStepLimit: return "ended by --steps " + std::to_string(engine().harness.steps);
    case RunEnd::kStopSignal: return std::string("ended by ") + platform::stop_signal_name(platform::stop_signal());
  }
  return "ended";
}

void job_run_project(JobContext& job) {
  EngineState& s = engine();
  std::string wasok = s.working_folder + std::string(kWasOkFile);
  fs::remove_file(wasok);
  // A file that is there but yields no element (not a project, or damaged)
  // still runs, as the front-end expects; the person is told why nothing
  // shows. A missing file is the one default camera and needs no word.
  if (project().last < 0)
    std::fprintf(stderr, "vexor: warning: %s holds no element that loads; the run shows nothing\n",
                 job.file.project_path.c_str());
  RunOutcome outcome = run_project();
  if (s.harness.headless)
    std::printf("vexor: ran %lld logic steps of %d elements, %s, exit code %d\n",
                static_cast<long long>(outcome.steps), project().last + 1, ended_by_text(outcome).c_str(),
                s.exit_code);
  if (auto text = end_message_text(s.exit_code)) message_box(*text, {" OK "});
  if (outcome.recorded_track_bytes > 0) {
    message_box(track_message_text(outcome.recorded_track_bytes), {" OK "});
    // The front-end saves it as an element's aspect from here.
    std::span<const uint8_t> track = track_recording();
    fs::make_directories(s.working_folder + "data");
    fs::write_atomic(s.working_folder + std::string(kRecordedTrackFile), track.data(), track.size());
  }
  fs::make_directories(s.working_folder + "temp");
  fs::write_atomic(wasok, "wasok\r\n");
}

// Editing tools clamp the current element to the project's last element.
void clamp_current_element(JobContext&) {
  EngineState& s = engine();
  s.current_element = std::min(s.current_element, project().last);
}

void job_nothing(JobContext&) {}

struct JobRow {
  RunMode mode;
  void (*job)(JobContext&);
  WriteBack write_back;
};

// Tools that are not part of the engine yet do nothing here; their write-back
// still runs, so the project round-trips through each editing run mode.
constexpr JobRow kJobs[] = {
    {RunMode::kRunProject, job_run_project, WriteBack::kNone},
    {RunMode::kCollisionMapEditor, job_nothing, WriteBack::kPreferencesAndProject},
    {RunMode::kVirtualEditor, clamp_current_element, WriteBack::kElementPreferencesAndProject},
    {RunMode::kParameterEditor, clamp_current_element, WriteBack::kElementPreferencesAndProject},
    {RunMode::kPackageEditor, job_nothing, WriteBack::kNone},
    {RunMode::kVisualEditor, job_nothing, WriteBack::kNone},
    {RunMode::kExplosionGenerator, job_nothing, WriteBack::kNone},
    {RunMode::kAnimationRenamer, job_nothing, WriteBack::kNone},
    {RunMode::kBrainEditor, job_nothing, WriteBack::kElementPreferencesAndProject},
    {RunMode::kDisplayAreaTool, clamp_current_element, WriteBack::kElementPreferencesAndProject},
    {RunMode::kBackgroundTool, job_nothing, WriteBack::kPreferencesAndProject},
};

const JobRow* find_job(int mode) {
  for (const JobRow& row : kJobs)
    if (static_cast<int>(row.mode) == mode) return &row;
  return nullptr;
}

bool loads_project(int mode) { return mode < 6 || mode > 10; }

// False when the job's project could not be loaded (a box said why): the
// job is then not done and nothing is written back.
bool prepare_editing_job(const RunModeFile& file) {
  EngineState& s = engine();
  s.data_folder = s.working_folder + "data/";
  s.stand_alone = false;
  std::memset(arena().globals, 0, sizeof arena().globals);
  std::memset(arena().collision_map, 0, kCollisionMapBytes);
  preferences_read();
  wait_mouse_release();
  flush_keyboard();
  if (loads_project(file.run_mode)) {
    ProjectRead read = project_load(file.project_path);
    if (read != ProjectRead::kRead && read != ProjectRead::kMissing) return false;
  }
  s.current_element = file.element;
  project().range_first = project().range_last = file.element;
  return true;
}

}  // namespace

void run_dispatcher() {
  EngineState& s = engine();
  if (s.window) s.window->show_cursor(false);
  JobContext job{read_run_mode_file(s.working_folder + kRunModeFileName)};
  if (s.window) s.window->set_title(platform::window_title(job.file.project_path));
  drain_input();
  s.no_scramble = fs::exists(s.working_folder + "noencrypt.txt");

  bool ready = true;
  if (job.file.run_mode != 0) {
    ready = prepare_editing_job(job.file);
  } else {
    s.data_folder = s.working_folder;
    s.temp_file = s.data_folder + "temp.tmp";
    s.stand_alone = true;
    s.randomise = true;
    // The stand-alone player of packaged games joins the engine later.
  }

  const JobRow* row = ready ? find_job(job.file.run_mode) : nullptr;
  if (row) {
    row->job(job);
    if (row->write_back == WriteBack::kElementPreferencesAndProject)
      project().range_first = project().range_last = s.current_element;
    if (row->write_back != WriteBack::kNone) {
      preferences_write();
      project_save(job.file.project_path);
    }
  }
  if (s.window) s.window->show_cursor(true);
}

}  // namespace vexor
