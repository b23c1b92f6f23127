// Test entry: the arena is mapped once for the whole test process, as the
// engine maps it once at start.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/arena.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string error;
  if (!vexor::arena_reserve(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
