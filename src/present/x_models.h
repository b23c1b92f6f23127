// X-model objects: each loads its X file (one file per animation frame)
// into a frame of its own under the main scene, keeps the file's animation
// set in the run's animation slots, and measures the element's `area`
// unless a box file beside the model gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/element_record.h"
#include "platform/rm/animation.h"
#include "platform/rm/xfile.h"

namespace vexor {

// Relative to the working folder; the packaged game keeps its default
// beside everything else.
inline constexpr std::string_view kDefaultXModel = "xvisuals/default_.x";
inline constexpr std::string_view kPackagedDefaultXModel = "default_.x";
// A packaged model is restored under this name in its own folder, so that
// the textures it names are found beside it.
inline constexpr std::string_view kRestoredXModel = "tempx.x";

inline constexpr int kAnimationSlots = 4096;
inline constexpr int32_t kNormalAnimationSpeed = 1000;

// Integers of a model's object record.
namespace model_int {
inline constexpr int kElement = 1, kFrame = 2, kAnimation = 3, kSpeed = 4, kTick = 5;
inline constexpr int kRangeStart = 6, kRangeEnd = 7;
}  // namespace model_int

void x_animation_slots_clear();
// Keeps `set` in the next slot; its number, or -1 when every slot is taken.
int x_animation_slot_add(rm::AnimationSetPtr set);
int x_animation_slot_count();
// The animation set in `slot`, or null.
rm::AnimationSetPtr x_animation_set(int slot);

// The box file of a model: its name less the last character, then "txt".
std::string x_box_file_path(std::string_view model_path);
// A box file: a first line passed over, then maximum x, minimum x, maximum
// y, minimum y, maximum z and minimum z in thousandths, stored into `area`
// (maxima first). False, leaving `area` alone, when the file is missing or
// does not hold six finite numbers in range.
bool read_x_box_file(std::string_view path, int32_t* area);

// The model in `path`, its textures searched for in its folder; a packaged
// file is restored into tempx.x beside it for the load and deleted after.
// Nothing when the file is missing, malformed, or holds coordinates that are
// not numbers.
std::optional<rm::XModel> load_x_model(std::string_view path);

// The default model's path for this run (packaged or not).
std::string default_x_model_path();
// The file frame n (1-based) of X-model element `element` loads: its aspect,
// or the default model when the aspect is missing.
std::string x_model_element_path(int element, int n);

// Builds model object `object`. In the editor animation sets are not kept.
void build_x_model(int object, bool editor);

// One render frame of a model's animation: the set takes the time tick /
// 1000, the tick moves on by the speed and, when the range is not a single
// tick, is wrapped into it. Nothing happens without a set or at speed 0.
void x_animation_step(ObjectRecord& model);

// An animation tick brought into its range start..end (inclusive): a range
// that starts after it ends holds the tick at its end; a single-tick range
// leaves it alone.
int32_t wrap_model_tick(int32_t tick, int32_t start, int32_t end);

}  // namespace vexor
