// The brain build: compiles every brain of a loaded project into the code
// buffer in one pass, shares code between elements whose brain files have the
// same checksum, and neutralises failed brains. The project loader supplies
// the elements (index 0..last, in order); message boxes are returned as texts
// for the caller to show, each with the single button brain_text::kOkButton.
//
// Leaves behind, in the arena: each element's brain_entry, brain_errors (set
// on any failure; the caller clears it before the pass), picking_used, the
// literal range of this pass in the string pool, the checksum and share
// tables reset to identity, and code memory switched to executable.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brain/brain_compiler.h"
#include "brain/builtin_table.h"

namespace vexor {

struct BrainBuildElement {
  std::string name;        // element name, field 1 of its line
  std::string brain_path;  // working brain file, field 4 of its line
  // The file's bytes when the caller holds them already (null: read the
  // file). They must be what the file holds.
  const std::string* brain_text = nullptr;
};

struct BrainBuildOptions {
  bool editor_mode = false;
  std::string folder_path;  // project root for ".\" texts, '\' separated, ending in '\'
  BrainFileReader read;     // null: plain files
  std::span<const BuiltinRow> table;  // the built-ins brains may call
  BrainWarning warn;        // diagnostic value box
  BrainCodeMode mode = brain_code_mode_from_environment();
};

struct BrainBuildResult {
  bool ready = false;                     // code memory and stubs could be set up
  std::vector<std::string> message_boxes; // one per failed brain, in element order
  uint32_t code_bytes = 0;                // code buffer used by this pass
};

// Checksum of a brain file's bytes: the little-endian 32-bit words summed
// (a trailing part shorter than a word is ignored); 1 to 3 bytes give their
// length. A missing file has checksum 0.
uint32_t brain_checksum(std::string_view bytes);

BrainBuildResult build_all_brains(std::span<const BrainBuildElement> elements, const BrainBuildOptions& options);

}  // namespace vexor
