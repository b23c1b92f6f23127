// The collision pass inside the main loop: a small project with a channel
// map file beside it, run through the engine binary and checked by its dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

constexpr int kLocal0 = 255;  // the first declared variable
constexpr int kLocal1 = 254;
constexpr int kCollisionBits = 25;

// Brain of an element at the origin: its id, a radius of 100 thousandths,
// then what the pass left (the first variable) and whether the pair result of
// code 3 was seen (the second).
std::string brain(int id) {
  return "var c\r\nvar d\r\nelement_id_set(element, " + std::to_string(id) +
         ")\r\nregister_set(element, 26, 100)\r\nc=collision(element, -1)\r\nd=collision_color(62)\r\n";
}

void put_le32(std::string& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}

TEST(CollisionRunTest, ThePassRunsBeforeTheBrainsEveryStep) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  // Ids 1 and 2 each meet id 4 (code 3); id 8 sits at the same place with
  // code 0 towards everyone.
  test::write_project(dir, "p", {{"One", brain(1)}, {"Two", brain(2)}, {"Four", brain(4)}, {"Eight", brain(8)}});
  std::string map(65536, '\0');
  map[0 * 256 + 2] = 3;
  map[1 * 256 + 2] = 3;
  put_le32(map, 65036, 30);   // clip distance
  put_le32(map, 65056, 100);  // camera field
  dir.write("p.col", map);
  ASSERT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--dump-state", "dump.json", "--steps", "8"}), 0);
  const std::string dump = dir.read("dump.json");
  struct Case {
    int element;
    long long bits;
  } cases[] = {{0, 4}, {1, 4}, {2, 3}, {3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(test::dump_record(dump, c.element, kLocal0), c.bits) << c.element;
    EXPECT_EQ(test::dump_record(dump, c.element, kCollisionBits), c.bits) << c.element;
    EXPECT_EQ(test::dump_record(dump, c.element, kLocal1), -1) << c.element;
  }
}

}  // namespace
}  // namespace vexor
