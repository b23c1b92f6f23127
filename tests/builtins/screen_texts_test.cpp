// Screen text commands of a frame, appended by brains through `print` and
// `print_num`, with the colour and font settings they carry.
#include <gtest/gtest.h>

#include "builtins/builtin_args.h"
#include "builtins/data_rig.h"
#include "builtins/screen_texts.h"

namespace vexor::test {
namespace {

using Kind = ScreenTextKind;

struct Cmd {
  Kind kind;
  int32_t a, b, c;
  bool operator==(const Cmd&) const = default;
};

std::vector<Cmd> commands() {
  std::vector<Cmd> out;
  for (const ScreenTextCommand& c : screen_texts()) out.push_back({c.kind, c.a, c.b, c.c});
  return out;
}

std::string text_of(int32_t value) {
  std::string text;
  return text_argument(value, &text) ? text : "<none>";
}

TEST(ScreenTextsTest, PrintAppendsColourPositionAndText) {
  screen_texts_reset();
  ElementRecord& e = run_data_brain({"s", "k"}, {"s=str_create(8)", "str_copy(s,\"first\",0,-1)", "print(s,2,10,20)",
                                                 "color_set(0x1ff,2,3)", "print(\"lit\",99,-1,5)",
                                                 "k=str_create(1)", "str_kill(k)", "print(k,0,0,0)",
                                                 "print_num(12345,2,-4,7,8)", "str_copy(s,\"changed\",0,-1)"});
  std::vector<Cmd> got = commands();
  ASSERT_EQ(got.size(), 9u);  // the print of an empty slot added nothing
  EXPECT_EQ(got[0], (Cmd{Kind::kColour, 0xffffff, 0, 0}));
  EXPECT_EQ(got[1], (Cmd{Kind::kPosition, 10, 20, 0}));
  EXPECT_EQ(got[2], (Cmd{Kind::kText, local(e, 0), 2, 0}));
  EXPECT_EQ(got[3], (Cmd{Kind::kColour, 0x0302ff, 0, 0}));  // low bytes, red lowest
  EXPECT_EQ(got[4], (Cmd{Kind::kPosition, -1, 5, 0}));
  EXPECT_EQ(got[5].kind, Kind::kText);
  EXPECT_EQ(got[5].b, 15);  // font index clamped
  EXPECT_EQ(text_of(got[5].a), "lit");
  EXPECT_EQ(got[6], (Cmd{Kind::kColour, 0x0302ff, 0, 0}));
  EXPECT_EQ(got[7], (Cmd{Kind::kPosition, 7, 8, 0}));
  EXPECT_EQ(got[8], (Cmd{Kind::kNumber, 12345, 2, 0}));
  // The text is read when drawn: the string's later content shows.
  EXPECT_EQ(text_of(got[2].a), "changed");

  screen_texts_clear();
  EXPECT_TRUE(screen_texts().empty());
}

TEST(ScreenTextsTest, AFullListTakesNoPartOfAPrint) {
  screen_texts_reset();
  run_data_brain({"n"}, {"n=0", "again:", "print_num(n,0,0,0,0)", "n=n+1", "if n<1100", "goto again", "endif"});
  EXPECT_EQ(screen_texts().size(), static_cast<size_t>(kScreenTextCommands));
  EXPECT_EQ(screen_texts().back().kind, Kind::kNumber);
  EXPECT_EQ(screen_texts().back().a, kScreenTextCommands / 3 - 1);
  screen_texts_clear();
}

TEST(ScreenTextsTest, FontSettingsAreKeptClamped) {
  screen_texts_reset();
  run_data_brain({"x"}, {"font_set(\"courier\",-14,1500,3)", "font_set(\"times\",20,-3,40)", "font_set(9,20,400,0)"});
  const auto& fonts = screen_text_state().fonts;
  EXPECT_EQ(fonts[3].face, "courier");
  EXPECT_EQ(fonts[3].height, -14);
  EXPECT_EQ(fonts[3].weight, 1000);
  EXPECT_EQ(fonts[15].face, "times");
  EXPECT_EQ(fonts[15].weight, 0);
  EXPECT_EQ(fonts[0].face, "Arial");  // an empty slot names no face: nothing changes
  EXPECT_EQ(fonts[0].height, kDefaultFontHeight);
  screen_texts_reset();
  EXPECT_EQ(screen_text_state().fonts[3].face, "Arial");
}

}  // namespace
}  // namespace vexor::test
