// The bundled racing example: a car that lays out three checkpoints, drives
// itself round them on rolling ground and keeps its wheels on that ground,
// on a circuit drawn over the same ground, watched by a chase camera with
// lap and time counters, its engine heard where it is. Run through the
// engine for a minute of game time (1800 steps), steered from the keyboard
// and a game pad by input scripts, and photographed at a few steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/formats/wav_reader.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "support/golden.h"

namespace vexor {
namespace {

constexpr int kCamera = 0, kCar = 2, kLapCounter = 9, kTimeCounter = 10;
constexpr int kPositionX = 3, kPositionY = 4, kPositionZ = 5;
constexpr int kRotationY = 7, kVelocityX = 9, kVelocityZ = 11;
constexpr int kCredits = 23;  // the car keeps its lap there, a counter its value
constexpr int kSoundPresent = 28, kSoundRate = 33;
constexpr int kLowest = 253, kHighest = 252;  // its third and fourth variables
constexpr double kUnitsPerWorld = 512000.0;
constexpr double kRideHeight = 0.5;  // world units above the ground
constexpr const char* kGolden = "tests/e2e/golden";

// The ground of examples/racing/make_assets.py, recomputed here: heights at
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

// The road of make_assets.py: 4 units either side of the straights between
// these corners, the car's own line.
constexpr double kCorners[3][2] = {{24.0, 0.0}, {-12.5, 20.0}, {-12.5, -20.0}};
constexpr double kRoadHalfWidth = 4.0;

double distance_from_line(double x, double z) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    const double ax = kCorners[k][0], az = kCorners[k][1];
    const double dx = kCorners[(k + 1) % 3][0] - ax, dz = kCorners[(k + 1) % 3][1] - az;
    const double t = std::clamp(((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, z - az - t * dz));
  }
  return best;
}

double world(const std::vector<long long>& record, int n) { return static_cast<double>(record[n]) / kUnitsPerWorld; }

// A working folder holding the whole example, shown in the 32-bit
// 640 x 480 mode so that its pictures do not depend on the default mode,
// with sound at 22050 Hz positioned in 3D among the four nearest sounds.
void lay_out(const test::TempFolder& dir) {
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  const std::filesystem::path from = std::filesystem::path(VEXOR_SOURCE_DIR) / "examples" / "racing";
  const std::filesystem::path to = std::filesystem::path(dir.file("projects/racing"));
  std::filesystem::create_directories(to);
  int copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    ++copied;
  }
  ASSERT_GT(copied, 2);
  profile::ProfileText config;
  config.set_int32(kUserSettingsSection, "DisplayMode", test::kMode640x480x32);
  config.set_int32(kUserSettingsSection, "Sound", 2);
  config.set_int32(kUserSettingsSection, "SoundMixing", 2);
  dir.write("config.ini", config.text());
}

std::vector<std::string> run_args(int steps) {
  return {"run", "projects/racing/racing.prj", "--headless", "--steps", std::to_string(steps), "--dump-state",
          "dump.json"};
}

TEST(RacingExampleTest, TheCarLapsTheCircuitOnTheGround) {
  test::TempFolder dir;
  lay_out(dir);

  std::vector<std::string> args = run_args(1800);
  args.insert(args.end(), {"--screenshot", "shot.png"});
  ASSERT_EQ(test::run_vexor(dir.path(), args), 0);
  const std::string dump = dir.read("dump.json");
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 1800);
  const auto records = test::dump_records(dump);
  ASSERT_GT(records.size(), static_cast<size_t>(kTimeCounter));
  const auto& car = records[kCar];
  // About 16 seconds a lap after a short run to the start line.
  EXPECT_GE(car[kCredits], 3);
  // The counters show the lap the car is on and the seconds run, in tenths:
  // a minute of steps reads 60.0, the warm-up before the first picture not
  // counted.
  EXPECT_EQ(records[kLapCounter][kCredits], car[kCredits] + 1);
  EXPECT_EQ(records[kTimeCounter][kCredits], 1800 / 3);

  // The car rode over hills and hollows, and ends on the road at its ride
  // height above the ground under it.
  EXPECT_GT(car[kHighest] - car[kLowest], static_cast<long long>(1.0 * kUnitsPerWorld));
  const double x = world(car, kPositionX), y = world(car, kPositionY), z = world(car, kPositionZ);
  EXPECT_NEAR(y, ground_height(x, z) + kRideHeight, 0.01) << "at x " << x << ", z " << z;
  EXPECT_LT(distance_from_line(x, z), kRoadHalfWidth - 1) << "at x " << x << ", z " << z;
  test::expect_screenshot_golden(dir.file("shot.png"), kGolden, "racing_step_1800");
}

// The chase camera keeps a few units behind the car and above it, and the
// picture shows the circuit, the car, the gantries and both counters.
TEST(RacingExampleTest, TheChaseCameraWatchesTheCarFromBehind) {
  test::TempFolder dir;
  lay_out(dir);
  for (int step : {30, 300}) {
    std::vector<std::string> args = run_args(step);
    args.insert(args.end(), {"--screenshot", "shot.png"});
    ASSERT_EQ(test::run_vexor(dir.path(), args), 0);
    const auto records = test::dump_records(dir.read("dump.json"));
    ASSERT_GT(records.size(), static_cast<size_t>(kCar));
    const auto &camera = records[kCamera], &car = records[kCar];
    const double dx = world(car, kPositionX) - world(camera, kPositionX);
    const double dz = world(car, kPositionZ) - world(camera, kPositionZ);
    const double ahead = dx * car[kVelocityX] + dz * car[kVelocityZ];
    EXPECT_GT(ahead, 0) << "step " << step << ": the car drives away from the camera";
    EXPECT_GT(std::hypot(dx, dz), 3.0) << "step " << step;
    EXPECT_LT(std::hypot(dx, dz), 8.0) << "step " << step;
    EXPECT_GT(world(camera, kPositionY), world(car, kPositionY)) << "step " << step;
    test::expect_screenshot_golden(dir.file("shot.png"), kGolden, "racing_step_" + std::to_string(step));
  }
}

// The car's record after `steps` steps with this input script.
std::vector<long long> car_after(const test::TempFolder& dir, const std::string& script, int steps) {
  dir.write("input.txt", script);
  std::vector<std::string> args = run_args(steps);
  args.insert(args.end(), {"--input", "input.txt", "--audio-out", "heard.wav"});
  EXPECT_EQ(test::run_vexor(dir.path(), args), 0);
  std::vector<std::vector<long long>> records = test::dump_records(dir.read("dump.json"));
  return records.size() > kCar ? records[kCar] : std::vector<long long>{};
}

double horizontal_speed(const std::vector<long long>& car) {
  return std::hypot(static_cast<double>(car[kVelocityX]), static_cast<double>(car[kVelocityZ]));
}

// Root mean square of the last second the listener heard.
double last_second_rms(const test::TempFolder& dir) {
  const auto bytes = fs::read_bytes(dir.file("heard.wav"));
  if (!bytes) return 0;
  const WavSound heard = read_wav(*bytes);
  if (heard.status != WavStatus::kOk || heard.samples.empty()) return 0;
  const size_t count = std::min(heard.samples.size(), static_cast<size_t>(heard.rate) * heard.channels);
  double sum = 0;
  for (size_t i = heard.samples.size() - count; i < heard.samples.size(); ++i)
    sum += static_cast<double>(heard.samples[i]) * heard.samples[i];
  return std::sqrt(sum / static_cast<double>(count));
}

TEST(RacingExampleTest, ThePlayerSteersWithTheArrowKeysOrTheGamePad) {
  test::TempFolder dir;
  lay_out(dir);
  constexpr int kSteps = 200;
  constexpr long long kQuarterTurn = 46080;  // 30 steps at 90 degrees a second
  constexpr double kMetrePerSecond = 17067;

  const auto self = car_after(dir, "", kSteps);
  const double self_loudness = last_second_rms(dir);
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

  // The engine is heard from the chase camera, and its note rises with the
  // pace: half its recorded rate at a standstill, half as fast again at 16 m/s.
  EXPECT_EQ(self[kSoundPresent], 0);
  EXPECT_GT(self_loudness, 300.0);
  EXPECT_EQ(stopped[kSoundRate], 2048);
  EXPECT_NEAR(static_cast<double>(faster[kSoundRate]), 2048 + 16 * kMetrePerSecond / 64, 2);
  EXPECT_NEAR(static_cast<double>(self[kSoundRate]), 2048 + 8 * kMetrePerSecond / 64, 2);
}

}  // namespace
}  // namespace vexor
