// The brain compiler: front end, expression rewriting and code generation
// of one brain against the engine's whole built-in table, in the run's
// compile mode and, for texts with editor lines, the virtual editor's.
#include "brain/brain_build.h"
#include "builtins/engine_table.h"
#include "fuzz_support.h"
#include "core/arena.h"

using namespace vexor;

namespace {
std::string g_folder;  // the project root as brains see it, `\` separated
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  g_folder = fuzz::work_folder();
  for (char& c : g_folder)
    if (c == '/') c = '\\';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const BrainBuildElement element{"Fuzz", "brains\\fuzz.brn"};
  BrainBuildOptions options;
  options.folder_path = g_folder;
  options.table = engine_builtin_table();
  options.read = [text](const std::string&, std::string* out) {
    out->assign(text);
    return true;
  };
  for (bool editor : {false, true}) {
    if (editor && text.find("editor") == std::string_view::npos) break;
    options.editor_mode = editor;
    // Each build starts, as a fresh process does, with an empty literal pool.
    arena().string_pool_used = 0;
    BrainBuildResult r = build_all_brains({&element, 1}, options);
    fuzz::check(r.ready, "code memory and stubs are set up");
    fuzz::check(r.code_bytes <= kCodeBufferBytes, "code stays inside the code buffer");
    fuzz::check(r.message_boxes.size() == (arena().brain_errors ? 1u : 0u), "a failed brain is reported once");
    arena().brain_errors = 0;
  }
  return 0;
}
