/*
 * Brain string built-ins over handle blocks. Destinations must be string handles below the limit,
 * and any other value raises the run-time error box. Sources are read through text_argument, so
 * constant texts can be read but never written. Built-ins that write charge the brain for the
 * bytes they copy before they store.
 */
#include "builtins/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/handle_table.h"
#include "builtins/runtime_error.h"
#include "core/engine_state.h"

namespace vexor {

namespace {

// Beyond this many decimals every digit of a double's exact expansion is 0.
constexpr int32_t kExactDecimals = 1100;

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base, so any non-digit ends the digit loop of text_number.
  return 99;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The block a string-writing built-in writes: null, with the run-time error
// box shown, when `dst` is not a handle below 8192; null without a word when
// its slot is empty.
const HandleBlock* string_destination(int32_t dst, std::string_view instruction) {
  // The unsigned cast makes negative handles fail the same test as handles at or above the limit.
  if (static_cast<uint32_t>(dst) >= kStringHandleLimit) {
    string_variable_error(instruction);
    return nullptr;
  }
  return handle_table().block(dst);
}

}  // namespace

void string_variable_error(std::string_view instruction) {
  std::string text = "First parameter of ";
  text += instruction;
  text += "() instruction must be a string variable, not a constant string.";
  runtime_error_box(text);
}

int32_t text_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // A leading 0 switches to octal, and 0x counts as hex only when a hex digit follows. So "0x1F"
  // reads 31, "017" reads 15, and "0xZ" reads 0 because the x ends the octal digits.
  if (i < text.size() && text[i] == '0') {
    base = 8;
    if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digit_value(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  uint64_t value = 0;
  for (; i < text.size() && digit_value(text[i]) < base; ++i) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit_value(text[i]));
    // Too large, with or without a sign: all 32 bits set.
    if (value > UINT32_MAX) return -1;
  }
  uint32_t result = static_cast<uint32_t>(value);
  // The minus sign negates in 32 bits: " -5" gives 4294967291 unsigned, which is -5 as a signed
  // value.
  return static_cast<int32_t>(negative ? 0u - result : result);
}

std::string decimal_text(int32_t value, int32_t decimals, size_t max_chars) {
  double number = value;
  int precision = 6;
  if (decimals > 0) {
    // For example, 1234 with 2 decimals prints 12.34, while a negative decimals count prints 1234
    // with six decimals as 1234.000000.
    number = value / std::pow(10.0, decimals);
    precision = std::min(decimals, kExactDecimals);
  } else if (decimals == 0) {
    precision = 0;
  }
  // The first call only measures the length. The second writes into a string of that size; the
  // extra byte passed covers snprintf's terminating zero.
  int needed = std::snprintf(nullptr, 0, "%.*f", precision, number);
  std::string text(static_cast<size_t>(needed), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", precision, number);
  // Zeros are appended only up to max_chars, and any longer text is then cut to its first
  // max_chars characters.
  if (text.size() < max_chars && decimals > precision)
    text.append(std::min<size_t>(static_cast<size_t>(decimals - precision), max_chars - text.size()), '0');
  if (text.size() > max_chars) text.resize(max_chars);
  return text;
}

// A negative length makes a string of 0 characters.
VEXOR_BUILTIN(builtin_str_create) { return handle_table().create(int64_t{std::max(a1, 0)} + 1); }

VEXOR_BUILTIN(builtin_str_kill) {
  handle_table().kill(a1);
  return 0;
}

VEXOR_BUILTIN(builtin_str_copy) {
  const HandleBlock* dst = string_destination(a1, "STR_COPY");
  std::string text;
  if (!dst || !text_argument(a2, &text)) return 0;
  int32_t start = a3, length = a4;
  std::string_view copy = text;
  // A negative length copies the whole text, and a start outside the text copies nothing.
  // Otherwise substr clips the length, so "hello" from 1 with length 99 gives "ello".
  if (length >= 0) {
    if (start < 0 || static_cast<size_t>(start) >= text.size())
      copy = {};
    else
      copy = copy.substr(static_cast<size_t>(start), static_cast<size_t>(length));
  }
  block_store_text(*dst, copy);
  return 0;
}

VEXOR_BUILTIN(builtin_str_add) {
  const HandleBlock* dst = string_destination(a1, "STR_ADD");
  std::string text;
  if (!dst || !text_argument(a2, &text)) return 0;
  const std::string_view held = block_text(*dst);
  // The held bytes are charged before the concatenation; when the charge fails, the string is left
  // as it was.
  if (!brain_charge_bytes(held.size())) return 0;
  block_store_text(*dst, std::string(held) + text);
  return 0;
}

VEXOR_BUILTIN(builtin_str_comp) {
  std::string a, b;
  if (!text_argument(a1, &a) || !text_argument(a2, &b)) return 0;
  // A nonzero mode keeps case and folds the order to -1, 0 or 1.
  if (a3 != 0) {
    int order = a.compare(b);  // bytes compare as unsigned values
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  // Without regard to case: the difference of the first differing lower-case
  // bytes, the terminating zero of the shorter text taking part.
  for (size_t i = 0;; ++i) {
    int ca = i < a.size() ? static_cast<unsigned char>(lower(a[i])) : 0;
    int cb = i < b.size() ? static_cast<unsigned char>(lower(b[i])) : 0;
    // For example, "abc" against "ABD" gives 'c' − 'd' = -1, and "ab" against "abc" gives 0 − 'c'
    // = -99.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

VEXOR_BUILTIN(builtin_str_len) {
  std::string text;
  return text_argument(a1, &text) ? static_cast<int32_t>(text.size()) : 0;
}

VEXOR_BUILTIN(builtin_str_chr) {
  if (static_cast<uint32_t>(a1) >= kStringHandleLimit) {
    string_variable_error("STR_CHR");
    return 0;
  }
  if (const HandleBlock* dst = handle_table().block(a1)) {
    // Only the low byte is stored, and code 0 leaves an empty string. The code comes back
    // unchanged even when the slot is empty.
    char c = static_cast<char>(a2 & 0xff);
    block_store_text(*dst, std::string_view(&c, c ? 1 : 0));
  }
  return a2;
}

VEXOR_BUILTIN(builtin_str_num) {
  const HandleBlock* dst = string_destination(a1, "STR_NUM");
  if (!dst || dst->size == 0) return 0;
  // Decimals fill the text with zeros up to the string's size.
  if (!brain_charge_bytes(std::min<uint64_t>(static_cast<uint64_t>(std::max(a3, 0)), dst->size))) return 0;
  // A block of size 6 takes at most 5 characters, so 123456 with 0 decimals stores "12345" and
  // returns 5.
  std::string text = decimal_text(a2, a3, dst->size - 1);
  block_store_text(*dst, text);
  return static_cast<int32_t>(text.size());
}

VEXOR_BUILTIN(builtin_str_val) {
  std::string text;
  return text_argument(a1, &text) ? text_number(text) : 0;
}

VEXOR_BUILTIN(builtin_str_input) {
  // Out-of-range handles return 0 here without the error box, and an empty slot is left unwritten.
  if (static_cast<uint32_t>(a1) >= kStringHandleLimit) return 0;
  if (const HandleBlock* dst = handle_table().block(a1)) block_store_text(*dst, engine().input.text.view());
  return 0;
}

VEXOR_BUILTIN(builtin_str_input_set) {
  std::string text;
  if (!text_argument(a1, &text)) return 0;
  TextInputBuffer& buffer = engine().input.text;
  // One byte of the buffer is held back for the terminating zero written after the copy.
  size_t n = std::min(text.size(), buffer.text.size() - 1);
  std::copy_n(text.begin(), n, buffer.text.begin());
  buffer.text[n] = 0;
  buffer.length = static_cast<int>(n);
  return 0;
}

}  // namespace vexor
