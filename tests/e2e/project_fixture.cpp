/*
 * Builds the project files and reads back the state dumps that the end-to-end tests use.
 * write_project turns each ElementSpec into a camera line and a brain, then hands both lists to
 * write_project_lines, which lays out the .prj text with CR LF line ends. The dump readers pick
 * values out of the dump text by regex or plain search, so they depend on its exact spacing, such
 * as `"key": value`. write_display_mode and brain_lines give the config.ini and brain text for the
 * same folders.
 */
#include "e2e/project_fixture.h"

#include "core/engine_settings.h"
#include "platform/profile/profile.h"


namespace vexor::test {

namespace {

// Vector slot i is field i + 1, so f[0] is field 1 and f[32] is field 33; every field not set
// below stays "0".
std::string element_line(const ElementSpec& e) {
  // A camera at the origin; fields 1, 33 and 36 are what the tests vary.
  std::vector<std::string> f(50, "0");
  f[0] = e.name;
  f[1] = "./cameras/default_.03d";
  f[2] = "./sounds/null_.wav";
  f[3] = "-";
  f[32] = e.start_flags;
  f[35] = "0";
  f[36] = "0/0/639/479/0/20&40/7";
  f[37] = "0/1";
  f[38] = "4096/2/50/0/0";
  std::string line;
  // The fields are joined with '|' and no separator at either end, so 50 fields give 49 bars.
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "|" : "") + f[i];
  return line;
}

}  // namespace

void write_project(const TempFolder& dir, const std::string& name, const std::vector<ElementSpec>& elements) {
  std::vector<std::string> lines, brains;
  for (const ElementSpec& e : elements) {
    lines.push_back(element_line(e));
    brains.push_back(e.brain);
  }
  // The brains are pushed in element order, so brain k goes with line k.
  write_project_lines(dir, name, lines, brains);
}

void write_project_lines(const TempFolder& dir, const std::string& name, const std::vector<std::string>& lines,
                         const std::vector<std::string>& brains) {
  // The header is ';' with the name, then the element count, e.g. name "p" with two lines gives
  // ";p\r\n2\r\n".
  std::string text = ";" + name + "\r\n" + std::to_string(lines.size()) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  // This row sits between the element lines and the per-element brain sections.
  text += "|1|\r\n";
  for (size_t k = 0; k < lines.size(); ++k)
    text += "@" + std::to_string(k) + "\r\n" + (k < brains.size() ? brains[k] : std::string());
  dir.write(name + ".prj", text);
}

// The first match anywhere in the dump wins, and the key goes into the regex pattern as it is.
long long dump_int(const std::string& dump, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(dump, m, std::regex("\"" + key + "\": (-?[0-9]+)"))) return LLONG_MIN;
  return std::stoll(m[1]);
}

// The `record` array of every element of a state dump, in index order.
std::vector<std::vector<long long>> dump_records(const std::string& dump) {
  std::vector<std::vector<long long>> records;
  const std::regex element("\\{\"index\": ([0-9]+), \"name\": \"(?:[^\"\\\\]|\\\\.)*\", \"record\": \\[([-0-9,]*)\\]\\}");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), element); it != std::sregex_iterator(); ++it) {
    // Reading stops at the first element whose index is not its position, so a gap leaves only the
    // records before it.
    if (std::stoul((*it)[1]) != records.size()) break;
    std::vector<long long> ints;
    const std::string list = (*it)[2];
    // This splits on commas: "3,-4" gives {3, -4}, and an empty list gives an empty record.
    for (size_t at = 0; at < list.size();) {
      size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      ints.push_back(std::stoll(list.substr(at, comma - at)));
      at = comma + 1;
    }
    records.push_back(std::move(ints));
  }
  return records;
}

std::vector<long long> dump_globals(const std::string& dump) {
  std::vector<long long> globals;
  // Found by hand: a regex over 2048 numbers recurses too deep.
  const std::string key = "\"globals\": [";
  size_t start = dump.find(key);
  if (start == std::string::npos) return globals;
  start += key.size();
  // The first ']' after the key ends the list.
  size_t end = dump.find(']', start);
  if (end == std::string::npos) return globals;
  const std::string list = dump.substr(start, end - start);
  for (size_t at = 0; at < list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    globals.push_back(std::stoll(list.substr(at, comma - at)));
    at = comma + 1;
  }
  return globals;
}

// Each call parses all records again. LLONG_MIN stands for an element or an n out of range.
long long dump_record(const std::string& dump, int element, int n) {
  std::vector<std::vector<long long>> records = dump_records(dump);
  if (element < 0 || static_cast<size_t>(element) >= records.size()) return LLONG_MIN;
  const std::vector<long long>& ints = records[element];
  return n >= 0 && static_cast<size_t>(n) < ints.size() ? ints[n] : LLONG_MIN;
}

std::vector<std::string> dump_boxes(const std::string& dump) {
  std::vector<std::string> boxes;
  std::smatch m;
  // The greedy `.*` does not cross a newline, so it takes the longest run on one line that ends
  // before "],\n".
  if (!std::regex_search(dump, m, std::regex("\"message_boxes\": \\[(.*)\\],\n"))) return boxes;
  std::string list = m[1];
  // Escape sequences are kept in the text as written; they are not decoded.
  std::regex item("\"((?:[^\"\\\\]|\\\\.)*)\"");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it)
    boxes.push_back((*it)[1]);
  return boxes;
}

// The file holds only the DisplayMode entry and replaces any config.ini that is already there.
void write_display_mode(const TempFolder& dir, int mode) {
  profile::ProfileText config;
  config.set_int32(kUserSettingsSection, "DisplayMode", mode);
  dir.write("config.ini", config.text());
}

std::string brain_lines(const std::vector<std::string>& statements) {
  std::string text;
  for (const std::string& s : statements) text += s + "\r\n";
  return text;
}

}  // namespace vexor::test
