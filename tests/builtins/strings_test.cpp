// String built-ins run through compiled brains: handles and their reuse, the
// copy, append, compare, number and input built-ins, the cut at a string's
// created length, and the run-time error of writing to a constant text.
#include <gtest/gtest.h>

#include <climits>

#include "builtins/data_rig.h"
#include "builtins/strings.h"

namespace vexor::test {
namespace {

// Strings and arrays take handles from one table. h0 gets slot 0 and is killed, so h1 takes 0
// again; h2 gets 1 and the array h3 gets 2. Killing h2 frees 1, which the array h4 reuses before
// h5 gets the new slot 3, so the mark ends one above the highest slot used, at 4.
TEST(StringsTest, HandlesStartAtZeroAndReuseTheLowestFreeSlot) {
  ElementRecord& e = run_data_brain({"h0", "h1", "h2", "h3", "h4", "h5"},
                                    {"h0=str_create(5)", "str_kill(h0)", "h1=str_create(5)", "h2=str_create(5)",
                                     "h3=a_create(4)", "str_kill(h2)", "h4=a_create(1)", "h5=str_create(1)"});
  EXPECT_EQ(local(e, 0), 0);  // first block of the run
  EXPECT_EQ(local(e, 1), 0);  // handle 0 again after its kill
  EXPECT_EQ(local(e, 2), 1);
  EXPECT_EQ(local(e, 3), 2);  // arrays share the slots
  EXPECT_EQ(local(e, 4), 1);  // lowest empty slot below the mark
  EXPECT_EQ(local(e, 5), 3);
  EXPECT_EQ(handle_table().mark(), 4);
}

// a, b and c take slots 0, 1 and 2; killing b, which is below the top, leaves the mark at 3.
TEST(StringsTest, KillAtTheTopLowersTheMarkByOneOnly) {
  ElementRecord& e = run_data_brain({"a", "b", "c", "d"}, {"a=str_create(1)", "b=str_create(1)", "c=str_create(1)",
                                                          "str_kill(b)", "str_kill(c)", "d=str_create(1)"});
  EXPECT_EQ(local(e, 3), 1);
  // Killing 2 lowered the mark to 2, not past the empty slot 1; slot 1 was reused.
  EXPECT_EQ(handle_table().mark(), 2);
}

// One str_copy case: the string is created for 10 characters and first gets before, so each case
// shows the old text is replaced rather than kept in part; it then gets source from start for
// length characters.
struct CopyCase {
  const char* what;
  const char* before;
  const char* source;
  int start, length;
  const char* expected;
};

TEST(StringsTest, CopyTakesAPartOfTheText) {
  // A negative length copies the whole source and ignores the start, so (abc, 2, -1) gives abc. A
  // length past the end stops there, so (4, 10) on abcdef gives ef; a start at or past the end, or
  // below zero, gives an empty text.
  const CopyCase cases[] = {
      {"middle part", "", "abcdef", 2, 3, "cde"},
      {"middle part over a longer text", "xxxxxxxxx", "abcdef", 2, 3, "cde"},
      {"start beyond the end", "zz", "abc", 5, 3, ""},
      {"start at the end", "zz", "abc", 3, 1, ""},
      {"length 0", "zz", "abc", 1, 0, ""},
      {"negative length copies the whole text", "zz", "abc", 2, -1, "abc"},
      {"length past the end", "", "abcdef", 4, 10, "ef"},
      {"negative start", "zz", "abc", -1, 2, ""},
      {"longer than the string is cut", "", "abcdefghijklmnop", 0, -1, "abcdefghij"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ElementRecord& e = run_data_brain(
        {"s"}, {"s=str_create(10)", std::string("str_copy(s,\"") + c.before + "\",0,-1)",
                std::string("str_copy(s,\"") + c.source + "\"," + std::to_string(c.start) + "," +
                    std::to_string(c.length) + ")"});
    EXPECT_EQ(handle_text(local(e, 0)), c.expected);
  }
}

TEST(StringsTest, CopyReadsAStringHandleAndItself) {
  ElementRecord& e = run_data_brain({"s", "t"}, {"s=str_create(10)", "t=str_create(10)", "str_copy(s,\"hello\",0,-1)",
                                                 "str_copy(t,s,1,3)", "str_copy(s,s,2,-1)", "str_copy(s,s,1,2)"});
  // t got ell from s first. Copying into itself then works: (s, s, 2, -1) has a negative length,
  // so s stays hello, and (s, s, 1, 2) leaves el.
  EXPECT_EQ(handle_text(local(e, 1)), "ell");
  EXPECT_EQ(handle_text(local(e, 0)), "el");
}

// Every writer keeps to the created length; the block is exactly n + 1 bytes,
// so a write past it would be caught by the address sanitizer.
TEST(StringsTest, WritersCutAtTheCreatedLength) {
  // Each body makes s write past its room: str_num of 12345 with 2 decimals would give 123.45 but
  // keeps only the 3 created characters, and a negative size makes a string with room for nothing.
  struct Case {
    const char* what;
    std::vector<std::string> body;
    const char* expected;
  } cases[] = {
      {"append past the end", {"s=str_create(4)", "str_add(s,\"abc\")", "str_add(s,\"defgh\")"}, "abcd"},
      {"append to a full string", {"s=str_create(2)", "str_add(s,\"ab\")", "str_add(s,\"c\")"}, "ab"},
      {"append to a string of no characters", {"s=str_create(0)", "str_add(s,\"abc\")"}, ""},
      {"number longer than the string", {"s=str_create(3)", "n=str_num(s,12345,2)"}, "123"},
      {"character into no room", {"s=str_create(0)", "str_chr(s,65)"}, ""},
      {"negative size makes an empty string", {"s=str_create(-5)", "str_add(s,\"abc\")"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // n is only needed by the str_num case.
    ElementRecord& e = run_data_brain({"s", "n"}, c.body);
    EXPECT_EQ(handle_text(local(e, 0)), c.expected);
  }
}

TEST(StringsTest, AppendJoinsTexts) {
  ElementRecord& e = run_data_brain({"s", "t", "n"}, {"s=str_create(20)", "t=str_create(5)", "str_copy(t,\"def\",0,-1)",
                                                      "str_add(s,\"abc\")", "str_add(s,t)", "n=str_len(s)"});
  EXPECT_EQ(handle_text(local(e, 0)), "abcdef");
  EXPECT_EQ(local(e, 2), 6);
}

// u is built one code at a time with str_chr because brain text cannot hold upper case, so it
// holds ABC. Here mode 0 ignores letter case and gives the difference of the first unequal bytes,
// or of a zero against the longer text; modes 1, 2 and 7 give only -1, 0 or 1, and mode 1 keeps
// case, so abc is above ABC. An empty slot compares equal in either place.
TEST(StringsTest, CompareByModes) {
  struct Case {
    const char* a;
    const char* b;
    int mode;
    int expected;
  } cases[] = {
      {"\"abc\"", "u", 0, 0},          // u holds ABC
      {"\"abc\"", "u", 1, 1},
      {"u", "\"abc\"", 1, -1},
      {"\"abc\"", "\"abc\"", 1, 0},
      {"\"abd\"", "\"abc\"", 0, 1},    // 'd' - 'c'
      {"\"ab\"", "\"abc\"", 0, -'c'},  // the shorter text's zero comes first
      {"\"ab\"", "\"abc\"", 7, -1},
      {"\"b\"", "\"abc\"", 2, 1},
      {"e", "\"abc\"", 1, 0},          // e names an empty slot
      {"\"abc\"", "e", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " mode " + std::to_string(c.mode));
    // e is created and killed at once, so its value names a slot that holds nothing.
    ElementRecord& e = run_data_brain(
        {"x", "u", "t", "e"},
        {"u=str_create(3)", "t=str_create(1)", "str_chr(t,65)", "str_add(u,t)", "str_chr(t,66)", "str_add(u,t)",
         "str_chr(t,67)", "str_add(u,t)", "e=str_create(1)", "str_kill(e)",
         std::string("x=str_comp(") + c.a + "," + c.b + "," + std::to_string(c.mode) + ")"});
    EXPECT_EQ(local(e, 0), c.expected);
  }
}

// The value is divided by ten to the number of decimals: 12345 with 2 gives 123.45 and -5 with 3
// gives -0.005. A negative count gives six decimals, and a huge count runs into the string's 35
// characters.
TEST(StringsTest, NumberText) {
  struct Case {
    int32_t value, decimals;
    const char* expected;
  } cases[] = {
      {12345, 2, "123.45"},
      {-7, 0, "-7"},
      {5, -1, "5.000000"},
      {5, 1, "0.5"},
      {-5, 3, "-0.005"},
      {15, 1, "1.5"},
      {2147483647, 0, "2147483647"},
      {INT_MIN, 0, "-2147483648"},
      {1, 20, "0.00000000000000000001"},
      {7, 2000, "0.000000000000000000000000000000000"},  // cut at the string's 35 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.decimals));
    ElementRecord& e = run_data_brain(
        {"s", "n"}, {"s=str_create(35)", "n=str_num(s," + std::to_string(c.value) + "," + std::to_string(c.decimals) + ")"});
    EXPECT_EQ(handle_text(local(e, 0)), c.expected);
    // n is the length of the text actually written, after any cut.
    EXPECT_EQ(local(e, 1), static_cast<int32_t>(std::string(c.expected).size()));
  }
}

// Leading blanks are skipped and reading stops at the first character that does not fit; 0x reads
// hexadecimal and a leading 0 octal, so 09 stops after the 0. Values up to 4294967295 wrap into 32
// bits (4294967294 gives -2, 2147483648 gives INT_MIN); anything larger, of either sign, gives -1.
TEST(StringsTest, ValueOfAText) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"  -12abc", -12}, {"0x1f", 31},         {"abc", 0},  {"010", 8},   {"09", 0},
      {"-5", -5},        {"+7", 7},            {"0x", 0},   {"0xg", 0},   {"", 0},
      {"4294967295", -1}, {"99999999999", -1}, {"4294967294", -2},        {"-0x10", -16},
      {"2147483648", INT_MIN}, {"-99999999999", -1},  // too large gives all bits set, sign or not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ElementRecord& e = run_data_brain({"x"}, {std::string("x=str_val(\"") + c.text + "\")"});
    EXPECT_EQ(local(e, 0), c.expected);
  }
}

TEST(StringsTest, ValueReadsAStringHandleAndOtherBlanks) {
  ElementRecord& e = run_data_brain({"x", "s"}, {"s=str_create(9)", "str_copy(s,\" 42\",0,-1)", "x=str_val(s)"});
  EXPECT_EQ(local(e, 0), 42);
  EXPECT_EQ(text_number("\t\n0X1F"), 31);  // tabs and upper case cannot be written in brain text
}

// A killed handle has length 0, and the low byte of 321 is 321 - 256 = 65, the code of A.
TEST(StringsTest, LengthAndCharacter) {
  ElementRecord& e = run_data_brain({"a", "b", "c", "s", "k"},
                                    {"a=str_len(\"hello\")", "k=str_create(1)", "str_kill(k)", "b=str_len(k)",
                                     "s=str_create(4)", "c=str_chr(s,321)"});
  EXPECT_EQ(local(e, 0), 5);
  EXPECT_EQ(local(e, 1), 0);
  EXPECT_EQ(local(e, 2), 321);                  // the code comes back whole
  EXPECT_EQ(handle_text(local(e, 3)), "A");  // its low byte is stored
}

TEST(StringsTest, TypedTextInAndOut) {
  ElementRecord& e = run_data_brain({"s", "t"}, {"str_input_set(\"typed words\")", "s=str_create(20)", "str_input(s)",
                                                 "t=str_create(3)", "str_input(t)"});
  // str_input_set keeps the text in the engine's input buffer; each later str_input copies it, cut
  // to the receiving string's room, so t, created for 3 characters, gets typ.
  EXPECT_EQ(engine().input.text.view(), "typed words");
  EXPECT_EQ(handle_text(local(e, 0)), "typed words");
  EXPECT_EQ(handle_text(local(e, 1)), "typ");
}

TEST(StringsTest, WritingToAConstantTextIsARunTimeError) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"str_copy(\"abc\",\"x\",0,-1)",
       "First parameter of STR_COPY() instruction must be a string variable, not a constant string."},
      {"str_add(\"abc\",\"x\")", "First parameter of STR_ADD() instruction must be a string variable, not a constant string."},
      {"str_chr(\"abc\",65)", "First parameter of STR_CHR() instruction must be a string variable, not a constant string."},
      {"str_num(\"abc\",1,0)", "First parameter of STR_NUM() instruction must be a string variable, not a constant string."},
  };
  // Each case starts with no message boxes; a constant first argument must raise exactly one box
  // and set the exit code to INT32_MIN, while a brain that runs without error leaves -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    clear_boxes();
    run_data_brain({"x"}, {c.line});
    ASSERT_EQ(engine().message_boxes.size(), 1u);
    EXPECT_EQ(engine().message_boxes[0], c.message);
    EXPECT_EQ(engine().exit_code, INT32_MIN);
  }
  clear_boxes();
}

TEST(StringsTest, AnEmptySlotIsNoError) {
  const char* lines[] = {"str_copy(9,\"x\",0,-1)", "str_add(9,\"x\")", "str_chr(9,65)", "str_num(9,1,0)",
                         "str_copy(s,9,0,-1)", "str_add(s,9)"};
  // Handle 9 is never created in this brain, whose first handle is 0, so it names an empty slot;
  // as target or source it raises no message and s keeps its text.
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    clear_boxes();
    ElementRecord& e = run_data_brain({"s"}, {"s=str_create(5)", "str_copy(s,\"keep\",0,-1)", line});
    EXPECT_TRUE(engine().message_boxes.empty());
    EXPECT_EQ(engine().exit_code, -1);
    EXPECT_EQ(handle_text(local(e, 0)), "keep");
  }
}

}  // namespace
}  // namespace vexor::test
