// Structure values in initialisation files: hexadecimal digits with a
// checksum byte, and files whose other lines survive a write.
#include <gtest/gtest.h>

#include "platform/profile/profile.h"

namespace vexor::profile {
namespace {

TEST(ProfileTest, IntegersAreLittleEndianDigitsWithTheLowByteOfTheirSumAfter) {
  struct Row {
    int32_t value;
    const char* text;
  } rows[] = {
      {0, "0000000000"},
      {1, "0100000001"},
      {63, "3F0000003F"},
      {256, "0001000001"},
      {-1, "FFFFFFFFFC"},  // 4 x 0xFF = 0x3FC
      {0x12345678, "7856341214"},  // 0x78 + 0x56 + 0x34 + 0x12 = 0x114
      {INT32_MIN, "0000008080"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(encode_int32(r.value), r.text) << r.value;
    EXPECT_EQ(decode_int32(r.text), r.value) << r.text;
  }
  for (int32_t v : {2, 3, 7, 1000, 4500, -2, INT32_MAX, 0x7F80FF01}) EXPECT_EQ(decode_int32(encode_int32(v)), v);
}

TEST(ProfileTest, DamagedValuesAreRefused) {
  struct Row {
    const char* text;
    std::optional<int32_t> value;
  } rows[] = {
      {"fffffffffc", -1},     // lower-case digits are read too
      {"0100000002", std::nullopt},  // checksum off by one
      {"01000000", std::nullopt},    // no checksum
      {"010000000100", std::nullopt},  // one byte too many
      {"0G00000001", std::nullopt},
      {" 0100000001", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(decode_int32(r.text), r.value) << r.text;
  const uint8_t three[] = {1, 2, 0xFF};
  EXPECT_EQ(encode_struct(three), "0102FF02");
  EXPECT_EQ(decode_struct("0102FF02", 3), (std::vector<uint8_t>{1, 2, 0xFF}));
  EXPECT_EQ(decode_struct("0102FF02", 4), std::nullopt);
  EXPECT_EQ(decode_struct("00", 0), std::vector<uint8_t>{});
}

TEST(ProfileTest, LookupIgnoresLetterCaseBlanksCommentsAndLaterDuplicates) {
  ProfileText file(
      "; written by hand\n"
      "[Other]\n"
      "Mode=0200000002\n"
      "[ engine settings ]\r\n"
      ";Mode=0300000003\n"
      "  mode =  0100000001  \n"
      "Mode=0400000004\n"
      "loose line\n"
      "[Engine Settings]\n"
      "Extra=0500000005\n");
  EXPECT_EQ(file.get_int32("Engine Settings", "MODE"), 1);
  EXPECT_EQ(file.get_int32("OTHER", "mode"), 2);
  EXPECT_EQ(file.get("Engine Settings", "Extra"), std::nullopt);  // only the first section counts
  EXPECT_EQ(file.get("Missing", "Mode"), std::nullopt);
  EXPECT_EQ(file.get("Other", "Missing"), std::nullopt);
  EXPECT_EQ(file.get("Engine Settings", "loose line"), std::nullopt);
}

TEST(ProfileTest, SettingKeepsEveryOtherLineAndPlacesNewKeysInTheirSection) {
  ProfileText file(
      "; keep me\n"
      "[A]\n"
      "x=1\n"
      "\n"
      "[B]\n"
      "Y=0100000001\n");
  file.set_int32("b", "y", 5);      // replaced where it is, its spelling kept
  file.set("A", "z", "2");          // added after the section's last line, before the blank one
  file.set_int32("C", "W", -1);     // a new section at the end
  EXPECT_EQ(file.text(),
            "; keep me\r\n"
            "[A]\r\n"
            "x=1\r\n"
            "z=2\r\n"
            "\r\n"
            "[B]\r\n"
            "Y=0500000005\r\n"
            "[C]\r\n"
            "W=FFFFFFFFFC\r\n");
  ProfileText again(file.text());
  EXPECT_EQ(again.text(), file.text());
  EXPECT_EQ(again.get_int32("C", "w"), -1);

  ProfileText empty;
  empty.set_int32("S", "K", 1);
  EXPECT_EQ(empty.text(), "[S]\r\nK=0100000001\r\n");
}

}  // namespace
}  // namespace vexor::profile
