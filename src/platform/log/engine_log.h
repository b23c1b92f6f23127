// The engine's one log for what the libraries beneath it say (SDL, OpenAL,
// ALSA, libpng, FFmpeg, the display connection). Their messages are details
// for whoever debugs the engine: a user acts on the engine's own messages,
// which say what failed in the engine's words. So library messages are
// written to stderr only when the environment variable VEXOR_LOG is `debug`.
#pragma once

#include <cstdarg>
#include <string_view>

namespace vexor::platform {

// True when VEXOR_LOG asks for every message. Read at each call, so a test
// may change it.
bool log_shows_library_messages();

// One line "vexor: [SOURCE] TEXT" on stderr when library messages are shown;
// a trailing line break in `text` is dropped.
void log_library(std::string_view source, std::string_view text);

// The same for a library callback that hands over a printf format.
void log_library_format(std::string_view source, const char* format, va_list args);

}  // namespace vexor::platform
