// config.ini: defaults, the legal and offered display modes, the device
// count, and the file written back with its other lines kept.
#include <gtest/gtest.h>

#include "core/engine_settings.h"
#include "platform/profile/profile.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

// The user pairs go under kUserSettingsSection; LegalDisplayModes is written under
// kEngineSettingsSection only when legal is 0 or more, so the default of -1 leaves that key out.
std::string config_text(std::initializer_list<std::pair<const char*, int32_t>> user, int32_t legal = -1) {
  profile::ProfileText file;
  for (auto [key, value] : user) file.set_int32(kUserSettingsSection, key, value);
  if (legal >= 0) file.set_int32(kEngineSettingsSection, "LegalDisplayModes", legal);
  return file.text();
}

// With no file, reading gives the defaults; in every line written, the last two hex digits repeat
// the first two, sections and keys come in a fixed order, and each line ends in CR LF.
TEST(EngineSettingsTest, AMissingFileGivesTheDefaultsAndIsWrittenBackWithAllEightKeys) {
  test::TempFolder dir;
  EngineSettings s = settings_read(dir.file("config.ini"));
  EXPECT_EQ(s.available_rendering_devices, 3);
  EXPECT_EQ(s.rendering_device, 1);
  EXPECT_EQ(s.available_display_modes, 63);
  EXPECT_EQ(s.display_mode, 1);
  EXPECT_EQ(s.filtering, 3);
  EXPECT_EQ(s.sound, 1);
  EXPECT_EQ(s.sound_mixing, 0);
  EXPECT_EQ(s.legal_display_modes, 63);
  ASSERT_TRUE(settings_write(s, dir.file("config.ini")));
  EXPECT_EQ(dir.read("config.ini"),
            "[User-Modifiable Engine Settings]\r\n"
            "AvailableRenderingDevices=0300000003\r\n"
            "RenderingDevice=0100000001\r\n"
            "AvailableDisplayModes=3F0000003F\r\n"
            "DisplayMode=0100000001\r\n"
            "Filtering=0300000003\r\n"
            "Sound=0100000001\r\n"
            "SoundMixing=0000000000\r\n"
            "[Engine Settings]\r\n"
            "LegalDisplayModes=3F0000003F\r\n");
}

// A line whose trailing digits do not match is rejected, so Sound keeps its default of 1, while
// Filtering's well-formed line is taken.
TEST(EngineSettingsTest, ValuesReadBackAndForeignLinesSurvive) {
  test::TempFolder dir;
  dir.write("config.ini",
            "; from the settings dialog\r\n"
            "[User-Modifiable Engine Settings]\r\n"
            "Filtering=0500000005\r\n"
            "Sound=0300000002\r\n"  // bad checksum: the default stays
            "PlayerName=Ann\r\n"
            "[Dialog]\r\n"
            "Left=10\r\n");
  EngineSettings s = settings_read(dir.file("config.ini"));
  EXPECT_EQ(s.filtering, 5);
  EXPECT_EQ(s.sound, 1);
  // One field is changed before writing so that re-reading shows it was written.
  s.sound_mixing = 2;
  ASSERT_TRUE(settings_write(s, dir.file("config.ini")));
  std::string text = dir.read("config.ini");
  // The comment line, the unknown key in the user section and the foreign section with its key all
  // survive the rewrite.
  for (const char* kept : {"; from the settings dialog\r\n", "PlayerName=Ann\r\n", "[Dialog]\r\nLeft=10\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // Sound now reads 1 because its default was written back with matching digits in place of the
  // rejected line.
  EngineSettings again = settings_read(dir.file("config.ini"));
  EXPECT_EQ(again.sound_mixing, 2);
  EXPECT_EQ(again.sound, 1);
  EXPECT_EQ(again.filtering, 5);
}

// Example from the third row: legal 12 and available 5 give available 5 & 12 = 4; mode 2 is not
// among them, so it becomes 0, and 0 then becomes 1.
TEST(EngineSettingsTest, ReadingKeepsTheDisplayModesToTheLegalOnes) {
  struct Row {
    int32_t legal, available, mode;
    int32_t want_legal, want_available, want_mode;
  } rows[] = {
      {0, 63, 32, 1, 1, 1},      // legal 0 counts as 1
      {64 | 8, 63, 8, 8, 8, 8},  // bits above 32 are not modes
      {12, 5, 2, 12, 4, 1},      // an illegal mode becomes 0 and then 1
      {63, 63, 0, 63, 63, 1},
      {63, 20, 48, 63, 20, 48},  // several bits are kept here; choosing narrows them
  };
  for (const Row& r : rows) {
    test::TempFolder dir;
    dir.write("config.ini", config_text({{"AvailableDisplayModes", r.available}, {"DisplayMode", r.mode}}, r.legal));
    EngineSettings s = settings_read(dir.file("config.ini"));
    EXPECT_EQ(s.legal_display_modes, r.want_legal) << r.legal;
    EXPECT_EQ(s.available_display_modes, r.want_available) << r.legal;
    EXPECT_EQ(s.display_mode, r.want_mode) << r.legal;
  }
}

// Bits follow display_mode_for_bit: 1 and 2 are 640 x 480 at 16 and 32 bits, 4 and 8 are 800 x
// 600, 16 and 32 are 1024 x 768; the 24-bit and 720 x 400 rows match no bit.
TEST(EngineSettingsTest, TheScreenOffersTheTableRowsItLists) {
  using platform::ScreenMode;
  const std::vector<ScreenMode> desktop = {{1920, 1080, 32}, {1024, 768, 32}, {800, 600, 32}, {800, 600, 16},
                                           {640, 480, 32}, {720, 400, 32},  {1024, 768, 24}};
  EXPECT_EQ(offered_display_modes(desktop, std::nullopt), 32 | 8 | 4 | 2 | 1);
  EXPECT_EQ(offered_display_modes({}, std::nullopt), 1);  // 640 x 480 x 16 counts as always there
  // A window shows every picture that fits the desktop, at either depth.
  EXPECT_EQ(offered_display_modes({}, ScreenMode{1280, 1024, 32}), 63);
  // In a window, only the desktop size counts: 1000 x 700 fits both 640 x 480 and both 800 x 600
  // modes, giving 1 | 2 | 4 | 8 = 15, whatever the mode list holds.
  EXPECT_EQ(offered_display_modes(desktop, ScreenMode{1000, 700, 32}), 15);
  EXPECT_EQ(offered_display_modes(desktop, ScreenMode{600, 400, 32}), 1);
}

// Available becomes offered & legal; a mode that is not available moves to the next lower
// available bit, as mode 4 with offered 11 becomes 2, and when that leaves nothing, the highest
// offered bit is taken, as legal 32 with offered 9 gives 8.
TEST(EngineSettingsTest, AnUnavailableModeStepsDownToTheNextAvailableBit) {
  struct Row {
    int32_t legal, mode, offered;
    int32_t want_mode, want_available;
  } rows[] = {
      {63, 32, 8 | 2 | 1, 8, 11},  // 800 x 600 x 32 and the 640 x 480 modes
      {63, 16, 8 | 2 | 1, 8, 11},
      {63, 4, 8 | 2 | 1, 2, 11},
      {63, 32, 63, 32, 63},
      {1, 1, 63, 1, 1},           // legal 0 was read as 1
      {23, 32, 63, 16, 23},       // 32 is not legal
      {63, 3, 63, 1, 63},         // not one mode: stepped down to one
      {62, 2, 1, 1, 0},           // nothing legal is offered: the best offered mode
      {32, 32, 8 | 1, 8, 0},
  };
  for (const Row& r : rows) {
    EngineSettings s;
    s.legal_display_modes = r.legal;
    s.display_mode = r.mode;
    display::DisplayMode m = choose_display_mode(&s, r.offered);
    EXPECT_EQ(s.display_mode, r.want_mode) << r.mode << " of " << r.offered;
    EXPECT_EQ(m.bit, r.want_mode) << r.mode << " of " << r.offered;
    EXPECT_EQ(s.available_display_modes, r.want_available) << r.mode << " of " << r.offered;
  }
  // A new EngineSettings with mode 32 picks the same 1024 x 768 XRGB8888 mode that bit 32 names in
  // display_mode_for_bit.
  EngineSettings big;
  big.display_mode = 32;
  display::DisplayMode m = choose_display_mode(&big, 63);
  EXPECT_EQ(m.width, 1024);
  EXPECT_EQ(m.height, 768);
  EXPECT_EQ(m.format, display::PixelFormat::kXrgb8888);
}

// Numbers at or below 0 become 0 and those above become 1, and the available count is set to 1 in
// each case.
TEST(EngineSettingsTest, EveryDeviceNumberIsClampedToTheOneRasterizer) {
  for (auto [asked, kept] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 1}, {-4, 0}}) {
    EngineSettings s;
    s.rendering_device = asked;
    settings_adopt_devices(&s, kRenderingDeviceCount);
    EXPECT_EQ(s.rendering_device, kept) << asked;
    EXPECT_EQ(s.available_rendering_devices, 1);
  }
}

TEST(EngineSettingsTest, FilteringValuesOutsideTheSixAreNearest) {
  // Each value below kFilterCount maps to the filter of the same number; anything else, negative
  // or too large, falls back to kNearest.
  for (int32_t f = 0; f < raster::kFilterCount; ++f) EXPECT_EQ(static_cast<int32_t>(texture_filter(f)), f);
  for (int32_t f : {-1, 6, 255, INT32_MIN}) EXPECT_EQ(texture_filter(f), raster::Filter::kNearest) << f;
}

}  // namespace
}  // namespace vexor
