// Project files and the element lines they hold: the reader, an element
// file inserted into the loaded project (references renumbered), and the
// load and initialisation passes that turn every line into records.
#include <cstring>

#include "fuzz_support.h"
#include "core/arena.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/project_loader.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lines name aspect and brain files the load opens; keep them inside the
  // working folder.
  if (fuzz::names_outside_work({reinterpret_cast<const char*>(data), size})) return -1;
  ProjectTable& table = project();
  table.brain_file_counter = 0;  // working brain files are reused from input to input
  std::memset(arena().collision_map, 0, kCollisionMapBytes);
  std::string path = fuzz::write_input("p.prj", data, size);

  project_load(path);
  fuzz::check(table.last >= -1 && table.last < kMaxProjectLines, "the table holds at most 256 lines");
  // A BOUNDARY element rebuilds the ground map beside its model when the
  // model changed; keep every one on the kit's own map so nothing in the
  // working folder changes from input to input.
  for (int i = 0; i <= table.last; ++i)
    if (parse_leading_int(line_field(table.lines[i], 36)) == static_cast<int32_t>(ElementType::kBoundary))
      set_line_field(&table.lines[i], 2, working_path(kDefaultGroundMap));
  load_project_objects();

  // The same file read as an element file into the middle of the project.
  elements_read(path, (table.last + 1) / 2, false);
  fuzz::check(table.last < kMaxProjectLines, "insertion keeps the table within 256 lines");
  return 0;
}
