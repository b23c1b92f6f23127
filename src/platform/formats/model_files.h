// File names of the animation frames of an X model: frame 1 is the model
// file itself, frame n (n >= 2) replaces its last two characters (".x")
// with "_" and n in three digits: walk.x, walk_002.x, walk_003.x, ...
#pragma once

#include <string>
#include <string_view>

namespace vexor {

std::string x_model_frame_path(std::string_view model_path, int frame);

}  // namespace vexor
