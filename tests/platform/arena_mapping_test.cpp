/*
 * Checks that the arena lies at kArenaAddress, both here and in a forked child that releases and
 * reserves it again, that mapping a page over it fails with an error, and that its identity tables
 * map each index to itself. find_mapping reads /proc/self/maps to find where a mapping starts.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/arena/fixed_mapping.h"
#include "core/arena.h"

namespace vexor {
namespace {

// The start and end of the mapping of this process that holds `address`.
bool find_mapping(uintptr_t address, uintptr_t* start, uintptr_t* end) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    uintptr_t lo, hi;
    char dash;
    in >> std::hex >> lo >> dash >> hi;
    if (address >= lo && address < hi) {
      *start = lo;
      *end = hi;
      return true;
    }
  }
  return false;
}

TEST(ArenaMapping, LiesAtItsFixedAddressInEveryProcess) {
  for (int process = 0; process < 2; ++process) {
    // The second look is from a fresh child process that maps its own arena.
    pid_t pid = process == 0 ? 0 : ::fork();
    if (process == 1 && pid != 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child found the arena elsewhere";
      continue;
    }
    if (process == 1) {
      arena_release();
      std::string error;
      bool ok = arena_reserve(&error);
      uintptr_t lo = 0, hi = 0;
      ok = ok && find_mapping(kArenaAddress, &lo, &hi) && lo == kArenaAddress;
      ::_exit(ok ? 0 : 1);
    }
    uintptr_t lo = 0, hi = 0;
    ASSERT_TRUE(find_mapping(kArenaAddress, &lo, &hi));
    EXPECT_EQ(lo, kArenaAddress);
    ASSERT_TRUE(find_mapping(kArenaAddress + kArenaBytes - 1, &lo, &hi));
    EXPECT_LT(kArenaAddress + kArenaBytes, 0x7fff8000u);
  }
}

TEST(ArenaMapping, RefusesARangeThatIsTaken) {
  std::string error;
  EXPECT_FALSE(platform::map_fixed(kArenaAddress, platform::kPageSize, &error));
  EXPECT_NE(error.find("0x10000000"), std::string::npos) << error;
}

TEST(ArenaMapping, IdentityTablesAreFilled) {
  for (int i : {0, 1, 4095}) EXPECT_EQ(arena().object_identity[i], i);
  for (int i : {0, 255}) EXPECT_EQ(arena().element_identity[i], i);
}

}  // namespace
}  // namespace vexor
