/*
 * Builds the harness's end-of-job JSON by hand into one string. The engine scalars come first,
 * then the wasok text or null, the message box texts and answers, the globals array, and one
 * object per project element up to the project's last index. Strings go through a small escaper
 * and integer arrays through a comma-joined writer. write_state_dump stores the whole text in one
 * atomic write.
 */
#include "shell/state_dump.h"

#include <cstdio>

#include "platform/fs/fs.h"
#include "core/arena.h"
#include "shell/dispatcher.h"
#include "core/engine_state.h"
#include "world/line_fields.h"
#include "world/project.h"

namespace vexor {

namespace {

void append_json_string(std::string* out, std::string_view text) {
  *out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x80) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);  // bytes above 127 read as Latin-1
          *out += buf;
        } else {
          *out += static_cast<char>(c);
        }
    }
  }
  *out += '"';
}

void append_ints(std::string* out, const int32_t* values, int count) {
  *out += '[';
  for (int i = 0; i < count; ++i) {
    if (i) *out += ',';
    *out += std::to_string(values[i]);
  }
  *out += ']';
}

}  // namespace

std::string state_dump_json() {
  const EngineState& s = engine();
  const ProjectTable& p = project();
  std::string out = "{\n  \"element_table\": " + std::to_string(arena_value(&arena().elements[0])) +
                    ",\n  \"logic_steps\": " + std::to_string(s.logic_steps) +
                    ",\n  \"exit_code\": " + std::to_string(s.exit_code) +
                    ",\n  \"restart\": " + std::to_string(s.restart_requested ? 1 : 0) + ",\n  \"wasok\": ";
  if (auto wasok = fs::read_text(s.working_folder + std::string(kWasOkFile)))
    append_json_string(&out, *wasok);
  else
    out += "null";
  out += ",\n  \"message_boxes\": [";
  for (size_t i = 0; i < s.message_boxes.size(); ++i) {
    // The separator is chosen by index, so the first entry has no leading comma; box_answers and
    // elements use the same pattern.
    out += i ? ", " : "";
    append_json_string(&out, s.message_boxes[i]);
  }
  out += "],\n  \"box_answers\": [";
  for (size_t i = 0; i < s.box_answers.size(); ++i) out += (i ? ", " : "") + std::to_string(s.box_answers[i]);
  out += "],\n  \"globals\": ";
  append_ints(&out, arena().globals, kGlobalCount);
  out += ",\n  \"elements\": [";
  // The loop runs to p.last inclusive; with last at -1 the elements array holds nothing and prints
  // as an opening bracket followed directly by the closing lines.
  for (int i = 0; i <= p.last; ++i) {
    out += i ? ",\n    {\"index\": " : "\n    {\"index\": ";
    out += std::to_string(i) + ", \"name\": ";
    append_json_string(&out, line_field(p.lines[i], 1));
    out += ", \"record\": ";
    append_ints(&out, arena().elements[i].ints(), kElementRecordInts);
    out += '}';
  }
  out += "\n  ]\n}\n";
  return out;
}

bool write_state_dump(std::string_view path) { return fs::write_atomic(path, state_dump_json()); }

}  // namespace vexor
