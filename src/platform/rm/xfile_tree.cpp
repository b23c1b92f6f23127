// Data objects from the token stream.
#include "platform/rm/xfile_internal.h"

namespace vexor::rm::xfile {

namespace {

// Walks the token stream with cursor i and writes any failure into the caller's error string. peek
// never reads past the end: parse_tree first checks that the last token is kEnd, and no step here
// advances past a kEnd token.
struct Parser {
  const std::vector<Token>& t;
  size_t i = 0;
  std::string& error;

  const Token& peek() const { return t[i]; }

  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }

  // Expects i at the template keyword and leaves it just after the body's closing brace; the
  // template's contents are discarded.
  bool skip_template() {
    ++i;  // the keyword
    if (peek().kind != TokenKind::kName) return fail("template without a name");
    ++i;
    if (peek().kind != TokenKind::kOpen) return fail("template without a body");
    // depth starts at 0 and the first pass sees the opening brace. For { a { } } it goes 1, 2, 1,
    // 0, and the loop stops right after the matching close.
    int depth = 0;
    do {
      const TokenKind k = peek().kind;
      if (k == TokenKind::kEnd) return fail("template body not closed");
      if (k == TokenKind::kOpen) ++depth;
      if (k == TokenKind::kClose) --depth;
      ++i;
    } while (depth > 0);
    return true;
  }

  // Expects i at an opening brace inside an object. { Frame1 } adds a child Node carrying only the
  // name Frame1, with type, numbers and strings empty; further names are skipped, and an empty { }
  // adds nothing.
  bool reference(Node& parent) {
    ++i;  // the opening brace
    auto ref = std::make_unique<Node>();
    while (peek().kind == TokenKind::kName) {
      if (ref->name.empty()) ref->name = peek().text;
      ++i;
    }
    if (peek().kind != TokenKind::kClose) return fail("malformed reference");
    ++i;
    if (!ref->name.empty()) parent.children.push_back(std::move(ref));
    return true;
  }

  // Called only when the current token is a name, which becomes the type; a second name, if
  // present, is the object's own name. depth is 0 at the top level and grows by one per nested
  // object, bounding the recursion.
  bool object(std::unique_ptr<Node>& out, int depth) {
    if (depth > kMaxNesting) return fail("objects nested too deeply");
    out = std::make_unique<Node>();
    out->type = peek().text;
    ++i;
    if (peek().kind == TokenKind::kName) {
      out->name = peek().text;
      ++i;
    }
    if (peek().kind != TokenKind::kOpen) return fail("object " + out->type + " without a body");
    ++i;
    for (;;) {
      const Token& tok = peek();
      // Numbers and strings collect into flat lists in the order they appear, whatever separators
      // grouped them in the text form.
      switch (tok.kind) {
        case TokenKind::kClose: ++i; return true;
        case TokenKind::kNumber: out->numbers.push_back(tok.number); ++i; break;
        case TokenKind::kString: out->strings.push_back(tok.text); ++i; break;
        case TokenKind::kOpen:
          if (!reference(*out)) return false;
          break;
        case TokenKind::kName: {
          std::unique_ptr<Node> child;
          if (!object(child, depth + 1)) return false;
          out->children.push_back(std::move(child));
          break;
        }
        case TokenKind::kTemplate: return fail("template inside object " + out->type);
        case TokenKind::kEnd: return fail("file ends inside object " + out->type);
      }
    }
  }
};

}  // namespace

// Appends top-level objects to out and skips templates; numbers, strings or braces outside any
// object are an error. On failure, out keeps the objects already completed.
bool parse_tree(const std::vector<Token>& tokens, std::vector<std::unique_ptr<Node>>& out, std::string& error) {
  // The comma expression stores the message and returns false.
  if (tokens.empty() || tokens.back().kind != TokenKind::kEnd) return (error = "no tokens", false);
  Parser p{tokens, 0, error};
  for (;;) {
    switch (p.peek().kind) {
      case TokenKind::kEnd: return true;
      case TokenKind::kTemplate:
        if (!p.skip_template()) return false;
        break;
      case TokenKind::kName: {
        std::unique_ptr<Node> node;
        if (!p.object(node, 0)) return false;
        out.push_back(std::move(node));
        break;
      }
      default: return p.fail("unexpected data outside any object");
    }
  }
}

}  // namespace vexor::rm::xfile
