/*
 * Reads and writes the front-end's job file as CR LF lines. The first line is the project path and
 * the next two are leading integers, and writing produces those same three lines.
 */
#include "shell/run_mode_file.h"

#include "platform/fs/fs.h"
#include "world/line_fields.h"

namespace vexor {

RunModeFile read_run_mode_file(std::string_view path) {
  RunModeFile job;
  auto text = fs::read_text(path);
  if (!text) return job;
  std::vector<std::string> lines = fs::split_crlf_lines(*text);
  // Each line is read only if it exists, so a one-line file keeps run_mode 0 and element -1.
  if (lines.size() > 0) job.project_path = lines[0];
  if (lines.size() > 1) job.run_mode = parse_leading_int(lines[1]);
  if (lines.size() > 2) job.element = parse_leading_int(lines[2]);
  return job;
}

bool write_run_mode_file(std::string_view path, const RunModeFile& job) {
  const std::string text =
      job.project_path + "\r\n" + std::to_string(job.run_mode) + "\r\n" + std::to_string(job.element) + "\r\n";
  // The same job run again finds its file in place; it is not rewritten.
  return fs::holds_bytes(path, text.data(), text.size()) || fs::write_atomic(path, text);
}

}  // namespace vexor
