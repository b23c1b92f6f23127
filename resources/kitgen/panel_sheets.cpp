// panels.pcx and panels2.pcx: the toolkit's 128 x 128 panel sheets, drawn
// here. Row 0..3 holds the nine 4 x 4 tiles of each frame style (corners,
// edges and the face in the middle); the colour scheme is read by the
// engine from fixed pixels of those tiles, so the tiles are painted in the
// scheme's colours. Then the title art, the title-bar box pair and the
// pointer. panels2.pcx, the sheet packaged games use, differs only in its
// plainer title art.
#include "kitgen.h"

namespace kitgen {

namespace {

constexpr int kSheet = 128;

// UI palette indices: 2 + 36 r + 6 g + b.
constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(2 + 36 * r + 6 * g + b); }
constexpr uint8_t kNearBlack = 1;
constexpr uint8_t kWhite = 255;
constexpr uint8_t kLightGrey = 210;
constexpr uint8_t kShadow = 81;
constexpr uint8_t kWindowFace = cube(1, 1, 2);   // slate
constexpr uint8_t kButtonFace = cube(2, 2, 3);   // lighter slate
constexpr uint8_t kTitleBlue = cube(0, 0, 3);    // title bar, outer dark edge, browser bar
constexpr uint8_t kTitleInk = cube(6, 5, 1);     // yellow of the title art
constexpr uint8_t kTitleAccent = cube(2, 4, 5);  // cyan of the title art

// The rings of a frame style from the outside in: top/left colours and
// bottom/right colours, and the face.
struct FrameColours {
  uint8_t light[3];
  uint8_t dark[3];
  uint8_t face;
};

// Window: slate face, a light inner line, dark blue outer edge bottom-right.
// Raised: white outer ring top-left (also the label colours), light grey
// next (also the message text colour). Sunken: shadow and near black
// top-left (near black is the input text), light grey inside (the input
// line's background and the field face).
constexpr FrameColours kStyles[3] = {
    {{kWindowFace, kLightGrey, kWindowFace}, {kTitleBlue, kShadow, kWindowFace}, kWindowFace},
    {{kWhite, kLightGrey, kButtonFace}, {kNearBlack, kShadow, kButtonFace}, kButtonFace},
    {{kShadow, kNearBlack, kLightGrey}, {kWhite, kLightGrey, kLightGrey}, kLightGrey},
};

// Tile order within a style: TL, T, TR, L, face, R, BL, B, BR.
void draw_tile(Image8& img, int style, int tile) {
  const FrameColours& c = kStyles[style];
  const int left = style * 36 + tile * 4;
  const bool is_top = tile <= 2, is_bottom = tile >= 6;
  const bool is_left = tile % 3 == 0, is_right = tile % 3 == 2;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Distance of the pixel from each outer side this tile has.
      uint8_t v = c.face;
      int best = 4;
      auto consider = [&](bool side, int ring, const uint8_t* colours) {
        if (side && ring < 3 && ring < best) {
          best = ring;
          v = colours[ring];
        }
      };
      consider(is_top, y, c.light);
      consider(is_left, x, c.light);
      consider(is_bottom, 3 - y, c.dark);
      consider(is_right, 3 - x, c.dark);
      img.at(left + x, y) = v;
    }
}

void draw_title_art(Image8& img, bool packaged) {
  constexpr int kTop = 4, kRows = 22;
  // Chevrons and a rule; index 0 stays transparent on the title bar.
  for (int i = 0; i < (packaged ? 1 : 3); ++i)
    for (int d = 0; d < 8; ++d) {
      const int x = 6 + i * 10 + d, y1 = kTop + 3 + d, y2 = kTop + 18 - d;
      img.at(x, y1) = img.at(x + 1, y1) = kTitleInk;
      img.at(x, y2) = img.at(x + 1, y2) = kTitleInk;
    }
  const int rule_from = packaged ? 20 : 40;
  for (int x = rule_from; x < 124; ++x) img.at(x, kTop + kRows / 2) = kTitleAccent;
  if (packaged) return;
  // Four small blocks standing for a name plate.
  for (int b = 0; b < 4; ++b)
    for (int y = kTop + 6; y < kTop + 9; ++y)
      for (int x = 44 + b * 8; x < 49 + b * 8; ++x) img.at(x, y) = kTitleAccent;
}

// A 16 x 14 title-bar box at (x, top): raised, with a symbol.
void draw_small_box(Image8& img, int x, int top, int symbol) {
  for (int y = 0; y < 14; ++y)
    for (int c = 0; c < 16; ++c) {
      uint8_t v = kButtonFace;
      if (y == 0 || c == 0) v = kWhite;
      if (y == 13 || c == 15) v = kNearBlack;
      img.at(x + c, top + y) = v;
    }
  if (symbol == 1)  // minimise: a bar near the bottom
    for (int c = 4; c < 12; ++c) img.at(x + c, top + 9) = img.at(x + c, top + 10) = kNearBlack;
  if (symbol == 2)  // close: a cross
    for (int d = 0; d < 7; ++d) {
      img.at(x + 4 + d, top + 3 + d) = img.at(x + 5 + d, top + 3 + d) = kNearBlack;
      img.at(x + 10 - d, top + 3 + d) = img.at(x + 11 - d, top + 3 + d) = kNearBlack;
    }
}

void draw_box_pair(Image8& img) {
  constexpr int kTop = 26;
  // With a close box: minimise at 0..15, close at 18..33. Without: the
  // close box's place is title bar.
  for (int y = kTop; y < kTop + 14; ++y)
    for (int x = 0; x < 68; ++x) img.at(x, y) = kTitleBlue;
  draw_small_box(img, 0, kTop, 1);
  draw_small_box(img, 18, kTop, 2);
  draw_small_box(img, 34, kTop, 1);
}

// An arrow 11 wide and 16 high: near-black outline, white inside.
void draw_pointer(Image8& img) {
  constexpr int kTop = 40;
  static const char* const kArrow[16] = {
      "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......", "XooooX......",
      "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooooooX..", "XoooooXXXXX.", "XooXooX.....",
      "XoX.XooX....", "XX..XooX....", "X....XooX...", ".....XXX....",
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 12; ++x) {
      const char c = kArrow[y][x];
      if (c != '.') img.at(x, kTop + y) = c == 'X' ? kNearBlack : kWhite;
    }
}

Bytes make_sheet(bool packaged) {
  Image8 img(kSheet, kSheet, 0);
  for (int style = 0; style < 3; ++style)
    for (int tile = 0; tile < 9; ++tile) draw_tile(img, style, tile);
  draw_title_art(img, packaged);
  draw_box_pair(img);
  draw_pointer(img);
  return encode_pcx(img);
}

}  // namespace

Bytes make_panels() { return make_sheet(false); }
Bytes make_panels2() { return make_sheet(true); }

}  // namespace kitgen
