/*
 * Builds the file name of one animation frame of an X model.
 */
#include "platform/formats/model_files.h"

#include <cstdio>

namespace vexor {

std::string x_model_frame_path(std::string_view model_path, int frame) {
  if (frame <= 1) return std::string(model_path);
  // For frame 12, walk.x loses its .x and becomes walk_012.x.
  std::string path(model_path.substr(0, model_path.size() >= 2 ? model_path.size() - 2 : 0));
  char number[16];
  std::snprintf(number, sizeof number, "_%03d.x", frame);
  return path + number;
}

}  // namespace vexor
