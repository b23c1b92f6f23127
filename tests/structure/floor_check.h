// The engine's floors and the check that every #include under src/ points to
// the same floor or a lower one. The order, lowest first:
//
//   platform, core, fixed, world, brain, built-ins and presentation
//   (builtins, present, ui), simulation (sim), tools (tools, package, net),
//   shell.
//
// The tools floor is a row of rooms: tools, the package builder and player,
// and the network layer never include one another; only the shell above them
// includes them.
#pragma once

#include <string>
#include <vector>

namespace vexor::test {

struct IncludeViolation {
  std::string file;  // relative to the source root, e.g. "world/project.cpp"
  int line = 0;
  std::string included;
  std::string reason;
};

// Checks every .h, .cpp and .def file below `source_root` (the src/ folder).
// A file in a folder that is not a floor is a violation too, so that a new
// subsystem has to be placed before it can grow.
std::vector<IncludeViolation> check_floors(const std::string& source_root);

std::string describe(const IncludeViolation& v);

}  // namespace vexor::test
