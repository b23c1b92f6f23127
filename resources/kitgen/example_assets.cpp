// Assets the bundled examples show, drawn here so that every working folder
// has them: a wooden crate side, a running figure in eight frames, and the
// star and basket of the high-score game. Integer drawing only, so the bytes
// are the same on every machine.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "kitgen.h"
#include "platform/formats/palette.h"

namespace kitgen {

namespace {

// Index 0 is black, which sprites leave out; 1 is the palette's near-black.
constexpr uint8_t kNearBlack = 1;

uint8_t ui(uint8_t r, uint8_t g, uint8_t b) { return vexor::ui_palette_index(vexor::Rgb{r, g, b}); }

// A small integer hash: the same noise on every machine.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

uint32_t rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// --- The crate -----------------------------------------------------------

constexpr int kCrateEdge = 128;
constexpr int kFrameWidth = 14;  // the boards round the edge
constexpr int kPlanks = 4;       // boards across the middle

// Wood grain along x: stripes that wander with y, and a little noise.
uint32_t wood(int x, int y, int board, int shade) {
  const int wobble = static_cast<int>(hash(uint32_t(x / 16), uint32_t(board), 7) % 5);
  const int ring = (y * 3 + wobble + board * 11 + (x * x / 700)) % 9;
  const int grain = ring < 2 ? -34 : ring < 4 ? -14 : 0;
  const int noise = static_cast<int>(hash(uint32_t(x), uint32_t(y), uint32_t(board)) % 13) - 6;
  return rgb(186 + grain + noise + shade, 128 + grain * 3 / 4 + noise + shade, 70 + grain / 2 + noise / 2 + shade / 2);
}

bool on_brace(int x, int y) {
  // The diagonal board from the bottom-left to the top-right corner.
  const int d = (x + y) - (kCrateEdge - 1);
  return std::abs(d) <= 9 && x >= kFrameWidth && x < kCrateEdge - kFrameWidth && y >= kFrameWidth &&
         y < kCrateEdge - kFrameWidth;
}

uint32_t crate_texel(int x, int y) {
  const int edge = std::min(std::min(x, y), std::min(kCrateEdge - 1 - x, kCrateEdge - 1 - y));
  if (edge < kFrameWidth) {
    // Frame boards: darker, with a black seam at their inner edge and nails
    // near the corners.
    if (edge == kFrameWidth - 1 || edge == 0) return rgb(48, 30, 16);
    const int nx = x < kCrateEdge / 2 ? 7 : kCrateEdge - 8, ny = y < kCrateEdge / 2 ? 7 : kCrateEdge - 8;
    if (std::abs(x - nx) <= 1 && std::abs(y - ny) <= 1) return rgb(70, 70, 76);
    const bool across = y < kFrameWidth || y >= kCrateEdge - kFrameWidth;
    return across ? wood(x, y, 9, -30) : wood(y, x, 10, -30);
  }
  if (on_brace(x, y)) {
    const int d = (x + y) - (kCrateEdge - 1);
    if (std::abs(d) == 9) return rgb(56, 36, 20);
    return wood(x - y + kCrateEdge, d + 9, 12, -16);
  }
  const int inner = kCrateEdge - 2 * kFrameWidth;
  const int board = (y - kFrameWidth) * kPlanks / inner;
  const int within = (y - kFrameWidth) - board * inner / kPlanks;
  if (within == 0) return rgb(40, 24, 12);  // the gap between two boards
  return wood(x, y, board, (board % 2) * 10);
}

// --- Sprites ---------------------------------------------------------------

void disc(Image8& image, int cx, int cy, int r, uint8_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
        image.at(x, y) = colour;
}

// A thick line: discs along it.
void limb(Image8& image, int x0, int y0, int x1, int y1, int r, uint8_t colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
  for (int i = 0; i <= steps; ++i)
    disc(image, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, r, colour);
}

constexpr int kRunnerEdge = 48;
constexpr int kRunnerFrames = 8;

// One pose of the run cycle, as joint offsets in pixels: knee and foot of
// each leg, elbow and hand of each arm, relative to hip and shoulder.
struct Pose {
  int knee_a[2], foot_a[2], knee_b[2], foot_b[2];
  int elbow_a[2], hand_a[2], elbow_b[2], hand_b[2];
  int bob;  // the body rises at mid-stride
};

// Leg a swings forward (right) while leg b pushes back; the second half of
// the cycle is the first with the legs and arms exchanged.
constexpr Pose kHalfCycle[kRunnerFrames / 2] = {
    {{6, 7}, {4, 16}, {-5, 7}, {-12, 12}, {-6, 5}, {-3, 12}, {5, 5}, {11, 1}, 0},
    {{8, 5}, {8, 13}, {-3, 8}, {-9, 15}, {-4, 6}, {0, 12}, {4, 6}, {9, 4}, 1},
    {{4, 8}, {2, 16}, {0, 8}, {-4, 15}, {-1, 7}, {2, 13}, {1, 7}, {4, 11}, 2},
    {{-1, 8}, {-5, 15}, {4, 7}, {2, 16}, {2, 7}, {6, 10}, {-2, 7}, {-3, 13}, 1},
};

Image8 runner_frame(int frame) {
  const uint8_t skin = ui(240, 190, 140), hair = ui(90, 50, 20), shirt = ui(230, 70, 40), trousers = ui(40, 80, 200),
                shoe = ui(250, 250, 250);
  const Pose& p = kHalfCycle[frame % (kRunnerFrames / 2)];
  const bool swap = frame >= kRunnerFrames / 2;
  const int* knee_front = swap ? p.knee_b : p.knee_a;
  const int* foot_front = swap ? p.foot_b : p.foot_a;
  const int* knee_back = swap ? p.knee_a : p.knee_b;
  const int* foot_back = swap ? p.foot_a : p.foot_b;
  const int* elbow_front = swap ? p.elbow_b : p.elbow_a;
  const int* hand_front = swap ? p.hand_b : p.hand_a;
  const int* elbow_back = swap ? p.elbow_a : p.elbow_b;
  const int* hand_back = swap ? p.hand_a : p.hand_b;
  Image8 image(kRunnerEdge, kRunnerEdge, 0);
  const int hip_x = 22, hip_y = 27 - p.bob, shoulder_x = 25, shoulder_y = 14 - p.bob;
  auto leg = [&](const int* knee, const int* foot, uint8_t cloth) {
    limb(image, hip_x, hip_y, hip_x + knee[0], hip_y + knee[1], 2, cloth);
    limb(image, hip_x + knee[0], hip_y + knee[1], hip_x + foot[0], hip_y + foot[1], 2, cloth);
    limb(image, hip_x + foot[0], hip_y + foot[1], hip_x + foot[0] + 3, hip_y + foot[1], 1, shoe);
  };
  auto arm = [&](const int* elbow, const int* hand) {
    limb(image, shoulder_x, shoulder_y, shoulder_x + elbow[0], shoulder_y + elbow[1], 1, shirt);
    limb(image, shoulder_x + elbow[0], shoulder_y + elbow[1], shoulder_x + hand[0], shoulder_y + hand[1], 1, skin);
  };
  // The far limbs first, in darker cloth, so the near ones cover them.
  leg(knee_back, foot_back, ui(30, 50, 140));
  arm(elbow_back, hand_back);
  limb(image, hip_x, hip_y, shoulder_x, shoulder_y, 3, shirt);
  disc(image, shoulder_x + 2, shoulder_y - 7, 5, skin);
  limb(image, shoulder_x - 2, shoulder_y - 11, shoulder_x + 4, shoulder_y - 12, 2, hair);
  image.at(shoulder_x + 4, shoulder_y - 8) = kNearBlack;  // the eye
  leg(knee_front, foot_front, trousers);
  arm(elbow_front, hand_front);
  return image;
}

}  // namespace

// images/crate_.bmp: 128 x 128, one side of a wooden crate: a frame of dark
// boards with nails, four lighter boards across and a diagonal brace.
Bytes make_crate_texture() {
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(kCrateEdge) * kCrateEdge);
  for (int y = 0; y < kCrateEdge; ++y)
    for (int x = 0; x < kCrateEdge; ++x) pixels.push_back(crate_texel(x, y));
  return encode_bmp(kCrateEdge, kCrateEdge, pixels);
}

// sprites/runner_.pcx and runner_.002 to runner_.008: 48 x 48, a figure
// running to the right, one frame per eighth of its stride.
Bytes make_runner_frame(int frame) { return encode_pcx(runner_frame(frame)); }

// sprites/star_.pcx: 24 x 24, a yellow five-pointed star with an orange rim.
Bytes make_star_sprite() {
  constexpr int kEdge = 24;
  // The star's ten corners around (11.5, 12), outer radius 11, inner 5, in
  // tenths of a pixel.
  static constexpr int kCorners[10][2] = {{115, 10},  {146, 80},  {220, 86},  {165, 137}, {183, 210},
                                          {115, 170}, {47, 210},  {65, 137},  {10, 86},   {84, 80}};
  auto inside = [](int px, int py) {
    // Even-odd rule on the ten-sided outline.
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
      const int xi = kCorners[i][0], yi = kCorners[i][1], xj = kCorners[j][0], yj = kCorners[j][1];
      if ((yi > py) == (yj > py)) continue;
      // px left of the edge's crossing xi + (py - yi) (xj - xi) / (yj - yi).
      const int dy = yj - yi, lhs = (px - xi) * dy, rhs = (py - yi) * (xj - xi);
      if (dy > 0 ? lhs < rhs : lhs > rhs) in = !in;
    }
    return in;
  };
  Image8 image(kEdge, kEdge, 0);
  const uint8_t body = ui(255, 230, 60), rim = ui(240, 130, 20);
  for (int y = 0; y < kEdge; ++y)
    for (int x = 0; x < kEdge; ++x)
      if (inside(x * 10 + 5, y * 10 + 5)) image.at(x, y) = body;
  for (int y = 0; y < kEdge; ++y)
    for (int x = 0; x < kEdge; ++x) {
      if (image.at(x, y) != body) continue;
      const bool edge = x == 0 || y == 0 || x == kEdge - 1 || y == kEdge - 1 || image.at(x - 1, y) == 0 ||
                        image.at(x + 1, y) == 0 || image.at(x, y - 1) == 0 || image.at(x, y + 1) == 0;
      if (edge) image.at(x, y) = rim;
    }
  return encode_pcx(image);
}

// sprites/basket_.pcx: 64 x 24, a wicker basket open at the top: a thick
// rim, then rows of woven strands, each strand lighter in its middle.
Bytes make_basket_sprite() {
  constexpr int kWidth = 64, kHeight = 24, kRim = 4, kRow = 5, kStrand = 6;
  Image8 image(kWidth, kHeight, 0);
  // Colours that sit on the palette's cube, so they keep their browns.
  const uint8_t rim_light = ui(255, 204, 102), rim_dark = ui(127, 51, 0), gap = ui(85, 51, 0);
  const uint8_t shades[4] = {ui(170, 102, 51), ui(212, 153, 51), ui(212, 153, 102), ui(255, 204, 102)};
  for (int y = 0; y < kHeight; ++y) {
    // The sides lean in towards the bottom.
    const int inset = y < kRim ? 0 : 1 + (y - kRim) / 4;
    for (int x = inset; x < kWidth - inset; ++x) {
      uint8_t colour;
      if (y < kRim) {
        colour = y == 0 ? rim_light : y == kRim - 1 ? rim_dark : shades[2];
      } else {
        const int row = (y - kRim) / kRow, within = (y - kRim) % kRow;
        const int along = (x + (row % 2) * (kStrand / 2)) % kStrand;
        if (within == kRow - 1 || along == 0) colour = gap;
        else colour = shades[std::min(3, std::min(along, kStrand - along) * 4 / kStrand + (within == 1 || within == 2))];
      }
      if (x == inset || x == kWidth - 1 - inset) colour = gap;
      image.at(x, y) = colour;
    }
  }
  return encode_pcx(image);
}

std::span<const KitFile> example_kit_files() {
  static const KitFile kFiles[] = {
      {"images/crate_.bmp", make_crate_texture},
      {"sprites/runner_.pcx", [] { return make_runner_frame(0); }},
      {"sprites/runner_.002", [] { return make_runner_frame(1); }},
      {"sprites/runner_.003", [] { return make_runner_frame(2); }},
      {"sprites/runner_.004", [] { return make_runner_frame(3); }},
      {"sprites/runner_.005", [] { return make_runner_frame(4); }},
      {"sprites/runner_.006", [] { return make_runner_frame(5); }},
      {"sprites/runner_.007", [] { return make_runner_frame(6); }},
      {"sprites/runner_.008", [] { return make_runner_frame(7); }},
      {"sprites/star_.pcx", make_star_sprite},
      {"sprites/basket_.pcx", make_basket_sprite},
  };
  return kFiles;
}

}  // namespace kitgen
