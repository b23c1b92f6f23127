// The engine's hardware choices kept in `config.ini` in the working folder,
// shared with the front-end's settings dialog: rendering device, display
// mode, texture filtering, sound output and 3D sound mixing. Read at start,
// adjusted to what the machine offers, written back; the settings built-ins
// of stand-alone games change them for the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/display/display.h"
#include "platform/raster/raster.h"
#include "platform/window/window.h"

namespace vexor {

inline constexpr const char* kSettingsFileName = "config.ini";
inline constexpr const char* kUserSettingsSection = "User-Modifiable Engine Settings";
inline constexpr const char* kEngineSettingsSection = "Engine Settings";
inline constexpr int32_t kAllDisplayModeBits = 63;
// Every device number selects the software rasterizer, the one device there is.
inline constexpr int32_t kRenderingDeviceCount = 1;

struct EngineSettings {
  int32_t available_rendering_devices = 3;
  int32_t rendering_device = 1;  // from 1; 0 = software emulation
  int32_t available_display_modes = kAllDisplayModeBits;
  int32_t display_mode = 1;      // one bit of the display-mode table
  int32_t filtering = 3;         // 0..5, as raster::Filter
  int32_t sound = 1;             // 0 off, 1 11,025 Hz, 2 22,050 Hz, 3 44,100 Hz
  int32_t sound_mixing = 0;      // 0 no 3D processing, 1 2 voices, 2 4 voices, 3 16 voices
  int32_t legal_display_modes = kAllDisplayModeBits;
};

// The settings of this process, read at start.
EngineSettings& settings();

// Reads `path` (missing file or keys: the defaults) and keeps the display
// modes to the legal ones: legal 0 counts as 1, a display mode of 0 as 1.
EngineSettings settings_read(const std::string& path);

// Writes all eight keys into `path`, keeping the file's other lines.
bool settings_write(const EngineSettings& s, const std::string& path);

// The process's settings file: `config.ini` in the working folder.
std::string settings_path();

// Device start-up: the count of rendering devices, and the chosen one
// clamped to it.
void settings_adopt_devices(EngineSettings* s, int32_t device_count);

// The display-mode bits a screen offers: 640 x 480 x 16 always, and the bit
// of every listed mode that is a row of the table. A window on the desktop
// offers every mode whose size fits it, at either depth, since pictures are
// made in memory.
int32_t offered_display_modes(std::span<const platform::ScreenMode> screen_modes,
                              const std::optional<platform::ScreenMode>& window_area);

// Narrows AvailableDisplayModes to what is offered, steps DisplayMode down
// one bit at a time until it is available and gives the mode the display is
// made in: the chosen one, or the first offered mode (largest depth, then
// size) when no bit at or below the chosen one is both legal and offered.
display::DisplayMode choose_display_mode(EngineSettings* s, int32_t offered);

// The rasterizer filter of a Filtering value; nearest sampling for values
// the rasterizer does not know.
raster::Filter texture_filter(int32_t filtering);

}  // namespace vexor
