/*
 * Keeps one process-wide map from path to bytes in a function-local static. hold_working_brain
 * replaces a path's bytes, the forget calls drop one path or all, and held_working_brain returns a
 * pointer into the map or null.
 */
#include "world/working_brains.h"

#include <unordered_map>

namespace vexor {

namespace {

std::unordered_map<std::string, std::string>& held() {
  static std::unordered_map<std::string, std::string> texts;
  return texts;
}

}  // namespace

void hold_working_brain(const std::string& path, const char* bytes, size_t size) {
  std::string& text = held()[path];
  text.clear();
  if (size) text.assign(bytes, size);
}

void forget_working_brain(const std::string& path) { held().erase(path); }

void forget_working_brains() { held().clear(); }

const std::string* held_working_brain(const std::string& path) {
  auto found = held().find(path);
  return found == held().end() ? nullptr : &found->second;
}

}  // namespace vexor
