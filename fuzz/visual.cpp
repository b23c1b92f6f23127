// Visual files: the part records of every animation frame.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/formats/visual_file.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = visual_lines(text);
  int frames = visual_frame_count(text);
  fuzz::check(frames >= 0 && static_cast<size_t>(frames) <= lines.size(), "no more frames than record lines");
  size_t parts = 0;
  // Each frame rescans the file; the first frames show every path.
  for (int frame = 0; frame <= std::min(frames, 64) + 1; ++frame) parts += visual_frame_parts(text, frame).size();
  for (std::string_view line : lines) visual_frame_number(line);
  fuzz::check(parts <= lines.size(), "each record belongs to one frame number");
  return 0;
}
