#include "platform/window/display_library_messages.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdarg>

#include "platform/log/engine_log.h"

namespace vexor::platform {

namespace {

void sdl_said(void*, int, SDL_LogPriority, const char* text) { log_library("SDL", text); }

// libwayland-client writes "error: XDG_RUNTIME_DIR is invalid ..." and the
// like through this handler; SDL loads the library by name when it looks for
// a Wayland display, and gets the instance loaded here.
using WaylandLogFunction = void (*)(const char* format, va_list args);
using WaylandSetHandler = void (*)(WaylandLogFunction);

void wayland_said(const char* format, va_list args) { log_library_format("Wayland", format, args); }

}  // namespace

void route_display_library_messages() {
  SDL_LogSetOutputFunction(sdl_said, nullptr);
  if (log_shows_library_messages()) SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
  if (void* wayland = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL))
    if (auto set = reinterpret_cast<WaylandSetHandler>(::dlsym(wayland, "wl_log_set_handler_client")))
      set(wayland_said);
}

}  // namespace vexor::platform
