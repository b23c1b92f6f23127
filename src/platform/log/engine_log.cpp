/*
 * Shows library messages only when VEXOR_LOG equals debug in any letter case, each as one prefixed
 * line on stderr; the format variant renders into a fixed buffer and then goes through the same
 * path.
 */
#include "platform/log/engine_log.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace vexor::platform {

bool log_shows_library_messages() {
  const char* setting = std::getenv("VEXOR_LOG");
  return setting && ::strcasecmp(setting, "debug") == 0;
}

void log_library(std::string_view source, std::string_view text) {
  if (!log_shows_library_messages()) return;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // One write per line, so that lines from a decoder thread do not interleave.
  std::fprintf(stderr, "vexor: [%.*s] %.*s\n", static_cast<int>(source.size()), source.data(),
               static_cast<int>(text.size()), text.data());
}

void log_library_format(std::string_view source, const char* format, va_list args) {
  if (!log_shows_library_messages()) return;
  char text[1024];
  // A message longer than 1023 characters is cut short, and `args` is used up by this call.
  std::vsnprintf(text, sizeof text, format, args);
  log_library(source, text);
}

}  // namespace vexor::platform
