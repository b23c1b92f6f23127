// The X-file reader on one of its forms. Each form has its own target so
// that the mutations of one stay in one token syntax; an input whose header
// names another form is skipped, so every finding is a whole file as found.
#pragma once

#include <cstring>
#include <initializer_list>

#include "fuzz_support.h"
#include "platform/rm/xfile.h"

namespace vexor::fuzz {

inline constexpr size_t kXFormAt = 8;  // "xof 0303" then the form's four letters

inline int load_x_form(const uint8_t* data, size_t size, std::initializer_list<const char*> forms) {
  bool wanted = false;
  for (const char* form : forms) wanted |= size >= kXFormAt + 4 && std::memcmp(data + kXFormAt, form, 4) == 0;
  if (!wanted) return -1;  // libFuzzer keeps inputs of another form out of the corpus
  rm::XLoadOptions options;
  // Textures come from files, which are not this target's input.
  options.load_texture = [](std::string_view, std::string_view) { return rm::TexturePtr(); };
  rm::XLoadResult r = rm::load_x_memory({data, size}, options);
  check(r.ok == r.error.empty(), "an X file loads or gives a reason, never both");
  if (!r.ok) check(r.model.objects.empty(), "a refused file builds nothing");
  return 0;
}

}  // namespace vexor::fuzz
