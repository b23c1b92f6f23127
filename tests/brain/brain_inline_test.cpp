// Built-ins the optimising code computes in line instead of calling: for
// edge-case arguments (the ends of the 32-bit range, -1, 0, 1, equal and
// reversed bounds) and every shape an argument can take in generated code,
// brains compiled both ways give what the engine's handler returns when
// called directly.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "brain_rig.h"
#include "core/arena.h"

namespace vexor::test {
namespace {

// u and s reinterpret a value between signed and unsigned 32-bit without changing its bits, so
// expectations can wrap modulo 2^32 like the generated code instead of overflowing a signed int;
// for example s(0u - u(INT_MIN)) is INT_MIN again.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
int32_t s(uint32_t v) { return static_cast<int32_t>(v); }

// Last argument test_noted received; the edge-case test sets it before each run, and the
// kept-variable test compares it with the sum its brain passes to noted.
int32_t g_noted = 0;
// An ordinary call amid the inlined ones: returns its argument and keeps it.
VEXOR_BUILTIN(test_noted) {
  g_noted = a1;
  return a1;
}

// Linear search by exact name. On a miss it records a non-fatal failure and still returns a
// reference (row 0), so the caller goes on running, against the wrong row.
const BuiltinRow& engine_row(std::string_view name) {
  for (const BuiltinRow& b : engine_builtin_table())
    if (b.name == name) return b;
  ADD_FAILURE() << "no row " << name;
  return engine_builtin_table()[0];
}

// The engine's inlined rows and `noted`.
std::span<const BuiltinRow> inline_table() {
  // Built once, as a function-local static. The returned span points into this vector, so it stays
  // valid for every rig. `noted` is row 0, and the engine's inline-marked rows follow it in the
  // engine's own order.
  static const std::vector<BuiltinRow> rows = [] {
    std::vector<BuiltinRow> r = {{"noted", 1, 0, 0, test_noted}};
    for (const BuiltinRow& b : engine_builtin_table())
      if (b.pure != BuiltinInline::kNone) r.push_back(b);
    return r;
  }();
  return rows;
}

// Fourteen edge values, so a three-argument row runs 14 * 14 * 14 = 2744 argument triples per code
// mode in the edge-case test.
constexpr int32_t kEdges[] = {INT_MIN, INT_MIN + 1, -1000, -512, -2, -1, 0,
                              1,       2,           511,   512,  1000, INT_MAX - 1, INT_MAX};

// INT_MIN is written as the bit pattern 0x80000000 instead of a negated decimal; every other
// value, negatives included, goes through std::to_string.
std::string literal(int32_t v) { return v == INT_MIN ? "0x80000000" : std::to_string(v); }

// One result variable of the test brain: its statements and what the
// handler gives for the same arguments.
struct Shape {
  // Label printed when a result differs.
  const char* what;
  std::vector<std::string> lines;  // the result goes to `r`
  // Recomputes the shape's result from a, b, c and the running element's address by calling the
  // row's handler the way the brain text does; the unused fourth and fifth handler arguments are
  // always 0.
  std::function<int32_t(int32_t a, int32_t b, int32_t c, int32_t self)> expect;
};

// Every shape for `row`; its arguments are a, b and c as far as it takes
// them.
std::vector<Shape> shapes(const BuiltinRow& row) {
  // call keeps only the first n argument texts, so for a one-argument row call("a", "b", "c")
  // becomes "abs(a)", and the handler's extra arguments see whatever the expectation passes.
  const int n = row.args;
  const BuiltinHandler h = row.handler;
  auto call = [&](const std::string& first, const std::string& second, const std::string& third) {
    std::string t = std::string(row.name) + "(" + first;
    if (n > 1) t += "," + second;
    if (n > 2) t += "," + third;
    return t + ")";
  };
  // Negation done unsigned, so neg(INT_MIN) wraps to INT_MIN instead of overflowing.
  auto neg = [](int32_t v) { return s(0u - u(v)); };
  std::vector<Shape> out;
  out.push_back({"variables", {"r=" + call("a", "b", "c")},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(a, b, c, 0, 0, self); }});
  // Each bracketed expression leaves its variable's value unchanged but is an expression rather
  // than a plain variable.
  out.push_back({"values in registers", {"r=" + call("[a+0]", "[b*1]", "[c-0]")},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(a, b, c, 0, 0, self); }});
  out.push_back({"negated variables", {"r=" + call("-a", "-b", "-c")},
                 [h, neg](int32_t a, int32_t b, int32_t c, int32_t self) {
                   return h(neg(a), neg(b), neg(c), 0, 0, self);
                 }});
  // The expectation moves c to the handler's first argument, matching the text call("c", "a",
  // "b").
  out.push_back({"arguments in another order", {"r=" + call("c", "a", "b")},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(c, a, b, 0, 0, self); }});
  out.push_back({"one variable in every place", {"r=" + call("a", "a", "a")},
                 [h](int32_t a, int32_t, int32_t, int32_t self) { return h(a, a, a, 0, 0, self); }});
  // Constant bounds, as brains mostly write them: in order, equal, reversed
  // and the widest.
  const std::pair<int32_t, int32_t> bounds[] = {{0, 10}, {10, 0}, {5, 5}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN},
                                                {-1, -1}};
  // The constant shapes need at least a second argument, so one-argument rows get none of them.
  // For limit and {INT_MIN, INT_MAX} the text is "r=limit(a,0x80000000,2147483647)".
  for (const auto& bound : bounds) {
    if (n < 2) break;
    const int32_t k1 = bound.first, k2 = bound.second;  // named, so lambdas can capture them
    // For a two-argument row, call drops k2 from the text, while the expectation still hands k2 to
    // the handler as its third argument.
    out.push_back({"constants after the first", {"r=" + call("a", literal(k1), literal(k2))},
                   [h, k1, k2](int32_t a, int32_t, int32_t, int32_t self) { return h(a, k1, k2, 0, 0, self); }});
    out.push_back({"a constant first", {"r=" + call(literal(k1), "b", "c")},
                   [h, k1](int32_t, int32_t b, int32_t c, int32_t self) { return h(k1, b, c, 0, 0, self); }});
  }
  // noted returns its argument unchanged, so wrapping the inlined call leaves the expected value
  // as it is, but puts an ordinary call straight after it.
  out.push_back({"the result as a call's argument", {"r=noted(" + call("a", "b", "c") + ")"},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(a, b, c, 0, 0, self); }});
  // noted(a) yields a, so the handler still sees a as its first argument.
  out.push_back({"a call's result as an argument", {"r=" + call("noted(a)", "b", "c")},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(a, b, c, 0, 0, self); }});
  // The inner call's result becomes the outer call's first argument, and the handler is applied
  // twice in the same way.
  out.push_back({"nested", {"r=" + call(call("a", "b", "c"), "b", "c")},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) {
                   return h(h(a, b, c, 0, 0, self), b, c, 0, 0, self);
                 }});
  // The expectation encodes multiplication binding tighter than addition, computed unsigned so
  // that every overflow wraps: (a xor 5) + h(b, c, a) * (c - 1).
  out.push_back({"amid other values", {"r=[a xor 5]+" + call("b", "c", "a") + "*[c-1]"},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) {
                   return s(u(a ^ 5) + u(h(b, c, a, 0, 0, self)) * (u(c) - 1u));
                 }});
  // r stays 7 unless the call's result is non-zero, in which case the body sets it to 1.
  out.push_back({"as a condition", {"r=7", "if " + call("a", "b", "c"), "r=1", "endif"},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) {
                   return h(a, b, c, 0, 0, self) != 0 ? 1 : 7;
                 }});
  // A signed comparison of the call's result against b: r is 1 when it is less, otherwise 0.
  out.push_back({"compared in a condition", {"r=0", "if " + call("a", "b", "c") + "<b", "r=1", "endif"},
                 [h](int32_t a, int32_t b, int32_t c, int32_t self) { return h(a, b, c, 0, 0, self) < b ? 1 : 0; }});
  // `element` is the running record's address, which the expectation takes as self. `element#1` is
  // expected to be one ElementRecord further on, at self + sizeof(ElementRecord).
  out.push_back({"the element's address", {"r=" + call("element", "b", "element#1")},
                 [h](int32_t, int32_t b, int32_t, int32_t self) {
                   return h(self, b, s(u(self) + sizeof(ElementRecord)), 0, 0, self);
                 }});
  return out;
}

// Brain text with the shapes in the same order as their result variables r0, r1, and so on.
struct InlineBrain {
  std::string text;
  std::vector<Shape> shapes;
};

// Variables a, b, c, then one result per shape, each statement writing the
// shared `r` first and copying it, so the kept-variable write-back is used.
InlineBrain inline_brain(const BuiltinRow& row) {
  InlineBrain brain;
  brain.shapes = shapes(row);
  // a, b, c and r are variables 0 to 3, so shape m's result variable r<m> is variable 4 + m, which
  // the test reads back.
  std::vector<std::string> lines = {"var a", "var b", "var c", "var r"};
  for (size_t i = 0; i < brain.shapes.size(); ++i) lines.push_back("var r" + std::to_string(i));
  for (size_t i = 0; i < brain.shapes.size(); ++i) {
    for (const std::string& l : brain.shapes[i].lines) lines.push_back(l);
    // Copying r into its own variable straight after the shape's lines keeps each result while the
    // next shape reuses r.
    lines.push_back("r" + std::to_string(i) + "=r");
  }
  brain.text = join_lines(lines);
  return brain;
}

class InlineBuiltinTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InlineBuiltinTest, GivesTheHandlersResultForEdgeArguments) {
  const BuiltinRow& row = engine_row(GetParam());
  ASSERT_NE(row.pure, BuiltinInline::kNone) << row.name << " is not marked for inlining";
  InlineBrain brain = inline_brain(row);
  for (BrainCodeMode mode : kBothModes) {
    BrainRig rig(inline_table(), mode);
    ASSERT_TRUE(rig.compile_text(brain.text)) << rig.error() << "\n" << brain.text;
    // Unused argument positions loop once, so a one-argument row runs 14 cases, a two-argument row
    // 196 and a three-argument row 2744.
    const int firsts = row.args > 0 ? static_cast<int>(std::size(kEdges)) : 1;
    const int seconds = row.args > 1 ? static_cast<int>(std::size(kEdges)) : 1;
    const int thirds = row.args > 2 ? static_cast<int>(std::size(kEdges)) : 1;
    for (int i = 0; i < firsts; ++i) {
      for (int j = 0; j < seconds; ++j) {
        for (int k = 0; k < thirds; ++k) {
          const int32_t a = kEdges[i], b = kEdges[j], c = kEdges[k];
          // Each case clears record 5 again, so no value left by the previous run can match by
          // accident; self is that record's arena value.
          ElementRecord& e = fresh_element(5);
          const int32_t self = arena_value(&e);
          // Variables 0 to 2 are a, b and c in declaration order.
          local(e, 0) = a;
          local(e, 1) = b;
          local(e, 2) = c;
          // Set before every run; this test does not read it afterwards.
          g_noted = 0x5eed;
          rig.run(e);
          for (size_t m = 0; m < brain.shapes.size(); ++m) {
            const Shape& shape = brain.shapes[m];
            const int32_t want = shape.expect(a, b, c, self);
            // Stops at the first wrong result, naming the mode, the row, the shape and its last
            // statement.
            ASSERT_EQ(local(e, 4 + static_cast<int>(m)), want)
                << mode_name(mode) << " " << row.name << ", " << shape.what << ": " << shape.lines.back()
                << " with a=" << a << " b=" << b << " c=" << c;
          }
          // Only a is checked; the shapes never assign a, b or c.
          EXPECT_EQ(local(e, 0), a) << "the arguments' variables are left alone";
        }
      }
    }
  }
}

// Every argument a constant: the value is worked out while compiling.
TEST_P(InlineBuiltinTest, ConstantArgumentsGiveTheHandlersResult) {
  const BuiltinRow& row = engine_row(GetParam());
  constexpr int32_t kValues[] = {INT_MIN, -1, 0, 1, INT_MAX};
  // The Cartesian product of kValues, one argument at a time: starting from one empty case, each
  // argument multiplies the count by 5, so three arguments give 125 cases and zero arguments give
  // the single call with no arguments.
  std::vector<std::vector<int32_t>> cases = {{}};
  for (int arg = 0; arg < row.args; ++arg) {
    std::vector<std::vector<int32_t>> longer;
    for (const auto& prefix : cases) {
      for (int32_t v : kValues) {
        longer.push_back(prefix);
        longer.back().push_back(v);
      }
    }
    cases = longer;
  }
  // r is variable 0, so case i's result variable r<i> is variable 1 + i, which the checks read.
  std::string text = "var r";
  for (size_t i = 0; i < cases.size(); ++i) text += "\r\nvar r" + std::to_string(i);
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string args;
    for (int32_t v : cases[i]) args += (args.empty() ? "" : ",") + literal(v);
    text += "\r\nr" + std::to_string(i) + "=" + std::string(row.name) + "(" + args + ")";
  }
  // Three-argument rows give 125 cases, within this bound.
  ASSERT_LE(cases.size(), 126u);
  for (BrainCodeMode mode : kBothModes) {
    BrainRig rig(inline_table(), mode);
    ASSERT_TRUE(rig.compile_text(text)) << rig.error();
    ElementRecord& e = fresh_element(5);
    rig.run(e);
    for (size_t i = 0; i < cases.size(); ++i) {
      // Arguments the row does not take are passed to the handler as 0.
      int32_t v[3] = {0, 0, 0};
      for (size_t k = 0; k < cases[i].size(); ++k) v[k] = cases[i][k];
      EXPECT_EQ(local(e, 1 + static_cast<int>(i)), row.handler(v[0], v[1], v[2], 0, 0, arena_value(&e)))
          << mode_name(mode) << " " << row.name << "(" << v[0] << "," << v[1] << "," << v[2] << ")";
    }
  }
}

// Each instance is named after its parameter string, so a failure names the built-in.
INSTANTIATE_TEST_SUITE_P(PureBuiltins, InlineBuiltinTest,
                         ::testing::Values("abs", "absolute_value", "between", "limit", "wrap", "divide",
                                           "multiply", "sum", "subtract", "factor_512"),
                         [](const auto& info) { return std::string(info.param); });

// Kept variables stay in their registers across an inlined call: one the
// call's arguments read and one it does not both end up right, and the
// ordinary call after them sees the record current.
TEST(InlineBuiltinTest, KeptVariablesSurviveInlinedCalls) {
  // Declaration order makes a, b, c and d variables 0 to 3. The expectations below replay each
  // statement in order with the engine handlers.
  const std::string text = join_lines({"var a", "var b", "var c", "var d", "a=a+1", "b=limit(a,0,c)",
                                       "c=wrap(b+a,-3,3)", "d=between(a,b,c)+abs(d)", "noted(a+b+c+d)"});
  for (BrainCodeMode mode : kBothModes) {
    // INT_MAX makes a=a+1 wrap to INT_MIN, which then goes on into every later call.
    for (int32_t a : {INT_MAX, -5, 0, 4}) {
      BrainRig rig(inline_table(), mode);
      ASSERT_TRUE(rig.compile_text(text)) << rig.error();
      ElementRecord& e = fresh_element(5);
      local(e, 0) = a;
      // b starts at 0 from the cleared record. The expectation for d adds INT_MIN as abs(d), so
      // abs of INT_MIN is taken as INT_MIN itself.
      local(e, 2) = 2;
      local(e, 3) = INT_MIN;
      rig.run(e);
      const BuiltinRow &lim = engine_row("limit"), &wr = engine_row("wrap"), &bt = engine_row("between");
      const int32_t self = arena_value(&e);
      // Each step uses the previous step's results, matching how each statement reads variables
      // the statement before it has just written.
      int32_t a1 = s(u(a) + 1u);
      int32_t b1 = lim.handler(a1, 0, 2, 0, 0, self);
      int32_t c1 = wr.handler(s(u(b1) + u(a1)), -3, 3, 0, 0, self);
      int32_t d1 = s(u(bt.handler(a1, b1, c1, 0, 0, self)) + u(INT_MIN));
      EXPECT_EQ(local(e, 0), a1) << mode_name(mode);
      EXPECT_EQ(local(e, 1), b1) << mode_name(mode);
      EXPECT_EQ(local(e, 2), c1) << mode_name(mode);
      EXPECT_EQ(local(e, 3), d1) << mode_name(mode);
      // noted received the sum of all four final values, so the ordinary call saw every variable
      // current.
      EXPECT_EQ(g_noted, s(u(a1) + u(b1) + u(c1) + u(d1))) << mode_name(mode);
    }
  }
}

}  // namespace
}  // namespace vexor::test
