/*
 * Reads and writes the settings file through a profile text, using a table that pairs each section
 * and key with an EngineSettings field. It masks the display modes to the legal bits and chooses a
 * display mode from what the screen or window offers.
 */
#include "core/engine_settings.h"

#include <algorithm>

#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"

namespace vexor {

namespace {

// The eight keys, in the order they are written.
struct SettingKey {
  const char* section;
  const char* key;
  // A pointer to member lets settings_read and settings_write handle every key with one loop over
  // kKeys.
  int32_t EngineSettings::*field;
};

constexpr SettingKey kKeys[] = {
    {kUserSettingsSection, "AvailableRenderingDevices", &EngineSettings::available_rendering_devices},
    {kUserSettingsSection, "RenderingDevice", &EngineSettings::rendering_device},
    {kUserSettingsSection, "AvailableDisplayModes", &EngineSettings::available_display_modes},
    {kUserSettingsSection, "DisplayMode", &EngineSettings::display_mode},
    {kUserSettingsSection, "Filtering", &EngineSettings::filtering},
    {kUserSettingsSection, "Sound", &EngineSettings::sound},
    {kUserSettingsSection, "SoundMixing", &EngineSettings::sound_mixing},
    {kEngineSettingsSection, "LegalDisplayModes", &EngineSettings::legal_display_modes},
};

// Display modes in the order a screen's modes are ranked: colour depth,
// then width, then height, each largest first.
constexpr int32_t kModesLargestFirst[] = {32, 8, 2, 16, 4, 1};

// Keeps only known display-mode bits; when none remain, bit 1 is returned so that at least one
// mode stays legal.
int32_t legal_bits(int32_t legal_display_modes) {
  int32_t legal = legal_display_modes & kAllDisplayModeBits;
  return legal == 0 ? 1 : legal;
}

// v & (v - 1) clears the lowest set bit, so 8 gives true and 12 (12 & 11 = 8) gives false; zero
// and negatives give false.
bool single_bit(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

EngineSettings& settings() {
  static EngineSettings s;
  return s;
}

EngineSettings settings_read(const std::string& path) {
  EngineSettings s;
  // A missing file reads as empty text, so every field keeps its default.
  profile::ProfileText file(fs::read_text(path).value_or(""));
  for (const SettingKey& k : kKeys)
    if (auto v = file.get_int32(k.section, k.key)) s.*k.field = *v;
  s.legal_display_modes = legal_bits(s.legal_display_modes);
  s.available_display_modes &= s.legal_display_modes;
  s.display_mode &= s.legal_display_modes;
  // Masking can clear every bit of the choice, and bit 1 is then used.
  if (s.display_mode == 0) s.display_mode = 1;
  return s;
}

bool settings_write(const EngineSettings& s, const std::string& path) {
  const std::optional<std::string> before = fs::read_text(path);
  profile::ProfileText file(before.value_or(""));
  for (const SettingKey& k : kKeys) file.set_int32(k.section, k.key, s.*k.field);
  // Start-up writes the settings twice; a file that already says the same
  // is left alone rather than replaced and flushed to the disk again.
  if (before && *before == file.text()) return true;
  return fs::write_atomic(path, file.text());
}

std::string settings_path() { return engine().working_folder + kSettingsFileName; }

void settings_adopt_devices(EngineSettings* s, int32_t device_count) {
  s->available_rendering_devices = device_count;
  // Both ends are included, so 5 with 3 devices becomes 3 and -2 becomes 0.
  s->rendering_device = std::clamp(s->rendering_device, 0, device_count);
}

int32_t offered_display_modes(std::span<const platform::ScreenMode> screen_modes,
                              const std::optional<platform::ScreenMode>& window_area) {
  // Bit 1 is offered even when nothing matches.
  int32_t offered = 1;
  for (const display::DisplayMode& m : display::kDisplayModes) {
    int bits = 8 * display::bytes_per_pixel(m.format);
    // In a window a mode only has to fit the area, whatever its depth; on the full screen, width,
    // height and bit depth must all match a screen mode.
    if (window_area) {
      if (m.width <= window_area->width && m.height <= window_area->height) offered |= m.bit;
      continue;
    }
    for (const platform::ScreenMode& s : screen_modes)
      if (s.width == m.width && s.height == m.height && s.bits == bits) offered |= m.bit;
  }
  return offered;
}

display::DisplayMode choose_display_mode(EngineSettings* s, int32_t offered) {
  s->available_display_modes = offered & legal_bits(s->legal_display_modes);
  // Shifts right one place at a time until the value is a single available bit: 16 with available
  // bits 4 and 1 tries 16 and 8, then takes 4.
  int32_t mode = s->display_mode;
  while (mode != 0 && !(single_bit(mode) && (mode & s->available_display_modes) != 0)) mode >>= 1;
  if (mode == 0) {
    // Nothing legal at or below the choice: the best mode the screen has.
    mode = 1;
    for (int32_t bit : kModesLargestFirst)
      if (offered & bit) {
        mode = bit;
        break;
      }
  }
  s->display_mode = mode;
  return *display::display_mode_for_bit(mode);
}

// Any value outside 0 to kFilterCount - 1, such as -1, gives nearest filtering.
raster::Filter texture_filter(int32_t filtering) {
  return filtering >= 0 && filtering < raster::kFilterCount ? static_cast<raster::Filter>(filtering)
                                                            : raster::Filter::kNearest;
}

}  // namespace vexor
