#include "shell/process.h"

#include <cstdio>
#include <string>

#include "shell/arena.h"

namespace vexor {

int process_main(int, char**) {
  std::string error;
  if (!arena_reserve(&error)) {
    std::fprintf(stderr, "vexor: %s\n", error.c_str());
    return 1;
  }
  arena_release();
  return 0;
}

}  // namespace vexor
