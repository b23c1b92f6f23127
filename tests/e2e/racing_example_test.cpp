// The bundled racing example: a car that lays out three checkpoints, drives
// itself round them on rolling ground and keeps its wheels on that ground.
// Run through the engine for a minute of game time (1800 steps).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

constexpr int kCar = 2;
constexpr int kPositionX = 3, kPositionY = 4, kPositionZ = 5;
constexpr int kCredits = 23;  // the car keeps its lap there
constexpr int kLowest = 253, kHighest = 252;  // its third and fourth variables
constexpr double kUnitsPerWorld = 512000.0;
constexpr double kRideHeight = 0.5;  // world units above the ground

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(VEXOR_SOURCE_DIR) + "/examples/racing/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The ground of examples/racing/make_circuit.py, recomputed here: heights at
// the corners of 2 x 2 quads over -40..40, each quad split from its
// (x, z + 2) corner to its (x + 2, z) corner, planar on each triangle.
double corner_height(double x, double z) { return 1.2 * std::sin(x / 7.0) + 0.8 * std::cos(z / 5.0); }

double ground_height(double x, double z) {
  const double x0 = std::floor(x / 2) * 2, z0 = std::floor(z / 2) * 2;
  const double fx = (x - x0) / 2, fz = (z - z0) / 2;
  const double h00 = corner_height(x0, z0), h10 = corner_height(x0 + 2, z0);
  const double h01 = corner_height(x0, z0 + 2), h11 = corner_height(x0 + 2, z0 + 2);
  if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
}

TEST(RacingExampleTest, TheCarLapsTheCircuitOnTheGround) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  const std::string project = source_file("racing.prj");
  const std::string ground = source_file("circuit.3ds");
  ASSERT_FALSE(project.empty());
  ASSERT_FALSE(ground.empty());
  dir.write("projects/racing/racing.prj", project);
  dir.write("projects/racing/circuit.3ds", ground);

  ASSERT_EQ(test::run_vexor(dir.path(), {"run", "projects/racing/racing.prj", "--headless", "--steps", "1800",
                                         "--dump-state", "dump.json"}),
            0);
  const std::string dump = dir.read("dump.json");
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 1800);
  // About 16 seconds a lap after a short run to the first checkpoint.
  EXPECT_GE(test::dump_record(dump, kCar, kCredits), 3);

  // The car rode over hills and hollows, and ends at its ride height above
  // the ground under it.
  const long long lowest = test::dump_record(dump, kCar, kLowest);
  const long long highest = test::dump_record(dump, kCar, kHighest);
  EXPECT_GT(highest - lowest, static_cast<long long>(1.0 * kUnitsPerWorld));
  const double x = test::dump_record(dump, kCar, kPositionX) / kUnitsPerWorld;
  const double y = test::dump_record(dump, kCar, kPositionY) / kUnitsPerWorld;
  const double z = test::dump_record(dump, kCar, kPositionZ) / kUnitsPerWorld;
  EXPECT_NEAR(y, ground_height(x, z) + kRideHeight, 0.01) << "at x " << x << ", z " << z;
}

}  // namespace
}  // namespace vexor
