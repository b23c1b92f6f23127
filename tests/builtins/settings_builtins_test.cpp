// The settings built-ins: a stand-alone game stores values for the next
// start and writes config.ini; anywhere else nothing changes or is written.
#include <gtest/gtest.h>

#include "builtins/data_rig.h"
#include "core/engine_settings.h"
#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "support/temp_folder.h"

namespace vexor::test {
namespace {

// Each test changes the engine's working folder, stand-alone flag and settings, which are shared
// globals; the fixture saves them first and puts them back afterwards, so later tests see the old
// values.
class SettingsBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = engine().working_folder;
    saved_stand_alone_ = engine().stand_alone;
    saved_settings_ = settings();
  }
  void TearDown() override {
    engine().working_folder = saved_folder_;
    engine().stand_alone = saved_stand_alone_;
    settings() = saved_settings_;
  }

 private:
  std::string saved_folder_;
  bool saved_stand_alone_ = false;
  EngineSettings saved_settings_;
};

TEST_F(SettingsBuiltinsTest, SettersStoreForTheNextStartOnlyInStandAloneMode) {
  struct Row {
    const char* call;
    const char* key;
    int32_t EngineSettings::*field;
    int32_t stored;
  } rows[] = {
      {"sound_mixing_set(6)", "SoundMixing", &EngineSettings::sound_mixing, 2},
      {"sound_set(7)", "Sound", &EngineSettings::sound, 3},
      {"sound_set(4)", "Sound", &EngineSettings::sound, 0},
      {"rendering_device_set(-3)", "RenderingDevice", &EngineSettings::rendering_device, 1},
      {"display_mode_set(32)", "DisplayMode", &EngineSettings::display_mode, 32},
      {"display_mode_set(96)", "DisplayMode", &EngineSettings::display_mode, 96},  // kept whole
  };
  // Each row gets a fresh folder for config.ini and default settings, so the value before the call
  // is known. Outside stand-alone mode the call must leave the field as it was and write no file;
  // in stand-alone mode the stored value can differ from the argument, as sound_set(7) stores 3
  // and sound_set(4) stores 0.
  for (const Row& r : rows) {
    TempFolder dir;
    engine().working_folder = dir.path();
    settings() = EngineSettings{};
    const int32_t before = settings().*r.field;

    engine().stand_alone = false;
    run_data_brain({}, {r.call});
    EXPECT_EQ(settings().*r.field, before) << r.call;
    EXPECT_FALSE(fs::exists(dir.file("config.ini"))) << r.call;

    engine().stand_alone = true;
    run_data_brain({}, {r.call});
    EXPECT_EQ(settings().*r.field, r.stored) << r.call;
    profile::ProfileText written(dir.read("config.ini"));
    EXPECT_EQ(written.get_int32(kUserSettingsSection, r.key), r.stored) << r.call;
    // Whichever setter ran, the engine section's LegalDisplayModes key is written too, as 63.
    EXPECT_EQ(written.get_int32(kEngineSettingsSection, "LegalDisplayModes"), 63) << r.call;  // all eight keys
  }
}

// Unlike the setters, the query is not limited to stand-alone mode and returns the setting either
// way.
TEST_F(SettingsBuiltinsTest, DisplayModeGivesTheSettingInEveryMode) {
  for (bool stand_alone : {false, true}) {
    engine().stand_alone = stand_alone;
    settings().display_mode = stand_alone ? 8 : 16;
    EXPECT_EQ(local(run_data_brain({"m"}, {"m=display_mode()"}), 0), stand_alone ? 8 : 16);
  }
}

}  // namespace
}  // namespace vexor::test
