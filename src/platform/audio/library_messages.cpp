#include "platform/audio/library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>

#include "platform/log/engine_log.h"

namespace vexor::audio {

namespace {

// ALSA's error handler, declared here so that the engine needs neither its
// headers nor a link to it: OpenAL Soft loads the library itself.
using AlsaHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using AlsaSetHandler = int (*)(AlsaHandler);

void alsa_said(const char*, int, const char*, int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  platform::log_library_format("ALSA", format, args);
  va_end(args);
}

}  // namespace

void route_sound_library_messages() {
  static const bool kRouted = [] {
    // OpenAL Soft (1.19 has no log callback) writes "AL lib: (EE) ..." to
    // stderr at the level ALSOFT_LOGLEVEL gives when it starts: none unless
    // the engine log shows library messages. A level the user set stays.
    ::setenv("ALSOFT_LOGLEVEL", platform::log_shows_library_messages() ? "3" : "0", 0);
    // ALSA ("cannot find card ...") writes through its error handler. The
    // library stays loaded, so the handler stays in place for OpenAL's use.
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
      if (auto set = reinterpret_cast<AlsaSetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(alsa_said);
    return true;
  }();
  (void)kRouted;
}

}  // namespace vexor::audio
