// The bundled racing example: a car that lays out three checkpoints, drives
// itself round them on rolling ground and keeps its wheels on that ground.
// Run through the engine for a minute of game time (1800 steps), and steered
// from the keyboard and a game pad by input scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

constexpr int kCar = 2;
constexpr int kPositionX = 3, kPositionY = 4, kPositionZ = 5;
constexpr int kRotationY = 7, kVelocityX = 9, kVelocityZ = 11;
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

// A working folder holding the example.
void lay_out(const test::TempFolder& dir) {
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  const std::string project = source_file("racing.prj");
  const std::string ground = source_file("circuit.3ds");
  ASSERT_FALSE(project.empty());
  ASSERT_FALSE(ground.empty());
  dir.write("projects/racing/racing.prj", project);
  dir.write("projects/racing/circuit.3ds", ground);
}

TEST(RacingExampleTest, TheCarLapsTheCircuitOnTheGround) {
  test::TempFolder dir;
  lay_out(dir);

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

// The car's record after `steps` steps with this input script.
std::vector<long long> car_after(const test::TempFolder& dir, const std::string& script, int steps) {
  dir.write("input.txt", script);
  EXPECT_EQ(test::run_vexor(dir.path(), {"run", "projects/racing/racing.prj", "--headless", "--steps",
                                         std::to_string(steps), "--input", "input.txt", "--dump-state", "dump.json"}),
            0);
  std::vector<std::vector<long long>> records = test::dump_records(dir.read("dump.json"));
  return records.size() > kCar ? records[kCar] : std::vector<long long>{};
}

double horizontal_speed(const std::vector<long long>& car) {
  return std::hypot(static_cast<double>(car[kVelocityX]), static_cast<double>(car[kVelocityZ]));
}

TEST(RacingExampleTest, ThePlayerSteersWithTheArrowKeysOrTheGamePad) {
  test::TempFolder dir;
  lay_out(dir);
  constexpr int kSteps = 200;
  constexpr long long kQuarterTurn = 46080;  // 30 steps at 90 degrees a second
  constexpr double kMetrePerSecond = 17067;

  const auto self = car_after(dir, "", kSteps);
  const auto left = car_after(dir, "60 down 75\n90 up 75\n", kSteps);
  const auto right = car_after(dir, "60 down 77\n90 up 77\n", kSteps);
  const auto stick_left = car_after(dir, "60 joy 1 axis x -1000\n90 joy 1 axis x 0\n", kSteps);
  ASSERT_EQ(left.size(), 256u);
  ASSERT_EQ(right.size(), 256u);

  // The same course up to step 60; then a quarter turn each way.
  EXPECT_EQ(left[kRotationY] - right[kRotationY], 2 * kQuarterTurn);
  EXPECT_NE(left[kPositionX], self[kPositionX]) << "steering takes the car off its own course";
  EXPECT_EQ(stick_left, left) << "the stick at full left turns as the Left key does";
  // Once taken over the car keeps the player's course: no steering of its own.
  const auto half_stick = car_after(dir, "60 joy 1 axis x -500\n90 joy 1 axis x 0\n", kSteps);
  EXPECT_EQ(left[kRotationY] - half_stick[kRotationY], kQuarterTurn / 2);

  // Up (or pad button 0) speeds up to 16 m/s; pad button 1 (or Down) stops the car.
  EXPECT_NEAR(horizontal_speed(self), 8 * kMetrePerSecond, 0.01 * 8 * kMetrePerSecond);
  const auto faster = car_after(dir, "60 down 72\n", kSteps);
  EXPECT_NEAR(horizontal_speed(faster), 16 * kMetrePerSecond, 0.01 * 16 * kMetrePerSecond);
  const auto faster_pad = car_after(dir, "60 joy 1 button 0 1\n", kSteps);
  EXPECT_EQ(faster_pad, faster);
  const auto stopped = car_after(dir, "60 joy 1 button 1 1\n", kSteps);
  EXPECT_EQ(horizontal_speed(stopped), 0.0);
}

}  // namespace
}  // namespace vexor
