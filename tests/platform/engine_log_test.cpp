// The engine log: library messages reach stderr only with VEXOR_LOG=debug,
// and the libraries that would write to stderr themselves write through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/display/display.h"
#include "platform/log/engine_log.h"
#include "support/temp_folder.h"

namespace vexor::test {
namespace {

// Sets VEXOR_LOG (or removes it) for one scope, and puts back what was there.
class LogSetting {
 public:
  explicit LogSetting(std::optional<std::string> value) {
    if (const char* old = std::getenv("VEXOR_LOG")) old_ = old;
    if (value) ::setenv("VEXOR_LOG", value->c_str(), 1);
    else ::unsetenv("VEXOR_LOG");
  }
  ~LogSetting() {
    if (old_) ::setenv("VEXOR_LOG", old_->c_str(), 1);
    else ::unsetenv("VEXOR_LOG");
  }

 private:
  std::optional<std::string> old_;
};

// What `action` writes to stderr.
template <typename Action>
std::string stderr_of(Action action) {
  ::testing::internal::CaptureStderr();
  action();
  return ::testing::internal::GetCapturedStderr();
}

TEST(EngineLogTest, LibraryMessagesAreShownOnlyWhenDebugIsAsked) {
  struct Case {
    std::optional<std::string> setting;
    bool shown;
  } cases[] = {{std::nullopt, false}, {"", false}, {"info", false}, {"debugging", false},
               {"debug", true},       {"DEBUG", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    LogSetting setting(c.setting);
    EXPECT_EQ(platform::log_shows_library_messages(), c.shown);
    const std::string said = stderr_of([] { platform::log_library("libtest", "it went wrong\n"); });
    EXPECT_EQ(said, c.shown ? "vexor: [libtest] it went wrong\n" : "");
  }
}

TEST(EngineLogTest, LibpngSpeaksThroughTheLog) {
  TempFolder dir;
  dir.write("bad.png", "this is not a picture at all");
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "VEXOR_LOG=debug" : "VEXOR_LOG unset");
    LogSetting setting(debug ? std::optional<std::string>("debug") : std::nullopt);
    std::string error;
    const std::string said = stderr_of([&] { EXPECT_FALSE(display::load_png(dir.file("bad.png"), &error)); });
    // The engine's own message says what failed either way.
    EXPECT_NE(error.find("bad.png"), std::string::npos);
    EXPECT_EQ(said, debug ? "vexor: [libpng] Not a PNG file\n" : "");
  }
}

// Without a sound card (no /dev/snd, as in CI), opening the output device
// fails inside ALSA and OpenAL Soft, which both used to say so on stderr.
// With a sound card it opens, and nothing is said either.
TEST(EngineLogTest, TheSoundLibrariesSayNothingWhenNoDeviceOpens) {
  if (std::getenv("ALSOFT_LOGLEVEL"))
    GTEST_SKIP() << "ALSOFT_LOGLEVEL is set in the environment, and the engine leaves a level the user chose";
  LogSetting setting(std::nullopt);
  const std::string said = stderr_of([] { audio::Device::open_output(22050); });
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace vexor::test
