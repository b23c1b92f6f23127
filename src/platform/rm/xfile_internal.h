// Inside the X-file reader: the decompression of compressed files, the
// token stream shared by the text and binary forms, and the generic tree of
// data objects the loader turns into frames, meshes and animations.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexor::rm::xfile {

// Limits that keep a hostile file from exhausting memory or the stack.
inline constexpr size_t kMaxFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxInflatedBytes = size_t{64} << 20;
inline constexpr int kMaxNesting = 64;
inline constexpr size_t kHeaderBytes = 16;

struct Header {
  enum class Form { kText, kBinary, kCompressedText, kCompressedBinary } form = Form::kText;
  int float_bytes = 4;
};

// Reads the 16-byte header; false with `error` set when it is not one.
bool read_header(std::span<const uint8_t> file, Header& out, std::string& error);

// The bytes after the header of a compressed file, inflated (MSZIP blocks,
// each using the previous block's output as its dictionary). Empty with
// `error` set on any inconsistency.
std::vector<uint8_t> inflate_mszip(std::span<const uint8_t> body, uint32_t declared_total, std::string& error);

enum class TokenKind : uint8_t { kName, kString, kNumber, kOpen, kClose, kTemplate, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  double number = 0;
  std::string text;  // names and strings
};

// Both forms flatten to names, strings, numbers and braces; separators,
// GUIDs and comments are dropped. Template declarations are reported as a
// kTemplate token followed by their body, which the parser skips.
bool tokenize_text(std::span<const uint8_t> body, std::vector<Token>& out, std::string& error);
bool tokenize_binary(std::span<const uint8_t> body, int float_bytes, std::vector<Token>& out, std::string& error);

// A data object: its template name, optional instance name, its data values
// in order (numbers and strings) and its children in order. A reference to a
// named object ({ Name }) is a child with an empty type and that name.
struct Node {
  std::string type;
  std::string name;
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<std::unique_ptr<Node>> children;
  bool is_reference() const { return type.empty(); }
};

// Top-level objects of the token stream; false with `error` set when the
// braces do not balance or an object is malformed.
bool parse_tree(const std::vector<Token>& tokens, std::vector<std::unique_ptr<Node>>& out, std::string& error);

}  // namespace vexor::rm::xfile
