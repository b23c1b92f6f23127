// The default images, drawn in UI palette indices. Index 0 is black, which
// sprites and flat shapes with the black-transparent option leave out.
#include "kitgen.h"

namespace kitgen {

namespace {

// Index of a colour of the UI palette's 7 x 6 x 6 cube.
constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(2 + 36 * r + 6 * g + b); }

constexpr uint8_t kBlack = 0;
constexpr uint8_t kMagenta = cube(6, 0, 5);
constexpr uint8_t kGreen = cube(1, 5, 1);
constexpr uint8_t kWhite = 255;
constexpr uint8_t kGrey = cube(3, 3, 3);
constexpr uint8_t kNightBlue = cube(0, 0, 2);

}  // namespace

// data/error.pcx: 64 x 64, magenta and black squares of 8 pixels, the image
// a flat shape shows when its own cannot be used.
Bytes make_error_image() {
  Image8 image(64, 64, kBlack);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (((x / 8) ^ (y / 8)) & 1) image.at(x, y) = kMagenta;
  return encode_pcx(image);
}

// sprites/default_.pcx: 32 x 32, a green disc with a white rim on a
// transparent ground.
Bytes make_default_sprite() {
  Image8 image(32, 32, kBlack);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Squared distance from the centre (15.5, 15.5), in half pixels.
      int dx = 2 * x - 31, dy = 2 * y - 31;
      int d2 = dx * dx + dy * dy;
      if (d2 <= 26 * 26) image.at(x, y) = kGreen;
      else if (d2 <= 30 * 30) image.at(x, y) = kWhite;
    }
  }
  return encode_pcx(image);
}

// frames/default_.pcx: the 640 x 480 screen with an 8-pixel grey border and
// a black inside.
Bytes make_default_frame() {
  constexpr int kBorder = 8;
  Image8 image(640, 480, kBlack);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (x < kBorder || y < kBorder || x >= image.width - kBorder || y >= image.height - kBorder)
        image.at(x, y) = kGrey;
  return encode_pcx(image);
}

// bckgrnds/default_.pcx: 16 x 16 of night blue; a background fills its
// rectangle with the colour of the image's first pixel.
Bytes make_default_background() { return encode_pcx(Image8(16, 16, kNightBlue)); }

}  // namespace kitgen
