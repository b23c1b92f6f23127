// The engine's built-in table: size, flags, aliases, lookup and the keyword
// list built from it.
#include <gtest/gtest.h>

#include <set>

#include "brain/brain_messages.h"
#include "brain/builtin_table.h"
#include "builtins/engine_table.h"
#include "brain/keyword_list.h"
#include "builtins/math_builtins.h"
#include "builtins/network_builtins.h"
#include "present/colour_builtins.h"

namespace vexor {
namespace {

// Returns nullptr when no row has exactly this name.
const BuiltinRow* row(std::string_view name) {
  for (const BuiltinRow& r : engine_builtin_table()) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

TEST(BrainBuiltinTableTest, HoldsEveryRowOnceWithItsFlags) {
  std::span<const BuiltinRow> table = engine_builtin_table();
  // Pins the table's length, the uniqueness of its names, an argument count from 0 to 5 on every
  // row, and the totals of the r and f flags.
  ASSERT_EQ(table.size(), 474u);
  std::set<std::string_view> names;
  int r_rows = 0, f_rows = 0;
  for (const BuiltinRow& b : table) {
    EXPECT_TRUE(names.insert(b.name).second) << "duplicate " << b.name;
    EXPECT_GE(b.args, 0);
    EXPECT_LE(b.args, 5);
    EXPECT_NE(b.handler, nullptr);
    EXPECT_LE(builtin_row_text(b).size(), 31u) << b.name;
    r_rows += b.r;
    f_rows += b.f;
  }
  EXPECT_EQ(r_rows, 108);
  EXPECT_EQ(f_rows, 270);
}

TEST(BrainBuiltinTableTest, SampleRowsMatchTheirListing) {
  struct Expect {
    const char* name;
    int args, r, f;
  } expected[] = {
      {"sin_512", 1, 1, 1},       {"angle", 2, 1, 0},           {"random", 2, 1, 1},
      {"random_position_xz", 5, 0, 1}, {"hide", 1, 1, 0},      {"enable", 1, 0, 0},
      {"first_element", 0, 1, 1}, {"local_set", 3, 1, 1},       {"pocket_add", 3, 0, 1},
      {"divide", 2, 1, 1},        {"every_tics", 2, 1, 1},      {"attract_point", 5, 0, 1},
      {"speed_xz_limit", 2, 0, 0}, {"interpolate", 5, 1, 1},    {"sight", 4, 1, 1},
      {"collision_map_set", 3, 1, 0}, {"checkpoint_add", 4, 0, 0}, {"a_interpolate", 5, 0, 0},
      {"scancode", 0, 1, 0},      {"joy1_z", 2, 0, 1},          {"mouse_wheel", 0, 0, 0},
      {"camera_fov_set", 2, 1, 0}, {"3dbg_color_set", 3, 0, 1}, {"light_intensity_set", 2, 1, 1},
      {"visual_picked_get_ex", 1, 1, 1}, {"h_animation_speed_set", 2, 0, 0}, {"v_shadow_set", 5, 0, 0},
      {"max_framerate_set", 1, 0, 0}, {"str_poll", 2, 0, 0},   {"play_set", 5, 0, 1},
  };
  for (const Expect& e : expected) {
    const BuiltinRow* b = row(e.name);
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->args, e.args) << e.name;
    EXPECT_EQ(b->r, e.r) << e.name;
    EXPECT_EQ(b->f, e.f) << e.name;
  }
  // Shows the row text layout that the 31-character limit above applies to.
  EXPECT_EQ(builtin_row_text(*row("position_x_add")), "0|position_x_add|2|1|");
}

TEST(BrainBuiltinTableTest, AliasesShareOneHandler) {
  // Each group names up to three rows that must share handler and argument count; nullptr ends a
  // short group.
  const char* aliases[][3] = {
      {"abs", "absolute_value", nullptr},   {"above_ground_level", "agl", "aglevel"},
      {"rebound_x", "boing_x", nullptr},    {"rebound_y", "boing_y", nullptr},
      {"rebound_z", "boing_z", nullptr},    {"credits", "score", nullptr},
      {"credits_add", "score_add", nullptr}, {"credits_set", "score_set", nullptr},
      {"scale_x", "flat_scale_x", nullptr}, {"scale_y", "flat_scale_y", nullptr},
      {"joy_b", "joy1_b", nullptr},         {"samplerate_set", "sound_rate_set", nullptr},
      {"speed_set", "velocity_set", nullptr}, {"speed_xz_set", "velocity_set_xz", nullptr},
      {"boundary_rebound", "ground_color_rebound", nullptr}, {"hearer", "listener", nullptr},
      {"a_kill", "str_kill", nullptr},
  };
  for (auto& group : aliases) {
    const BuiltinRow* first = row(group[0]);
    ASSERT_NE(first, nullptr) << group[0];
    for (int k = 1; k < 3 && group[k]; ++k) {
      const BuiltinRow* other = row(group[k]);
      ASSERT_NE(other, nullptr) << group[k];
      EXPECT_EQ(other->handler, first->handler) << group[0] << " = " << group[k];
      EXPECT_EQ(other->args, first->args) << group[0] << " = " << group[k];
    }
  }
}

TEST(BrainBuiltinTableTest, NumericPrimitivesAreWired) {
  EXPECT_EQ(row("sin_512")->handler, &builtin_sin_512);
  EXPECT_EQ(row("sqrt_512")->handler, &builtin_sqrt_512);
  EXPECT_EQ(row("factor_512")->handler, &builtin_factor_512);
  EXPECT_EQ(row("random")->handler, &builtin_random);
  EXPECT_EQ(row("background_color")->handler, &builtin_background_color);
  EXPECT_EQ(row("host")->handler, &builtin_host);
  // builtin_unbuilt returns 0 whatever its arguments.
  EXPECT_EQ(builtin_unbuilt(1, 2, 3, 4, 5, 6), 0);
}

// Only handlers that read and write nothing but their arguments may be
// computed in line; a row marked wrongly would skip a call that has effects.
TEST(BrainBuiltinTableTest, OnlyPureRowsCarryAnInlineForm) {
  // The ten rows allowed to carry an inline form. abs and absolute_value share kAbs, as the two
  // names of one handler.
  const std::pair<const char*, BuiltinInline> pure[] = {
      {"abs", BuiltinInline::kAbs},         {"absolute_value", BuiltinInline::kAbs},
      {"between", BuiltinInline::kBetween}, {"limit", BuiltinInline::kLimit},
      {"wrap", BuiltinInline::kWrap},       {"divide", BuiltinInline::kDivide},
      {"multiply", BuiltinInline::kMultiply}, {"sum", BuiltinInline::kSum},
      {"subtract", BuiltinInline::kSubtract}, {"factor_512", BuiltinInline::kFactor512},
  };
  std::set<std::string_view> marked;
  for (auto [name, form] : pure) {
    ASSERT_NE(row(name), nullptr) << name;
    EXPECT_EQ(row(name)->pure, form) << name;
    marked.insert(name);
  }
  // Every row not listed must be kNone, so marking a new row fails here until this list names it.
  for (const BuiltinRow& b : engine_builtin_table()) {
    if (!marked.count(b.name)) {
      EXPECT_EQ(b.pure, BuiltinInline::kNone) << b.name;
    }
  }
}

TEST(BrainBuiltinTableTest, KeywordListLooksUpNamesAndVariables) {
  KeywordList list;
  // Every stub is 0x1234, which is 4660 in decimal, the last field of the first keyword text.
  std::vector<int32_t> stubs(engine_builtin_table().size(), 0x1234);
  int warnings = 0;
  keyword_list_set_builtins(list, engine_builtin_table(), stubs, [&](std::string_view, int64_t) { ++warnings; });
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(list.table[keyword_list_find_builtin(list, "divide")].name, "divide");
  // The lookup is exact and case-sensitive: neither a change of case nor a prefix matches.
  EXPECT_EQ(keyword_list_find_builtin(list, "Divide"), -1);
  EXPECT_EQ(keyword_list_find_builtin(list, "divid"), -1);
  EXPECT_EQ(keyword_list_set_variables(list, {{0, "speed", "5"}, {3, "height", "1.5"}}), 3);
  ASSERT_NE(keyword_list_find_variable(list, "height"), nullptr);
  EXPECT_EQ(keyword_list_find_variable(list, "height")->byte_position, 1016);
  std::vector<std::string> texts = keyword_list_texts(list);
  // 474 built-in texts, an *end* marker, the element entry, the two variables and a second *end*.
  ASSERT_EQ(texts.size(), 474u + 1 + 3 + 1);
  EXPECT_EQ(texts[0], "1|sin_512|1|1|4660");
  EXPECT_EQ(texts[474], "*end*");
  EXPECT_EQ(texts[475], "0|element|0");
  EXPECT_EQ(texts[476], "0|speed|1020");
  EXPECT_EQ(texts[477], "3|height|1016");
  EXPECT_EQ(texts[478], "*end*");
}

// Every name finds the first row that has it, whichever table was set last.
TEST(BrainBuiltinTableTest, KeywordLookupFindsTheFirstRowOfTheTableInUse) {
  KeywordList list;
  // An empty stub list and a null warning callback are accepted.
  keyword_list_set_builtins(list, engine_builtin_table(), {}, nullptr);
  std::span<const BuiltinRow> engine = engine_builtin_table();
  for (size_t i = 0; i < engine.size(); ++i) {
    size_t first = 0;
    while (engine[first].name != engine[i].name) ++first;
    ASSERT_EQ(keyword_list_find_builtin(list, engine[i].name), static_cast<int>(first)) << engine[i].name;
  }
  for (std::string_view unknown : {"", "sin_51", "sin_5120", "SIN_512", " sin_512", "sin_512 "})
    EXPECT_EQ(keyword_list_find_builtin(list, unknown), -1) << "'" << unknown << "'";

  // A duplicate "twice" must resolve to row 0. Names from the engine table set before, such as
  // divide, must no longer be found, so setting a table replaces the previous one.
  const BuiltinRow small[] = {{"twice", 1, 0, 0, builtin_unbuilt},
                              {"sin_512", 2, 0, 0, builtin_unbuilt},
                              {"twice", 1, 0, 0, builtin_unbuilt}};
  keyword_list_set_builtins(list, small, {}, nullptr);
  struct Case {
    std::string_view name;
    int row;
  } cases[] = {{"twice", 0}, {"sin_512", 1}, {"divide", -1}, {"cos_512", -1}};
  for (const Case& c : cases) EXPECT_EQ(keyword_list_find_builtin(list, c.name), c.row) << c.name;
}

TEST(BrainBuiltinTableTest, OversizedTableWarnsAndKeepsWhatFits) {
  std::vector<std::string> names;
  for (int i = 0; i < 900; ++i) names.push_back("f" + std::to_string(i));
  std::vector<BuiltinRow> rows;
  for (const std::string& n : names) rows.push_back({n, 0, 0, 0, builtin_unbuilt});
  // 671 and 672 rows sit on either side of the warning threshold, and 900 is past the list's row
  // limit.
  for (size_t count : {671u, 672u, 900u}) {
    SCOPED_TRACE(count);
    KeywordList list;
    std::string text;
    int64_t value = -1;
    keyword_list_set_builtins(list, std::span(rows).first(count), {}, [&](std::string_view t, int64_t v) {
      text = t;
      value = v;
    });
    // The warning fires when the rows plus one exceed 672, and its value is that count plus one,
    // so 672 rows report 673.
    if (count + 1 > 672) {
      EXPECT_EQ(text, "Too many keywords!");
      EXPECT_EQ(value, static_cast<int64_t>(count + 1));
    } else {
      EXPECT_EQ(value, -1);
    }
    // Rows kept are capped at 799, even past the warning, so with 900 rows f850 is absent while
    // f10 is still row 10.
    EXPECT_EQ(list.builtin_rows, static_cast<int>(std::min<size_t>(count, 799)));
    if (count == 900) {
      EXPECT_EQ(keyword_list_find_builtin(list, "f850"), -1) << "past the list's capacity";
    }
    EXPECT_EQ(keyword_list_find_builtin(list, "f10"), 10);
  }
}

}  // namespace
}  // namespace vexor
