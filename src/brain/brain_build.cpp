/*
 * Compiles the brain of each loaded element, up to kMaxElements, into the arena's code buffer in
 * element order. It first reads each brain once and checksums it. An element whose checksum
 * matches an earlier one reuses that element's entry instead of compiling again. A brain that
 * fails is cut back to a single return, and its error box is queued. Afterwards the borrowed arena
 * tables are reset to identity and code memory is made executable.
 */
#include "brain/brain_build.h"

#include "platform/fs/byte_order.h"

#include <algorithm>

#include "brain/brain_messages.h"
#include "brain/code_memory.h"
#include "core/arena.h"

namespace vexor {

uint32_t brain_checksum(std::string_view bytes) {
  // Inputs of 1 to 3 bytes give their length, so 3 bytes give 3; an empty file gives 0, the same
  // as a missing file.
  if (bytes.size() < 4) return static_cast<uint32_t>(bytes.size());
  return le32_word_sum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

BrainBuildResult build_all_brains(std::span<const BrainBuildElement> elements, const BrainBuildOptions& options) {
  BrainBuildResult result;
  Arena& a = arena();
  size_t count = std::min(elements.size(), static_cast<size_t>(kMaxElements));
  // Both arena tables serve as scratch here and are reset to identity near the end.
  int32_t* checksums = a.object_identity;  // the loaders' shared checksum table
  int32_t* share = a.element_identity;

  // Each brain file is read at most once, for its checksum and for
  // compiling; the bytes the caller holds are not read at all.
  std::vector<std::string> read_texts(count);
  // read_texts is sized before any pointer into it is taken, so the pointers stay valid.
  std::vector<const std::string*> texts(count, nullptr);
  for (size_t i = 0; i < count; ++i) {
    texts[i] = elements[i].brain_text;
    if (!texts[i]) {
      bool found = options.read ? options.read(elements[i].brain_path, &read_texts[i])
                                : read_plain_file(elements[i].brain_path, &read_texts[i]);
      if (found) texts[i] = &read_texts[i];
    }
    checksums[i] = static_cast<int32_t>(texts[i] ? brain_checksum(*texts[i]) : 0);
    share[i] = static_cast<int32_t>(i);
    // The first earlier match wins: if elements 0 and 3 both sum to 42, share[3] becomes 0. Every
    // missing file has checksum 0, so missing files share too.
    for (size_t j = 0; j < i; ++j) {
      if (checksums[j] == checksums[i]) {
        share[i] = static_cast<int32_t>(j);
        break;
      }
    }
  }

  a.picking_used = 0;
  a.literal_range_start = arena_value(a.string_pool + a.string_pool_used);
  std::vector<int32_t> stubs;
  if (code_memory_make_writable() && generate_builtin_stubs(options.table, &stubs)) {
    result.ready = true;
    BrainCompiler bc;
    bc.editor_mode = options.editor_mode;
    bc.folder_path = options.folder_path;
    bc.warn = options.warn;
    bc.mode = options.mode;
    compiler_start_build(bc, options.table, stubs);
    // A brain whose file was not found compiles to its "not found" error.
    const BrainFileReader no_file = [](const std::string&, std::string*) { return false; };
    for (size_t i = 0; i < count; ++i) {
      ElementRecord& e = a.elements[i];
      // share[i] is always below i, so that element's entry is already set.
      if (share[i] != static_cast<int32_t>(i)) {
        e.brain_entry = a.elements[share[i]].brain_entry;
        continue;
      }
      e.brain_entry = arena_value(bc.code.base + bc.code.pos);
      bool compiled = texts[i] ? compile_brain_text(bc, *texts[i])
                               : compile_brain_file(bc, elements[i].brain_path, no_file);
      if (compiled) continue;
      // A failed brain returns at once; the next brain overwrites the rest.
      a.brain_errors = 1;
      result.message_boxes.push_back(brain_text::brain_error_box(elements[i].name, bc.compile_error));
      // The byte kept free when the build started guarantees room for this return.
      bc.code.pos = bc.brain_start;
      bc.code.overflow = false;
      bc.code.base[bc.code.pos++] = x64::kOpRet;
      note_brain_start(bc);
    }
    a.picking_used = bc.picking_used ? 1 : 0;
    result.code_bytes = bc.code.pos;
  }
  a.literal_range_end = arena_value(a.string_pool + a.string_pool_used);

  for (int k = 0; k < kMaxObjects; ++k) a.object_identity[k] = k;
  for (int k = 0; k < kMaxElements; ++k) a.element_identity[k] = k;
  // A failure here clears ready even when every brain compiled.
  if (!code_memory_make_executable()) result.ready = false;

  return result;
}

}  // namespace vexor
