// Spline paths inside a run: the scene is set up before the first brain
// runs, so brains can key and follow a path from their first step.
#include <gtest/gtest.h>

#include <string>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

constexpr int kPositionX = 3;
constexpr int kLocal0 = 255;

TEST(SplineRunTest, ABrainKeysAPathAndFollowsIt) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  // 1000 position units per step along x; the four silent start-up updates
  // run the brain too.
  test::write_project(dir, "p",
                      {{"Rider",
                        "var t\r\nif t=0\r\nspline_key_set(0,0,0,0,0)\r\nspline_key_set(0,30,30000,0,0)\r\nendif\r\n"
                        "t=t+1\r\nspline(0,t,element,1)\r\n"}});
  ASSERT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--dump-state", "dump.json", "--steps", "10"}), 0);
  const std::string dump = dir.read("dump.json");
  const long long steps = test::dump_record(dump, 0, kLocal0);
  EXPECT_EQ(steps, 14);
  EXPECT_EQ(test::dump_record(dump, 0, kPositionX), steps * 1000);
}

}  // namespace
}  // namespace vexor
