// The two token forms of X files, read into one token stream.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/fs/byte_order.h"
#include "platform/rm/xfile_internal.h"

namespace vexor::rm::xfile {

namespace {

// Binary token codes.
enum : uint16_t {
  // The codes tokenize_binary handles by name; any other code is accepted only if
  // is_plain_binary_token allows it, and then it yields no token.
  kBinName = 1,
  kBinString = 2,
  kBinInteger = 3,
  kBinGuid = 5,
  kBinIntegerList = 6,
  kBinFloatList = 7,
  kBinOpenBrace = 10,
  kBinCloseBrace = 11,
  kBinTemplate = 31,
};

// Codes that stand alone (punctuation and the type words of templates).
bool is_plain_binary_token(uint16_t t) {
  // This test also covers the two brace codes and the template code, but tokenize_binary handles
  // those in their own cases first. So it only decides which of the remaining codes are skipped
  // silently and which are rejected.
  return (t >= 10 && t <= 20) || t == kBinTemplate || (t >= 40 && t <= 53);
}

// Every token takes memory; a file may not describe more than this many.
constexpr size_t kMaxTokens = size_t{16} << 20;

// A zero byte counts as white space, so zero padding in text data is skipped like blanks.
bool is_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }
// Every character in this set also starts its own branch in tokenize_text, so a word stops exactly
// where the next token, separator or comment begins.
bool ends_word(uint8_t c) {
  return is_space(c) || std::strchr("{};,<>\"#", c) != nullptr;
}

Token named(TokenKind k, std::string text) {
  Token t;
  t.kind = k;
  t.text = std::move(text);
  return t;
}

Token number(double v) {
  Token t;
  t.kind = TokenKind::kNumber;
  t.number = v;
  return t;
}

}  // namespace

// After the magic, only the form at bytes 8 to 11 and the float width at bytes 12 to 15 are read;
// bytes 4 to 7 are not checked. On failure, out may already hold the form, and error says why.
bool read_header(std::span<const uint8_t> f, Header& out, std::string& error) {
  if (f.size() < kHeaderBytes || std::memcmp(f.data(), "xof ", 4) != 0) {
    error = "not an X file (no \"xof \" header)";
    return false;
  }
  const std::string form(reinterpret_cast<const char*>(&f[8]), 4);
  const std::string size(reinterpret_cast<const char*>(&f[12]), 4);
  if (form == "txt ") out.form = Header::Form::kText;
  else if (form == "bin ") out.form = Header::Form::kBinary;
  else if (form == "tzip") out.form = Header::Form::kCompressedText;
  else if (form == "bzip") out.form = Header::Form::kCompressedBinary;
  else {
    error = "unknown X file format \"" + form + "\"";
    return false;
  }
  if (size == "0032") out.float_bytes = 4;
  else if (size == "0064") out.float_bytes = 8;
  else {
    error = "unknown X file float size \"" + size + "\"";
    return false;
  }
  return true;
}

// Appends to out rather than replacing it, and ends a successful run with one kEnd token, which
// parse_tree requires. Semicolons, commas and GUIDs in angle brackets produce no tokens, so the
// stream keeps only braces, names, strings, numbers and the template keyword.
bool tokenize_text(std::span<const uint8_t> s, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Checked before each token, and at most one token is pushed per pass, so out holds no more
    // than kMaxTokens before the final kEnd.
    if (out.size() >= kMaxTokens) {
      error = "too many tokens";
      return false;
    }
    const uint8_t c = s[i];
    if (is_space(c) || c == ';' || c == ',') {
      ++i;
    } else if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '{') {
      out.push_back(named(TokenKind::kOpen, {}));
      ++i;
    } else if (c == '}') {
      out.push_back(named(TokenKind::kClose, {}));
      ++i;
    } else if (c == '<') {
      while (i < n && s[i] != '>') ++i;
      // The GUID's contents are discarded; only a missing closing bracket is an error.
      if (i == n) {
        error = "unterminated GUID";
        return false;
      }
      ++i;
    } else if (c == '"') {
      // Strings have no escapes: the first following quote closes them, and the quotes are not
      // part of the text.
      const size_t start = ++i;
      while (i < n && s[i] != '"') ++i;
      if (i == n) {
        error = "unterminated string";
        return false;
      }
      out.push_back(named(TokenKind::kString, std::string(reinterpret_cast<const char*>(&s[start]), i - start)));
      ++i;
    } else if (c == '>') {
      error = "stray '>'";
      return false;
    } else {
      // Any other byte starts a word. The word is never empty, because every byte that would end
      // it at once is handled by an earlier branch. A '/' not followed by another '/' stays inside
      // the word.
      const size_t start = i;
      while (i < n && !ends_word(s[i]) && !(s[i] == '/' && i + 1 < n && s[i + 1] == '/')) ++i;
      std::string word(reinterpret_cast<const char*>(&s[start]), i - start);
      // Only the first character decides, so a word such as -x is rejected as a bad number instead
      // of becoming a name.
      const bool numeric = std::isdigit(uint8_t(word[0])) || word[0] == '-' || word[0] == '+' || word[0] == '.';
      if (numeric) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // The whole word must parse: 1.5e3 gives 1500, while 12abc leaves end at the a and fails.
        // The finiteness test refuses -inf and overflowing values such as 1e999.
        if (end != word.c_str() + word.size() || !std::isfinite(v)) {
          error = "bad number \"" + word + "\"";
          return false;
        }
        out.push_back(number(v));
      } else if (word == "template") {
        out.push_back(named(TokenKind::kTemplate, {}));
      } else {
        out.push_back(named(TokenKind::kName, std::move(word)));
      }
    }
  }
  out.push_back(named(TokenKind::kEnd, {}));
  return true;
}

// float_bytes comes from read_header and is 4 or 8; it sets the width of float list entries only.
// Like tokenize_text, this appends to out and ends a successful run with a kEnd token.
bool tokenize_binary(std::span<const uint8_t> s, int float_bytes, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  const size_t n = s.size();
  // n - i cannot underflow because i stays at most n. Taking a 64-bit count lets callers pass
  // products such as count times width without overflow.
  auto need = [&](uint64_t bytes) {
    if (bytes > n - i) {
      error = "binary token runs past the end of the data";
      return false;
    }
    return true;
  };
  while (i < n) {
    if (out.size() >= kMaxTokens) {
      error = "too many tokens";
      return false;
    }
    if (!need(2)) return false;
    // Token codes are 16-bit little-endian.
    const uint16_t code = uint16_t(s[i] | s[i + 1] << 8);
    i += 2;
    switch (code) {
      case kBinName:
      case kBinString: {
        if (!need(4)) return false;
        const uint32_t len = load_le32(&s[i]);
        i += 4;
        // A string's separator follows as an ordinary punctuation token.
        if (!need(len)) return false;
        std::string text(reinterpret_cast<const char*>(&s[i]), len);
        i += len;
        out.push_back(named(code == kBinName ? TokenKind::kName : TokenKind::kString, std::move(text)));
        break;
      }
      case kBinInteger:
        if (!need(4)) return false;
        // The 32-bit value is read unsigned, so a stored -1 comes out as 4294967295.
        out.push_back(number(load_le32(&s[i])));
        i += 4;
        break;
      case kBinGuid:
        if (!need(16)) return false;
        // GUIDs are skipped without a token, matching the text form, where GUIDs in angle brackets
        // are dropped too.
        i += 16;
        break;
      case kBinIntegerList:
      case kBinFloatList: {
        if (!need(4)) return false;
        const uint32_t count = load_le32(&s[i]);
        i += 4;
        const int width = code == kBinIntegerList ? 4 : float_bytes;
        // For example, 3 floats with float_bytes 8 need 24 bytes after the count; the product is
        // taken in 64 bits so a huge count cannot wrap.
        if (!need(uint64_t(count) * uint64_t(width))) return false;
        // Checked once for the whole list, so the per-number pushes below cannot exceed
        // kMaxTokens.
        if (count > kMaxTokens - out.size()) {
          error = "too many tokens";
          return false;
        }
        for (uint32_t k = 0; k < count; ++k, i += size_t(width)) {
          double v;
          if (code == kBinIntegerList) {
            v = load_le32(&s[i]);
          } else if (width == 4) {
            float f;
            std::memcpy(&f, &s[i], 4);
            v = f;
          } else {
            std::memcpy(&v, &s[i], 8);
          }
          if (!std::isfinite(v)) {
            error = "number that is not finite";
            return false;
          }
          out.push_back(number(v));
        }
        break;
      }
      case kBinOpenBrace: out.push_back(named(TokenKind::kOpen, {})); break;
      case kBinCloseBrace: out.push_back(named(TokenKind::kClose, {})); break;
      case kBinTemplate: out.push_back(named(TokenKind::kTemplate, {})); break;
      default:
        // Accepted codes without a case of their own leave no token behind.
        if (!is_plain_binary_token(code)) {
          error = "unknown binary token " + std::to_string(code);
          return false;
        }
        break;
    }
  }
  out.push_back(named(TokenKind::kEnd, {}));
  return true;
}

}  // namespace vexor::rm::xfile
