#include "platform/formats/palette.h"

#include <gtest/gtest.h>

namespace vexor {
namespace {

TEST(UiPalette, NamedAndCornerEntries) {
  struct Row {
    int index;
    Rgb colour;
  } rows[] = {
      {0, {0, 0, 0}},          {1, {8, 8, 8}},
      {2, {0x10, 0x10, 0x10}}, {7, {0x10, 0x10, 0xF0}},
      {32, {0x10, 0xF0, 0x10}}, {218, {0xF0, 0x10, 0x10}},
      {81, {0x50, 0x50, 0x50}}, {210, {0xD0, 0xD0, 0xD0}},
      {251, {0xF0, 0xF0, 0x90}}, {253, {0xF0, 0xF0, 0xF0}},
      {254, {0xF8, 0xF8, 0xF8}}, {255, {0xFF, 0xFF, 0xFF}},
  };
  for (const Row& r : rows) EXPECT_EQ(ui_palette()[r.index], r.colour) << r.index;
}

// The mapping is not a distance search, but it must at least find every
// palette colour at its own index.
TEST(UiPalette, EveryEntryMapsToItself) {
  for (int i = 0; i < kUiPaletteSize; ++i) EXPECT_EQ(ui_palette_index(ui_palette()[i]), i) << i;
}

TEST(UiPalette, IndexOfColoursAtTheRuleBoundaries) {
  struct Row {
    Rgb colour;
    int index;
  } rows[] = {
      {{0, 0, 0}, 0},
      {{8, 8, 7}, 0},          // sum 23: still black
      {{8, 8, 8}, 1},          // sum 24
      {{15, 16, 16}, 1},       // dark enough in all three tests
      {{15, 17, 0}, 2},        // R + G reaches 32: into the cube
      {{16, 0, 0}, 2},         // R reaches 16
      {{255, 0, 0}, 218},
      {{0, 255, 0}, 32},
      {{0, 0, 255}, 7},
      {{240, 255, 255}, 253},  // R still within the cube rule
      {{241, 240, 240}, 254},  // all three tests fail, sum 721
      {{248, 248, 248}, 254},  // sum 744
      {{249, 248, 248}, 255},  // sum 745
      {{255, 255, 255}, 255},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ui_palette_index(r.colour), r.index)
        << int(r.colour.r) << "," << int(r.colour.g) << "," << int(r.colour.b);
}

TEST(UiPalette, DevicePixelLayouts) {
  const PixelLayout k565{};
  const PixelLayout k555{10, 5, 0};
  EXPECT_EQ(device_pixel16({255, 255, 255}, k565), 0xFFFF);
  EXPECT_EQ(device_pixel16({255, 255, 255}, k555), 0x7FFF);
  EXPECT_EQ(device_pixel16({0x80, 0x40, 0x20}, k565), (16 << 11) | (16 << 5) | 4);
  EXPECT_EQ(device_pixel16({0x80, 0x40, 0x20}, k555), (16 << 10) | (8 << 5) | 4);
}

}  // namespace
}  // namespace vexor
