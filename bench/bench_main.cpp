// Benchmark entry: maps the arena once, then runs every registered benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/arena.h"

int main(int argc, char** argv) {
  std::string error;
  if (!vexor::arena_reserve(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
