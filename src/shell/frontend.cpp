/*
 * Turns the command line into an Invocation. A first pass looks for help and version anywhere. A
 * leading init, run or job word then sets the command and may seed a job. A second pass reads
 * harness options and job fields, each option taking its value from the shared index. Checks that
 * span several options run last, and any bare words left over become the `/n` text.
 */
#include "shell/frontend.h"

#include <charconv>

#include "platform/fs/fs.h"

namespace vexor {

// Printed on standard output for help, and after the error message when the command line is bad.
const char* const kUsage =
    "usage: vexor init DIR                 lay out DIR as a working folder\n"
    "       vexor run PROJECT.prj [OPTIONS] play a project in the working folder here\n"
    "       vexor job --mode N [--project P] [--element E] [OPTIONS]\n"
    "                                      write runmode.ini and run that job\n"
    "       vexor [OPTIONS] [/n ...]       the job in ./runmode.ini, or the packaged game\n"
    "       vexor help | --version\n"
    "options: --headless --realtime --window --steps N --input FILE --dump-state FILE\n"
    "         --screenshot FILE.png [--screenshot-step K] --audio-out FILE.wav --args \"/n ...\"\n";

namespace {

// True only when the whole text is a base-10 number that fits int64: "12x", "" and " 12" fail, and
// so does "+12", which std::from_chars does not accept.
bool to_int64(const std::string& text, int64_t* out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && p == text.data() + text.size();
}

// An absolute form of a path given on the command line.
std::string absolute(const std::string& path) {
  // A path starting with '/' is kept as it is; any other is appended to fs::current_folder() with
  // no separator added between them.
  std::string p = fs::slashes_forward(path);
  return !p.empty() && p[0] == '/' ? p : fs::current_folder() + p;
}

}  // namespace

std::optional<Invocation> parse_invocation(const std::vector<std::string>& args, std::string* error) {
  Invocation inv;
  size_t i = 0;
  auto fail = [&](const std::string& why) -> std::optional<Invocation> {
    *error = why;
    return std::nullopt;
  };
  // Moves i onto the next word and returns it. At the end of args it returns null without moving,
  // so a missing value is reported instead of the next option being read as one.
  auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };

  // Help and version win wherever they appear, and help beats version; in that case nothing else
  // on the line is checked.
  for (const std::string& a : args) {
    if (a == "-h" || a == "--help") inv.command = Invocation::Command::kHelp;
    if (a == "--version" && inv.command != Invocation::Command::kHelp) inv.command = Invocation::Command::kVersion;
  }
  if (!args.empty() && args[0] == "help") inv.command = Invocation::Command::kHelp;
  if (inv.command != Invocation::Command::kEngine) return inv;

  if (!args.empty() && args[0] == "init") {
    if (args.size() != 2) return fail("init needs exactly one folder");
    inv.command = Invocation::Command::kInit;
    inv.init_folder = args[1];
    return inv;
  }
  if (!args.empty() && args[0] == "run") {
    if (args.size() < 2) return fail("run needs a project file");
    inv.command = Invocation::Command::kRun;
    inv.job = RunModeFile{absolute(args[1]), 1, 0};
    i = 2;
  } else if (!args.empty() && args[0] == "job") {
    inv.command = Invocation::Command::kJob;
    // Run mode -1 marks --mode as not given, and the check after the loop refuses it.
    inv.job = RunModeFile{"", -1, -1};
    i = 1;
  }

  std::vector<std::string> rest;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    int64_t n = 0;
    const std::string* v = nullptr;
    if (a == "--headless") {
      inv.harness.headless = true;
    } else if (a == "--realtime") {
      inv.harness.realtime = true;
    } else if (a == "--window") {
      inv.harness.windowed = true;
    } else if (a == "--steps") {
      if (!(v = value()) || !to_int64(*v, &n) || n < 0) return fail("--steps needs a number of steps, 0 or more");
      inv.harness.steps = n;
    } else if (a == "--input") {
      if (!(v = value())) return fail("--input needs a file");
      inv.harness.input_file = *v;
    } else if (a == "--dump-state") {
      if (!(v = value())) return fail("--dump-state needs a file");
      inv.harness.dump_state_file = *v;
    } else if (a == "--screenshot") {
      if (!(v = value())) return fail("--screenshot needs a file");
      inv.harness.screenshot_file = *v;
    } else if (a == "--screenshot-step") {
      if (!(v = value()) || !to_int64(*v, &n) || n < 0) return fail("--screenshot-step needs a step number, 0 or more");
      inv.harness.screenshot_step = n;
    } else if (a == "--audio-out") {
      if (!(v = value())) return fail("--audio-out needs a file");
      inv.harness.audio_out_file = *v;
    } else if (a == "--args") {
      if (!(v = value())) return fail("--args needs a text");
      inv.numbers_text = *v;
    } else if (inv.job && (a == "--mode" || a == "--project" || a == "--element") && args[0] == "job") {
      if (!(v = value())) return fail(a + " needs a value");
      if (a == "--project") {
        inv.job->project_path = absolute(*v);
      } else if (!to_int64(*v, &n) || n < INT32_MIN || n > INT32_MAX) {
        return fail(a + " needs a number");
      } else if (a == "--mode") {
        inv.job->run_mode = static_cast<int>(n);
      } else {
        inv.job->element = static_cast<int>(n);
      }
    } else if (inv.command == Invocation::Command::kEngine && a.rfind("--", 0) != 0) {
      rest.push_back(a);  // the engine's own command line, `/n` numbers
    } else {
      return fail("unknown argument '" + a + "'");
    }
  }
  if (inv.job && inv.job->run_mode < 0) return fail("job needs --mode N");
  // Only a headless job mixes in step with its logic steps.
  if (!inv.harness.audio_out_file.empty() && !inv.harness.headless) return fail("--audio-out needs --headless");
  if (inv.harness.screenshot_step >= 0 && inv.harness.screenshot_file.empty())
    return fail("--screenshot-step needs --screenshot FILE.png");
  // The bare words are joined with single spaces and appended to whatever --args gave.
  for (size_t k = 0; k < rest.size(); ++k) inv.numbers_text += (k ? " " : "") + rest[k];
  return inv;
}

}  // namespace vexor
