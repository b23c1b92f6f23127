// The SDL window lives in a module of its own (see engine_module.h): a
// headless run never loads SDL and the window system libraries behind it.
#include "platform/modules/engine_module.h"
#include "platform/window/window.h"

#ifndef VEXOR_WINDOW_MODULE
#define VEXOR_WINDOW_MODULE ""
#endif

namespace vexor::platform {

std::unique_ptr<Window> create_sdl_window(bool windowed, std::string* error) {
  using Open = Window* (*)(bool, std::string*);
  std::string why;
  auto open = reinterpret_cast<Open>(
      engine_module_entry("libvexor_window.so", VEXOR_WINDOW_MODULE, "vexor_window_module_open", &why));
  if (!open) {
    if (error) *error = "cannot open a display: " + why;
    return nullptr;
  }
  return std::unique_ptr<Window>(open(windowed, error));
}

}  // namespace vexor::platform
