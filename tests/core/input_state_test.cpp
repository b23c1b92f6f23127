/*
 * Feeds built window messages to InputState and checks its 16-entry key ring, the typed-text
 * buffer and the stored wheel value. read_key takes the oldest entry, returns its scan code and
 * puts its character in current.text.
 */
#include <gtest/gtest.h>

#include "platform/window/window.h"
#include "core/input_state.h"

namespace vexor {
namespace {

using platform::WindowMessage;

// char_follows tells the state that a character message for this key is coming, so the key-down
// itself does not take a ring entry.
WindowMessage key_down(int scan, bool char_follows = false) {
  return {WindowMessage::Kind::kKeyDown, scan, 0, char_follows, 0};
}
WindowMessage character(int ch, int scan) { return {WindowMessage::Kind::kCharacter, scan, ch, false, 0}; }

TEST(KeyRing, WrapsAndOverwritesItsOldestEntries) {
  InputState in;
  // 20 keys into 16 entries: the first four are lost.
  for (int i = 0; i < 20; ++i) in.on_message(key_down(30 + i));
  for (int i = 4; i < 20; ++i) EXPECT_EQ(in.read_key(), 30 + i);
  EXPECT_EQ(in.read_key(), 0);
  EXPECT_EQ(in.current.text[0], 0);
  // After wrapping, the ring keeps working in order.
  in.on_message(key_down(1));
  in.on_message(key_down(28));
  EXPECT_EQ(in.read_key(), 1);
  EXPECT_EQ(in.read_key(), 28);
}

// One entry holds both the scan code from the key-down and the character from the message after
// it, so the key reads back only once.
TEST(KeyRing, KeyDownWithAWaitingCharacterLeavesTheEntryToTheCharacter) {
  InputState in;
  in.on_message(key_down(30, true));
  in.on_message(character('a', 30));
  EXPECT_EQ(in.read_key(), 30);
  EXPECT_STREQ(in.current.text, "a");
  EXPECT_EQ(in.read_key(), 0);
  EXPECT_EQ(in.keys.entries[0], 0x1E0061u);  // character in bits 0-7, scan code in 16-23
}

// Scan code 99 is passed each time, yet the digits '1' to '0' read back as 2 to 11, so the code
// comes from the character.
TEST(KeyRing, DigitsGetFixedScanCodesWhateverTheLayout) {
  InputState in;
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) in.on_message(character(digits[i], 99));
  for (int expect = 2; expect <= 11; ++expect) EXPECT_EQ(in.read_key(), expect);
}

// The buffer holds 8191 characters and a terminating zero; of 8200 typed, the last nine are
// dropped, and a backspace on an empty buffer does nothing.
TEST(TextInput, Keeps8191CharactersAndIgnoresBackspaceWhenEmpty) {
  InputState in;
  in.on_message(character(8, 14));
  EXPECT_EQ(in.text.length, 0);
  for (int i = 0; i < 8200; ++i) in.on_message(character('a' + i % 26, 30));
  EXPECT_EQ(in.text.length, 8191);
  EXPECT_EQ(in.text.text[8190], 'a' + 8190 % 26);
  EXPECT_EQ(in.text.text[8191], 0);
  in.on_message(character(8, 14));
  EXPECT_EQ(in.text.length, 8190);
  in.on_message(character(13, 28));  // control characters are not text
  EXPECT_EQ(in.text.length, 8190);
}

// A wheel delta of 120 is stored as -120.
TEST(MouseWheel, StoresTheNegatedDelta) {
  InputState in;
  in.on_message({WindowMessage::Kind::kWheel, 0, 0, false, 120});
  EXPECT_EQ(in.mouse_wheel, -120);
}

}  // namespace
}  // namespace vexor
