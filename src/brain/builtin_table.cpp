/*
 * Writes a row as "R|name|N|F|", turning each number into one character counted up from '0'.
 */
#include "brain/builtin_table.h"

namespace vexor {

std::string builtin_row_text(const BuiltinRow& row) {
  std::string text;
  text += static_cast<char>('0' + row.r);
  text += '|';
  text += row.name;
  text += '|';
  text += static_cast<char>('0' + row.args);
  text += '|';
  text += static_cast<char>('0' + row.f);
  text += '|';
  return text;
}

}  // namespace vexor
