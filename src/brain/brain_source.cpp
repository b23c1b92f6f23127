/*
 * Splits brain text into lines ending at CR LF and reads the declaration lines (`var`, or `user`
 * plus a type word) that make up a brain's header. scan_declarations feeds parameter_block, which
 * pairs each default value with the record byte position of its declaration. header_signature
 * hashes the normalised declaration lines so that check_header can spot a changed header and
 * rebuild the block. parameter_description takes a user parameter's text from the comment lines
 * that follow its declaration.
 */
#include "brain/brain_source.h"

#include <algorithm>
#include <bit>

namespace vexor {

namespace {

// Index k stands for kind k + 1. Each entry is compared with the four characters right after
// "user", so the trailing blank must be there too.
constexpr std::string_view kUserTypeWords[] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};

std::string_view cut_comment(std::string_view line) {
  // Everything from the first ';' onward is dropped, so a ';' inside a value also ends that value.
  size_t semicolon = line.find(';');
  return semicolon == std::string_view::npos ? line : line.substr(0, semicolon);
}

// Lower-cased, comment cut, trimmed: the form headers are read in.
std::string header_form(std::string_view raw_line) {
  return std::string(trim_blanks(lower_brain_text(cut_comment(raw_line))));
}

}  // namespace

std::vector<std::string_view> split_brain_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      // Text with no CR LF gives one line; text ending in CR LF gives a final empty line.
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

std::string_view trim_blanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

std::string lower_brain_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t') c = ' ';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool parse_declaration(std::string_view raw_line, Declaration* out) {
  // Most lines are statements: their first word tells so without a copy.
  std::string_view trimmed = trim_blanks(raw_line);
  // Only the first four characters are lowered and tested, so the whole line is copied only for
  // "var " and "user" lines; a line shorter than four characters gives a shorter head and never
  // matches.
  std::string head = lower_brain_text(trimmed.substr(0, 4));
  if (head != "var " && head != "user") return false;
  std::string line = std::string(trim_blanks(lower_brain_text(raw_line)));
  std::string_view view = line;
  size_t name_start;
  int kind;
  if (view.starts_with("var ")) {
    kind = kVarKind;
    name_start = 4;
  } else if (view.starts_with("user") && view.size() >= 8) {
    kind = 0;
    for (int k = 0; k < 6; ++k) {
      if (view.substr(4, 4) == kUserTypeWords[k]) kind = k + 1;
    }
    if (kind == 0) return false;
    name_start = 8;
  } else {
    return false;
  }
  std::string_view rest = cut_comment(view.substr(name_start));
  // With no '=', substr(0, npos) keeps the whole rest as the name and the value stays empty. For
  // example, "var speed = 5 ; fast" gives the name "speed" and the value "5".
  size_t equals = rest.find('=');
  out->kind = kind;
  out->name = std::string(trim_blanks(rest.substr(0, equals)));
  out->value = equals == std::string_view::npos ? std::string() : std::string(trim_blanks(rest.substr(equals + 1)));
  return true;
}

std::vector<Declaration> scan_declarations(std::string_view text) {
  std::vector<Declaration> found;
  Declaration d;
  for (std::string_view line : split_brain_lines(text)) {
    if (parse_declaration(line, &d)) found.push_back(d);
  }
  return found;
}

uint32_t line_hash(std::string_view line) {
  uint32_t h = 0;
  int i = 0;
  // Walks from the last character to the first, rotating each by its distance from the end. For
  // "ab": 'b' (98) rotated by 0 plus 'a' (97) rotated by 1 (194) gives 292.
  for (size_t k = line.size(); k-- > 0; ++i) {
    h += std::rotl(static_cast<uint32_t>(static_cast<unsigned char>(line[k])), i % 32);
  }
  return h;
}

HeaderSignature header_signature(std::string_view text) {
  HeaderSignature result;
  int counter = 0;
  for (std::string_view raw : split_brain_lines(text)) {
    std::string line = header_form(raw);
    std::string_view head = std::string_view(line).substr(0, 4);
    if (head == "var " || head == "user") {
      // Each line's hash is rotated by its index among the declarations before the XOR, so
      // reordering lines changes the signature; editing comments or letter case does not.
      result.signature ^= std::rotl(line_hash(line), counter % 32);
      ++counter;
      if (head == "user") ++result.user_lines;
    }
  }
  return result;
}

std::string parameter_block(std::string_view text) {
  std::vector<Declaration> all = scan_declarations(text);
  // At most 128 declarations are written, and the leading count is the number actually written.
  size_t count = std::min<size_t>(all.size(), kParameterBlockLimit);
  std::string block = std::to_string(count);
  for (size_t i = 0; i < count; ++i) {
    // For example, a first declaration "var a = 3" adds "/7/3/1020".
    int kind = all[i].kind == kVarKind ? kVarBlockKind : all[i].kind;
    block += '/' + std::to_string(kind) + '/' + all[i].value + '/' +
             std::to_string(declaration_byte_position(static_cast<int>(i)));
  }
  return block;
}

std::string parameter_description(std::string_view text, int p) {
  if (p < 0 || p >= kDescribedParameters) return {};
  std::vector<std::string_view> lines = split_brain_lines(text);
  int user_seen = 0;
  Declaration d;
  for (size_t i = 0; i < lines.size(); ++i) {
    // `var` lines are skipped, so p counts only user declarations, in file order.
    if (!parse_declaration(lines[i], &d) || d.kind == kVarKind) continue;
    if (user_seen++ != p) continue;
    std::string description;
    for (size_t k = i + 1; k < lines.size(); ++k) {
      size_t semicolon = lines[k].find(';');
      // The description ends at the first following line that has no ';' or has an empty comment.
      if (semicolon == std::string_view::npos) break;
      std::string_view comment = trim_blanks(lines[k].substr(semicolon + 1));
      if (comment.empty()) break;
      if (!description.empty()) description += ' ';
      description += comment;
    }
    return description;
  }
  return {};
}

HeaderCheck check_header(std::string_view text, uint32_t stored_signature) {
  HeaderCheck check;
  HeaderSignature now = header_signature(text);
  check.signature = now.signature;
  // When the signature matches, changed stays false and parameter_block stays empty.
  if (now.signature == stored_signature) return check;
  check.changed = true;
  check.show_box = now.user_lines > 0;
  check.parameter_block = parameter_block(text);
  return check;
}

}  // namespace vexor
