// The engine's command line: front-end subcommands that write `runmode.ini`
// and run the job, and the harness options valid for every job.
//
//   vexor [OPTIONS] [/n ...]              the job in ./runmode.ini (or the package player)
//   vexor run PROJECT.prj [OPTIONS]       run a project (run mode 1)
//   vexor job --mode N [--project P] [--element E] [OPTIONS]
//   vexor init DIR                        lay out a working folder with the data kit
//   vexor help | -h | --help, vexor --version
//
// OPTIONS: --headless, --window, --steps N, --input FILE, --dump-state FILE,
//          --screenshot FILE.png, --screenshot-step K,
//          --args "/n /m ..." (numbers brains read with par_get)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/run_mode_file.h"
#include "core/engine_state.h"

namespace vexor {

struct Invocation {
  // kRun is a job whose project and working folder are checked first; kJob
  // writes what it is given, as the editing front-end does.
  enum class Command { kEngine, kRun, kJob, kInit, kHelp, kVersion } command = Command::kEngine;
  std::optional<RunModeFile> job;  // written to runmode.ini before the engine starts
  std::string init_folder;
  std::string numbers_text;  // the `/n` list
  HarnessOptions harness;
};

// Parses argv; nullopt with a message in `error` on a bad command line.
std::optional<Invocation> parse_invocation(const std::vector<std::string>& args, std::string* error);

extern const char* const kUsage;

}  // namespace vexor
