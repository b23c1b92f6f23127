/*
 * Loads an engine module with dlopen, first from the executable's directory and then from the
 * build path, and returns its entry symbol.
 */
#include "platform/modules/engine_module.h"

#include <dlfcn.h>
#include <unistd.h>

namespace vexor::platform {

void* engine_module_entry(const std::string& file_name, const std::string& built_path, const char* entry,
                          std::string* why) {
  std::string candidates[2];
  char exe[4096];
  // readlink writes no terminator, so the returned length is used; if it fails, only built_path is
  // tried.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string path(exe, static_cast<size_t>(n));
    candidates[0] = path.substr(0, path.rfind('/') + 1) + file_name;
  }
  candidates[1] = built_path;
  for (const std::string& path : candidates) {
    // Unreadable or absent candidates are skipped. The first readable one decides the result, so a
    // failure there does not fall back to built_path.
    if (path.empty() || ::access(path.c_str(), R_OK) != 0) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* text = ::dlerror();
      *why = text ? text : "cannot load " + path;
      return nullptr;
    }
    void* symbol = ::dlsym(module, entry);
    if (!symbol) *why = path + " is not an engine module";
    return symbol;
  }
  *why = "the engine module " + file_name + " is missing";
  return nullptr;
}

}  // namespace vexor::platform
