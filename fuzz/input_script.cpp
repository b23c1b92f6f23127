// Input scripts of headless runs.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/window/input_script.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::InputScript script;
  std::string error;
  bool ok = platform::parse_input_script({reinterpret_cast<const char*>(data), size}, &script, &error);
  // Success must leave error empty, and failure must fill it.
  fuzz::check(ok == error.empty(), "a script parses or gives a reason, never both");
  // The comparison is strict less-than, so events that share a step still pass the check.
  if (ok)
    fuzz::check(std::is_sorted(script.events.begin(), script.events.end(),
                               [](const auto& x, const auto& y) { return x.step < y.step; }),
                "events are in step order");
  return 0;
}
