// The engine's line-based settings files: the tool preferences (vexor.ini
// and data/curpaths.ini) and the job file runmode.ini.
#include "fuzz_support.h"
#include "shell/run_mode_file.h"
#include "core/engine_state.h"
#include "world/preferences.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same text serves as each file in turn.
  fuzz::write_input("data/vexor.ini", data, size);
  fuzz::write_input("data/curpaths.ini", data, size);
  preferences_read();
  const Preferences& p = preferences();
  for (int line = 1; line <= kEnginePreferenceLines; ++line) p.engine_int(line);

  RunModeFile job = read_run_mode_file(fuzz::write_input(kRunModeFileName, data, size));
  fuzz::check(job.project_path.find("\r\n") == std::string::npos, "a job's project path is one line");
  return 0;
}
