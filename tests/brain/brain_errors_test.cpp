// Compile errors of the front end and the expression compiler, word for word,
// with the line context that reports them.
#include <gtest/gtest.h>

#include <string>

#include "brain/brain_compiler.h"
#include "core/arena.h"
#include "brain_rig.h"

namespace vexor::test {
namespace {

// Each row compiles a brain that must fail, and states the whole error text. The text is the
// offending line, its 1-based number in brackets, a '|' and the message. Nesting errors that are
// found only at the end carry no line part. The rows show that the quoted line is lower-cased and
// that quoted text comes back as "..". engine_table chooses the engine's built-ins instead of the
// test table.
struct ErrorCase {
  const char* what;
  std::vector<std::string> lines;
  std::string expected;
  bool engine_table = false;  // compile against the engine's own built-ins
};

// Builds "x=1" followed by `operations` copies of "+1". For example, 2 gives "x=1+1+1". The tests
// accept 1024 operations and refuse 1025.
std::string repeat_operation(int operations) {
  std::string text = "x=1";
  for (int i = 0; i < operations; ++i) text += "+1";
  return text;
}

// x=f(f(...f(1)...)) with `calls` opening texts f( (each may hold more).
std::string nested_calls(int calls, const std::string& open) {
  // For example, calls=2 with "twice(" gives "x=twice(twice(1))". With "twice(1+" it gives
  // "x=twice(1+twice(1+1))". Each open text holds exactly one '(', so one ')' per call closes the
  // line.
  std::string text = "x=";
  for (int i = 0; i < calls; ++i) text += open;
  text += "1";
  text.append(static_cast<size_t>(calls), ')');
  return text;
}

// The " (2)" is fixed because every nested-call case puts the statement on the second line, after
// "var x".
std::string too_many_values(const std::string& line) {
  return line + " (2)|Too many intermediate values in one line (1024 at most)!";
}

// Gives "var v0" up to "var v<count-1>". The tests accept 127 declarations and refuse 128; the
// refusal text carries no line part.
std::vector<std::string> declarations(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("var v" + std::to_string(i));
  return lines;
}

// Gives "l0:" up to "l<count-1>:". The tests accept 102 labels, and the 103rd line is named in the
// refusal.
std::vector<std::string> labels(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("l" + std::to_string(i) + ":");
  return lines;
}

// The table is built once, on first use, in a function-local static, so the long nested-call
// strings are made only once. The duplicate-label row shows that label names compare without
// regard to case: "Here:" clashes with "here:". The undefined-label row shows that the blank after
// goto stays part of the name (' loop').
const std::vector<ErrorCase>& error_cases() {
  static const std::vector<ErrorCase> cases = {
      {"too many variables", declarations(128), "Too many variables defined!"},
      {"label of 17 characters", {"goto abcdefghijklmnopq"},
       "goto abcdefghijklmnopq (1)|Labels can't be longer than 16 characters"},
      {"label line of 17 characters", {"abcdefghijklmnopq:"},
       "abcdefghijklmnopq: (1)|Labels can't be longer than 16 characters"},
      {"duplicate label", {"here:", "var x", "Here:"}, "here: (3)|Label already defined"},
      {"too many labels", labels(103), "l102: (103)|Too many labels (102 per brain at most)!"},
      {"undefined label", {"var x", "goto  loop", "loop:"}, "goto  loop (2)|Label ' loop' not defined"},
      {"undefined subroutine", {"gosub nowhere"}, "gosub nowhere (1)|Label 'nowhere' not defined"},
      {"crossed brackets", {"var x", "x = twice([1)]"}, "x = twice([1)] (2)|Brackets nesting error!"},
      {"unclosed bracket", {"var x", "x=[1"}, "x=[1 (2)|Brackets nesting error!"},
      {"else without if", {"var x", "else"}, "If...endif nesting error!"},
      {"endif without if", {"endif"}, "If...endif nesting error!"},
      {"if still open at the end", {"var x", "if x", "x=1"}, "If...endif nesting error!"},
      {"unknown function", {"var x", "x=nothere(1)"}, "x=nothere(1) (2)|Unknown function/instruction 'nothere'!"},
      {"variable used as a function", {"var x", "x=x(1)"}, "x=x(1) (2)|Unknown function/instruction 'x'!"},
      {"round brackets for grouping", {"var x", "var a", "var b", "x=(a+b)*2"},
       "x=(a+b)*2 (4)|Square brackets '[' exected but round brackets '(' found instead!"},
      {"too few arguments", {"sub2(1)"}, "sub2(1) (1)|'sub2' requires 2 parameter(s)!"},
      {"random with one argument", {"var x", "x=Random(1)"}, "x=random(1) (2)|'random' requires 2 parameter(s)!", true},
      {"label of 17 characters after gosub", {"gosub abcdefghijklmnopq"},
       "gosub abcdefghijklmnopq (1)|Labels can't be longer than 16 characters"},
      {"else written with a blank before any if", {"var x", "el se"}, "If...endif nesting error!"},
      {"end if written with a blank before any if", {"end if"}, "If...endif nesting error!"},
      {"empty value of an unknown name", {"var x", "y="}, "y= (2)|Unknown symbol 'y'!"},
      {"arguments to a function of none", {"seven(1)"}, "seven(1) (1)|'seven' requires 0 parameter(s)!"},
      {"unknown argument", {"var x", "x = rec5(\"Hi\", 1, 2, 3, ZZ)"},
       "x = rec5(\"..\", 1, 2, 3, zz) (2)|Unknown parameter 'zz'!"},
      {"group alone as an argument", {"twice([1])"}, "twice([1]) (1)|Unknown parameter '[1]'!"},
      {"decimals without a unit", {"var x", "x=1.5"}, "x=1.5 (2)|Unknown symbol '1.5'!"},
      {"unit literal without leading digit", {"var x", "x=.5mt"}, "x=.5mt (2)|Unknown symbol '.5mt'!"},
      {"bad hexadecimal", {"var x", "x=0x1g"}, "x=0x1g (2)|Unknown symbol '0x1g'!"},
      {"unknown variable", {"var x", "x=y+1"}, "x=y+1 (2)|Unknown symbol 'y'!"},
      {"element#0", {"var x", "x=element#0"}, "x=element#0 (2)|Unknown symbol 'element#0'!"},
      {"element with a suffix", {"var x", "x=elementfoo"}, "x=elementfoo (2)|Unknown symbol 'elementfoo'!"},
      {"element on the right", {"var x", "x=1024+element"}, "x=1024+element (2)|Variable 'element' must be left operand"},
      {"operation without right operand", {"var x", "var a", "x=a*"},
       "x=a* (3)|Variable (or value, or function) expected: a*"},
      {"leading minus in a condition", {"var a", "var b", "if -a < b", "endif"}, "if -a < b (3)|Unknown symbol ''!"},
      {"or without its blanks", {"var a", "var b", "if a=1or b=2", "endif"}, "if a=1or b=2 (3)|Unknown symbol '1orb'!"},
      {"assignment to a number", {"5=3"}, "5=3 (1)|Unknown symbol '5'!"},
      {"assignment to element", {"element=3"}, "element=3 (1)|Unknown symbol 'element'!"},
      {"assignment to a call", {"seven()=3"}, "seven()=3 (1)|Unknown symbol 'seven()'!"},
      {"text after an operand", {"var x", "x=[1]2"}, "x=[1]2 (2)|Unknown symbol '@02'!"},
      {"lone LF keeps one line", {"var x", "x=2\nx=3"}, "x=2\nx=3 (2)|Unknown symbol '2\nx'!"},
      {"too many intermediate values", {"var x", repeat_operation(1025)},
       repeat_operation(1025) + " (2)|Too many intermediate values in one line (1024 at most)!"},
      // Each call takes a temporary; deep nesting is refused as soon as they
      // run out, not after a rescan of the line per call.
      {"1025 nested calls", {"var x", nested_calls(1025, "twice(")}, too_many_values(nested_calls(1025, "twice("))},
      {"8000 nested calls", {"var x", nested_calls(8000, "twice(")}, too_many_values(nested_calls(8000, "twice("))},
      {"8000 nested calls with operations", {"var x", nested_calls(8000, "twice(1+")},
       too_many_values(nested_calls(8000, "twice(1+"))},
      {"100000 nested calls with operations", {"var x", nested_calls(100000, "twice(1+")},
       too_many_values(nested_calls(100000, "twice(1+"))},
  };
  return cases;
}

// Each case gets a fresh rig, so no labels, variables or code position carry over between cases.
// SCOPED_TRACE names the failing row.
TEST(BrainErrorsTest, MessagesAreExact) {
  for (const ErrorCase& ec : error_cases()) {
    SCOPED_TRACE(ec.what);
    // engine_builtin_table is needed for names such as random, which the test table lacks.
    BrainRig rig(ec.engine_table ? engine_builtin_table() : test_builtin_table());
    EXPECT_FALSE(rig.compile(ec.lines));
    EXPECT_EQ(rig.error(), ec.expected);
  }
}

// Each edge sits exactly at a limit that error_cases refuses one step further, so together they
// fix both sides of every limit.
TEST(BrainErrorsTest, LimitsAreAcceptedUpToTheirEdge) {
  struct Edge {
    const char* what;
    std::vector<std::string> lines;
    bool engine_table = false;
  } edges[] = {
      {"127 variables", declarations(127)},
      {"102 labels", labels(102)},
      {"label of 16 characters", {"abcdefghijklmnop:", "goto abcdefghijklmnop"}},
      {"1024 intermediate values", {"var x", repeat_operation(1024)}},
      {"1024 nested calls", {"var x", nested_calls(1024, "twice(")}},
      {"built-in name in mixed case", {"var x", "x=Abs(-5)"}, true},
      {"built-in of no arguments", {"var x", "x=first_element()"}, true},
      {"random with two arguments", {"var x", "x=random(1,6)"}, true},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    BrainRig rig(e.engine_table ? engine_builtin_table() : test_builtin_table());
    EXPECT_TRUE(rig.compile(e.lines)) << rig.error();
  }
}

// The file name in the message is only the text after the last '/', '\\' or ':' of the path, so
// "BR:AIN01.bra" is reported as "AIN01.bra".
TEST(BrainErrorsTest, MissingBrainNamesTheFile) {
  BrainRig rig;
  EXPECT_FALSE(compile_brain_file(rig.compiler(), "/no/such/folder\\BR:AIN01.bra", nullptr));
  EXPECT_EQ(rig.error(), "Brain not found (AIN01.bra)!");
}

// The buffer is large: the brains before this one are stood for by moving
// the code position close to its end.
TEST(BrainErrorsTest, CodeBufferOverflowStopsTheBrain) {
  // The statement is repeated 13000 times. At 11 bytes or more each, that is at least 143000
  // bytes, which is more than the 131072 bytes left before the end of the buffer.
  std::vector<std::string> lines = {"var x"};
  for (int i = 0; i < 13000; ++i) lines.push_back("x=x*3+1");
  BrainRig rig;
  // A statement keeping x in a register is over 10 bytes in any code mode.
  rig.compiler().code.pos = static_cast<uint32_t>(kCodeBufferBytes) - 131072;
  EXPECT_FALSE(rig.compile(lines));
  const std::string full = "Brain code buffer full (" + std::to_string(kCodeBufferBytes) + " bytes for all brains)!";
  // Only the start and the end of the message are checked, because the line number where the
  // buffer fills depends on the code mode's statement size.
  EXPECT_TRUE(rig.error().ends_with(")|" + full)) << rig.error();
  EXPECT_TRUE(rig.error().starts_with("x=x*3+1 (")) << rig.error();
}

TEST(BrainErrorsTest, TheLastBytesOfTheCodeBufferRun) {
  BrainRig rig;
  // 64 bytes are left, which is enough for the declaration, one increment and the return. The run
  // proves that code placed in the buffer's last bytes executes and stores 41+1=42 into local 0.
  rig.compiler().code.pos = static_cast<uint32_t>(kCodeBufferBytes) - 64;
  ASSERT_TRUE(rig.compile({"var x", "x=x+1"})) << rig.error();
  ElementRecord& e = fresh_element();
  local(e, 0) = 41;
  rig.run(e);
  EXPECT_EQ(local(e, 0), 42);
}

TEST(BrainErrorsTest, DeclarationAnywhereServesEveryLine) {
  BrainRig rig;
  // speed is used before it is declared, and "VAR Speed" matches it regardless of case. The result
  // stays 42 rather than 5, so the "= 5" on the declaration stores nothing when the brain runs.
  ASSERT_TRUE(rig.compile({"speed=speed+1", "VAR Speed = 5"})) << rig.error();
  ElementRecord& e = fresh_element();
  local(e, 0) = 41;
  rig.run(e);
  EXPECT_EQ(local(e, 0), 42);
}

TEST(BrainErrorsTest, EditorModeRunsOnlyEditorLines) {
  BrainRig rig;
  // In editor mode the compile succeeds despite an unknown function, an undefined label and an
  // unclosed if. Only the line ending in "editor" with a known call is run, as calls==1 shows.
  rig.compiler().editor_mode = true;
  ASSERT_TRUE(rig.compile({"var x", "x=5", "rec5(1, 2, x, \"t\", element) editor", "rec5(9,9,9,9,9)",
                           "nothere(1) editor", "goto nowhere", "if x", "else"}))
      << rig.error();
  ElementRecord& e = fresh_element();
  // The record is cleared so that calls counts this run alone.
  last_call() = {};
  rig.run(e);
  EXPECT_EQ(local(e, 0), 0) << "assignments are skipped";
  EXPECT_EQ(last_call().calls, 1);
  EXPECT_EQ(last_call().args[0], 1);
  EXPECT_EQ(last_call().args[1], 2) << "numbers after a blank still count";
  EXPECT_EQ(last_call().args[2], 0) << "variables read as 0";
  EXPECT_EQ(last_call().args[3], 0) << "a text after a blank reads as 0";
  EXPECT_EQ(last_call().args[4], 0) << "element after a blank reads as 0";
}

}  // namespace
}  // namespace vexor::test
