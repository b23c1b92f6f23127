// The kit's fonts and panel sheets as the toolkit reads them back, damaged
// files refused, and text measured and drawn by the rules of the font file.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "kitgen/bitmap_fonts.h"
#include "kitgen/kitgen.h"
#include "platform/fs/fs.h"
#include "support/temp_folder.h"
#include "ui/bitmap_font.h"
#include "ui/canvas.h"
#include "ui/panel_sheet.h"
#include "ui/text.h"

namespace vexor {
namespace {

namespace ff = ui::font_file;

// Returns an empty vector when the kit file cannot be read. A missing file then shows up as a
// failed comparison or parse rather than a crash.
std::vector<uint8_t> kit_file(const std::string& name) {
  auto bytes = fs::read_bytes(std::string(VEXOR_KIT_DIR) + "/data/" + name);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Each kit font must match the generator's output byte for byte and parse back to the same
// metrics. The small font is fixed-cell with a line gap of 2 and no spacing. The large one is
// proportional with a gap of 1 and spacing 2.
TEST(FontFiles, ReadBackGiveTheGeneratorsWidthsAndGlyphs) {
  for (bool small : {false, true}) {
    SCOPED_TRACE(small ? "font8.fnt" : "font.fnt");
    const kitgen::GlyphSet made = kitgen::rasterise_font(small);
    ASSERT_GT(made.height, 0);
    const std::vector<uint8_t> file = kit_file(small ? "font8.fnt" : "font.fnt");
    EXPECT_EQ(file, kitgen::encode_font(made)) << "the kit holds what the generator makes";
    ui::BitmapFont font;
    std::string error;
    ASSERT_TRUE(ui::parse_font(file, small, &font, &error)) << error;
    EXPECT_EQ(font.width_mode, small ? ff::kFixedCells : ff::kProportional);
    EXPECT_EQ(font.height, made.height);
    EXPECT_EQ(font.space_width, made.space_width);
    EXPECT_EQ(font.line_gap, small ? 2 : 1);
    EXPECT_EQ(font.spacing, small ? 0 : 2);
    int inked = 0;
    // The generator's ink is row-major, with each row as wide as the glyph. For a 3-wide glyph,
    // row 1, column 2 sits at index 1 * 3 + 2 = 5.
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(font.widths[k], made.widths[k]) << k;
      for (int row = 0; row < made.height; ++row)
        for (int col = 0; col < made.widths[k]; ++col) {
          const bool want = made.ink[k][size_t(row) * made.widths[k] + col];
          ASSERT_EQ(font.ink(k, col, row), want) << "glyph " << k << " at " << col << "," << row;
          inked += want;
        }
    }
    // Matching widths alone would pass a parser that reads every glyph as blank, so some ink must
    // be present.
    EXPECT_GT(inked, 500) << "the glyphs carry ink";
    if (!small) {
      EXPECT_GT(font.widths['W'], font.widths['i']) << "widths follow the letters";
    }
  }
}

// A valid small font in memory to damage: glyph 'A' 3 pixels wide, 2 rows.
std::vector<uint8_t> tiny_font(int height, int stride) {
  // Room for two rows is allocated before the resize below. That lets both rows be written even
  // when the requested height is 0.
  std::vector<uint8_t> f(ff::kStrip + 2 * size_t(stride), 0);
  f[ff::kWidths + 'A'] = 3;
  f[ff::kPositions + 2 * 'A'] = 5;  // bit 5 of the row
  f[ff::kHeight] = static_cast<uint8_t>(height);
  f[ff::kStride] = static_cast<uint8_t>(stride);
  // The stride is stored little-endian in two bytes.
  f[ff::kStride + 1] = static_cast<uint8_t>(stride >> 8);
  f[ff::kSpaceWidth] = 4;
  // Bits count from the most significant bit of the byte. 0x05 is 00000101, so positions 5 and 7
  // are set.
  f[ff::kStrip] = 0x05;      // row 0: bits 5 and 7 -> columns 0 and 2
  f[ff::kStrip + stride] = 0x02;  // row 1: bit 6 -> column 1
  // With height 0 the resize drops the whole strip. With height 2 and stride 4 it keeps 8 bytes.
  f.resize(ff::kStrip + size_t(height) * stride);
  return f;
}

TEST(FontFiles, DamagedFontsAreRefusedWithTheReason) {
  ui::BitmapFont font;
  std::string error;
  ASSERT_TRUE(ui::parse_font(tiny_font(2, 4), false, &font, &error)) << error;
  EXPECT_TRUE(font.ink('A', 0, 0));
  EXPECT_FALSE(font.ink('A', 1, 0));
  EXPECT_TRUE(font.ink('A', 2, 0));
  EXPECT_TRUE(font.ink('A', 1, 1));
  // Column 3 would be bit 8, in the next byte, but the glyph is only 3 wide.
  EXPECT_FALSE(font.ink('A', 3, 0)) << "outside the glyph";

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* says;
  };
  std::vector<Case> cases;
  // 100 bytes do not reach the end of the header.
  cases.push_back({"header cut short", std::vector<uint8_t>(100, 0), "too short"});
  cases.push_back({"no rows", tiny_font(0, 4), "glyph height"});
  {
    auto f = tiny_font(2, 4);
    // The low byte 0x70 and high byte 0x17 give a stride of 0x1770. Two rows then need 12000
    // bytes, beyond the 6000-byte limit.
    f[ff::kStride] = 0x70;  // 2 rows of 0x1770 = 6000 bytes each
    f[ff::kStride + 1] = 0x17;
    cases.push_back({"strip over 6000 bytes", f, "does not fit 6000"});
  }
  {
    auto f = tiny_font(2, 4);
    // Dropping one byte leaves 7 of the 8 strip bytes the header promises.
    f.resize(f.size() - 1);
    cases.push_back({"strip cut short", f, "cut short"});
  }
  {
    auto f = tiny_font(2, 4);
    // Glyph 'B' has no ink, yet its width of 25 alone is refused.
    f[ff::kWidths + 'B'] = 25;
    cases.push_back({"glyph too wide", f, "24 at most"});
  }
  {
    auto f = tiny_font(2, 4);
    // A 4-byte row holds 32 bits, and bits 30 to 32 would run past it.
    f[ff::kPositions + 2 * 'A'] = 30;  // 30 + 3 bits > 4 bytes
    cases.push_back({"glyph past the row", f, "beyond the strip row"});
  }
  // Each damaged file is parsed into a fresh font. A refusal must leave that font unloaded.
  for (const Case& c : cases) {
    error.clear();
    ui::BitmapFont untouched;
    EXPECT_FALSE(ui::parse_font(c.file, false, &untouched, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(untouched.loaded) << c.what;
  }
}

TEST(FontFiles, LoadingADamagedFileNamesItAndKeepsTheFontInUse) {
  test::TempFolder dir;
  // The folder path keeps its trailing slash because file names are appended to it.
  engine().data_folder = dir.path() + "/";
  dir.write("font.fnt", std::string(50, 'x'));
  ui::current_font() = ui::BitmapFont{};
  std::string error;
  EXPECT_FALSE(ui::font_load(false, &error));
  EXPECT_NE(error.find("font.fnt"), std::string::npos) << error;
  EXPECT_NE(error.find("too short"), std::string::npos) << error;
  EXPECT_FALSE(ui::current_font().loaded);
  // Nothing named font8.fnt was written, so the small font is reported missing.
  EXPECT_FALSE(ui::font_load(true, &error)) << "font8.fnt is missing";
  EXPECT_NE(error.find("font8.fnt is missing"), std::string::npos) << error;
}

TEST(PanelFiles, TheKitSheetsAreReadAndDamagedOnesRefused) {
  ui::PanelSheet sheet;
  std::string error;
  for (const char* name : {"panels.pcx", "panels2.pcx"}) {
    ui::PanelSheet s;
    EXPECT_TRUE(ui::parse_panels(kit_file(name), &s, &error)) << name << ": " << error;
  }
  const std::vector<uint8_t> good = kit_file("panels.pcx");
  ASSERT_TRUE(ui::parse_panels(good, &sheet, &error));
  // The pointer has a transparent surround and an opaque tip.
  EXPECT_NE(sheet.at(0, 40), 0);
  EXPECT_EQ(sheet.at(15, 40), 0);

  // A valid PCX of 64 x 64 pixels, every one colour 5, fails only on its size.
  kitgen::Image8 small(64, 64, 5);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* says;
  } cases[] = {
      {"not a PCX", std::vector<uint8_t>(2000, 7), "not a PCX"},
      {"another size", kitgen::encode_pcx(small), "64 x 64, not 128 x 128"},
      {"data cut short", std::vector<uint8_t>(good.begin(), good.begin() + 128 + 768 + 40), "cut short"},
  };
  for (const Case& c : cases) {
    ui::PanelSheet untouched;
    error.clear();
    EXPECT_FALSE(ui::parse_panels(c.file, &untouched, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(untouched.loaded);
  }
  test::TempFolder dir;
  engine().data_folder = dir.path() + "/";
  // Five bytes of text cannot be a PCX, so the load reports the file as refused.
  dir.write("panels.pcx", "short");
  EXPECT_FALSE(ui::panels_load(&error));
  EXPECT_NE(error.find("panels.pcx is refused"), std::string::npos) << error;
}

// Installs the tiny font as the current font, with 'A' 3 pixels wide, spacing 2 and a space of 4.
// The canvas is cleared and the colour set to 9. TearDown resets the font so later tests do not
// inherit it.
class TextRules : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ui::parse_font(tiny_font(2, 4), false, &ui::current_font(), &error)) << error;
    ui::clear();
    ui::set_colour(9);
  }
  void TearDown() override { ui::current_font() = ui::BitmapFont{}; }
};

TEST_F(TextRules, WidthByModeOfTheFont) {
  ui::BitmapFont& f = ui::current_font();
  EXPECT_EQ(ui::text_width(""), 0);
  // In proportional mode each glyph adds its width plus the spacing, but the space adds only its
  // width: 5 + 4 + 5 = 14.
  EXPECT_EQ(ui::text_width("A A"), (3 + 2) + 4 + (3 + 2));
  f.width_mode = ff::kFixedCells;
  // In fixed-cell mode three characters give 24, so each cell is 8 pixels whatever the glyph.
  EXPECT_EQ(ui::text_width("A A"), 24);
  f.width_mode = 7;  // measured from the two metric tables
  f.metric_a['A'] = 1;
  f.metric_b['A'] = 6;
  // In any other mode, each glyph measures metric_a + metric_b + spacing, 1 + 6 + 2 = 9.
  EXPECT_EQ(ui::text_width("AA"), 2 * (1 + 6 + 2));
}

// A font file's metric tables and space width hold any value the file
// gives: measuring and printing saturate instead of overflowing.
TEST_F(TextRules, ExtremeMetricsSaturateTheWidthAndThePen) {
  ui::BitmapFont& f = ui::current_font();
  f.width_mode = 7;
  f.metric_a['A'] = INT32_MAX;
  f.metric_b['A'] = INT32_MAX;
  f.metric_a['B'] = INT32_MIN;
  f.metric_b['B'] = INT32_MIN;
  const int wide = ui::text_width("AA");
  EXPECT_GT(wide, 640) << "wider than any canvas, not wrapped round";
  EXPECT_EQ(ui::text_width(std::string(5000, 'A')), wide) << "saturated";
  EXPECT_LT(ui::text_width("BB"), -640);
  // After hitting the floor, one huge positive glyph lifts the total back above -640.
  EXPECT_GT(ui::text_width("BBA"), -640) << "one glyph pulls back from the floor";
  ui::print_centred("AA", 320, 20);  // the pen lands far off the canvas: nothing drawn
  f.space_width = 65535;
  ui::locate(0, 10);
  // 70000 spaces of 65535 pixels each come to about 4.6e9, past the int32 range, so the pen must
  // clamp.
  ui::print(std::string(70000, ' '));
  EXPECT_GT(ui::canvas().pen_x, 640) << "the pen saturates past the canvas";
  // The first 'A' already measures past 100, so nothing is kept.
  EXPECT_EQ(ui::clip_to_width("AAB", 100), "") << "the first glyph is already too wide";
}

TEST_F(TextRules, ClipKeepsTheLongestBeginningThatFits) {
  // 'A' is 3 pixels plus spacing 2, the space 4.
  struct Case {
    const char* text;
    int width;
    const char* kept;
  } cases[] = {{"AAA", 15, "AAA"}, {"AAA", 14, "AA"}, {"A A", 9, "A "}, {"AAA", 0, ""}, {"", 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(ui::clip_to_width(c.text, c.width), c.kept) << c.text << " in " << c.width;
}

TEST_F(TextRules, AGlyphThatWouldReachTheEdgeIsSkippedWithoutMovingThePen) {
  // After drawing, the pen advances 3 + 2 to 639.
  ui::locate(634, 10);  // 634 + 3 < 640: drawn
  ui::print("A");
  EXPECT_EQ(ui::canvas().pen_x, 639);
  EXPECT_EQ(ui::get_pixel(634, 10), 9);
  EXPECT_EQ(ui::get_pixel(636, 10), 9);
  EXPECT_EQ(ui::get_pixel(635, 11), 9);
  // No 'A' is drawn and the pen stays put, so both glyphs are skipped the same way.
  ui::locate(637, 10);  // 637 + 3 reaches 640
  ui::print("AA");
  EXPECT_EQ(ui::canvas().pen_x, 637);
  ui::locate(-1, 10);
  ui::print("A A");  // skipped, then the space moves the pen on, then drawn
  // The space moves the pen from -1 to 3. The 'A' is drawn there and moves the pen 5 more.
  EXPECT_EQ(ui::canvas().pen_x, 3 + 5);
  EXPECT_EQ(ui::get_pixel(3, 10), 9);
}

TEST_F(TextRules, WrapBreaksBeforeTheWordThatPassesTheLimit) {
  // Every 'A' word is 5 pixels plus a 4-pixel space: 9 per word.
  ui::BitmapFont& f = ui::current_font();
  f.widths['B'] = 0;
  std::string sixty_two, sixty_three;
  for (int i = 0; i < 62; ++i) sixty_two += "A ";
  sixty_two.pop_back();
  sixty_three = sixty_two + " A";
  // Adding a 63rd word brings the text to 567 pixels, which passes the wrap limit. 62 words stay
  // on one line.
  EXPECT_EQ(ui::wrap(sixty_two).find('|'), std::string::npos) << "62 words are 558 pixels";
  const std::string wrapped = ui::wrap(sixty_three);
  ASSERT_EQ(ui::split_lines(wrapped).size(), 2u);
  // Every word wrap emits is followed by a space, hence "A " rather than "A".
  EXPECT_EQ(ui::split_lines(wrapped)[1], "A ");
  // A '|' of the text is kept and restarts the line.
  EXPECT_EQ(ui::wrap("A|A A"), "A|A A ");
  // Each half fits on its own, so only the '|' breaks the text.
  EXPECT_EQ(ui::split_lines(ui::wrap(sixty_two + "|" + sixty_two)).size(), 2u);
}

}  // namespace
}  // namespace vexor
