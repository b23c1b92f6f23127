// The run-mode dispatcher: reads `runmode.ini`, prepares the job, performs
// it and writes its results back for the front-end.
#pragma once

#include <string_view>

namespace vexor {

// Run modes the front-end may ask for.
enum class RunMode : int {
  kStandAlone = 0,
  kRunProject = 1,
  kCollisionMapEditor = 2,
  kVirtualEditor = 3,
  kLoadOnly = 4,
  kParameterEditor = 5,
  kPackageEditor = 6,
  kVisualEditor = 7,
  kExplosionGenerator = 8,
  kAnimationRenamer = 9,
  kNothing = 10,
  kBrainEditor = 13,
  kDisplayAreaTool = 14,
  kBackgroundTool = 15,
};

void run_dispatcher();

// The file the front-end waits for after a run: written "wasok" when the run
// ended normally, deleted before it starts.
inline constexpr std::string_view kWasOkFile = "temp/wasok.dat";

// Where a run that recorded a track leaves the recording.
inline constexpr std::string_view kRecordedTrackFile = "data/currtrck.i3d";

}  // namespace vexor
