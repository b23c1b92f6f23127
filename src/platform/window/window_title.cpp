/*
 * Turns a project path into a window title: its bare file name, then the engine title.
 */
#include "platform/window/window.h"

namespace vexor::platform {

std::string window_title(std::string_view project_path) {
  std::string_view name = project_path;
  if (size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // A dot at index 0 is kept, so ".rc" stays whole.
  if (size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (name.empty()) return kEngineTitle;
  return std::string(name) + " - " + kEngineTitle;
}

}  // namespace vexor::platform
