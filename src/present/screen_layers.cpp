/*
 * Draws the 2D element layers straight into locked surface memory and hit-tests them. Pixels
 * writes 16-bit device colours into 5-6-5 or 32-bit XRGB memory and can average them with what is
 * there. CounterSheet checks a counter's glyph sheet against the arena before anything reads it.
 * walk_counter and walk_sprite work out the glyph rectangles or pixels an element covers and hand
 * each to a callback, so drawing and hit testing share one layout. The draw functions for single
 * elements expect a surface that is already locked; draw_counters_and_sprites locks once for all
 * of them.
 */
#include "present/screen_layers.h"

#include <algorithm>
#include <cstddef>

#include "core/arena.h"
#include "platform/fs/byte_order.h"
#include "present/display_geometry.h"
#include "present/scene_cameras.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// A byte of 192 or more starts a run: its low 6 bits are the count and the next byte is the colour
// index, so 0xC5 followed by 7 puts five pixels of index 7, and 0xC0 puts none.
constexpr int kFrameRunFlag = 192;
constexpr int kFrameRunMask = 63;
constexpr int kCounterPlus = 10, kCounterMinus = 11, kCounterPoint = 12;
constexpr int kSpanHeaderBytes = 16;
// Clearing each channel's lowest bit before shifting right keeps one channel's bit from spilling
// into the next, so two halves add up to a per-channel average without a carry.
constexpr uint16_t kHalf565 = 0xF7DE;       // every channel of a 5-6-5 pixel but its lowest bit
constexpr uint32_t kHalf8888 = 0x00FEFEFE;  // the same for 8-8-8

// Pixel access of a locked surface; (x, y) must be inside it.
struct Pixels {
  const display::LockedSurface& s;
  bool wide() const { return s.format == display::PixelFormat::kXrgb8888; }
  // Pitch is in bytes, and the row offset is computed in size_t.
  uint16_t* p16(int x, int y) const { return reinterpret_cast<uint16_t*>(s.bits + static_cast<size_t>(y) * s.pitch) + x; }
  uint32_t* p32(int x, int y) const { return reinterpret_cast<uint32_t*>(s.bits + static_cast<size_t>(y) * s.pitch) + x; }
  // Writes a 16-bit device value, widened in the 32-bit modes.
  void put(int x, int y, uint16_t value, bool translucent) const {
    if (wide()) {
      uint32_t c = device_value_xrgb(value);
      uint32_t* p = p32(x, y);
      if (translucent) c = ((c & kHalf8888) >> 1) + ((*p & kHalf8888) >> 1);
      *p = c;
    } else {
      uint16_t* p = p16(x, y);
      if (translucent) value = static_cast<uint16_t>(((value & kHalf565) >> 1) + ((*p & kHalf565) >> 1));
      *p = value;
    }
  }
};

// Colour tables hold little-endian 16-bit entries, two bytes for each index.
uint16_t colour_entry(const uint8_t* table, int index) { return load_le16(table + 2 * index); }

// The object of an element's current frame when it is of `kind_tag`.
const ObjectRecord* current_object(const ElementRecord& e, int32_t kind_tag) {
  const ObjectRecord* o = object_from_ref(e.current_frame);
  return o && o->kind_tag == kind_tag ? o : nullptr;
}

// The glyph sheet of a counter object, checked.
struct CounterSheet {
  const int32_t* table = nullptr;
  const uint8_t* pixels = nullptr;
  const uint8_t* colours = nullptr;
  int32_t width = 0, height = 0;

  bool read(const ObjectRecord& o) {
    if (!arena_contains(o.data, kCounterTableInts * 4)) return false;
    table = arena_pointer<const int32_t>(o.data);
    width = table[0];
    height = table[1];
    // The product is checked in 64 bits against the heap size, so the pixel count below cannot
    // overflow.
    if (width <= 0 || height <= 0 || int64_t{width} * height > int64_t{kAspectHeapBytes}) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The colour table sits right after the width x height pixel bytes.
    if (!arena_contains(table[2], count + kColourTableBytes)) return false;
    pixels = arena_pointer<const uint8_t>(table[2]);
    colours = pixels + count;
    // Each glyph must be a column range inside the sheet's width, since drawing reads row r of a
    // glyph at its start plus r times the sheet width.
    for (int g = 0; g < kCounterGlyphs; ++g) {
      const int64_t start = int64_t{glyph_start(g)} - table[2];
      if (start < 0 || glyph_width(g) < 0 || start + glyph_width(g) > width) return false;
    }
    return true;
  }
  int32_t glyph_start(int g) const { return table[2 + g]; }
  int32_t glyph_width(int g) const { return table[15 + g]; }
};

// Walks the glyphs a counter shows on a surface of `width` x `height`: each
// with its sheet index, its left edge and the sheet, until `glyph` returns
// true (then true). Nothing is walked when the counter cannot be drawn.
template <typename Fn>
bool walk_counter(const ElementRecord& e, int64_t width, int64_t height, Fn glyph_at) {
  const ObjectRecord* o = current_object(e, kind::kCounter);
  CounterSheet sheet;
  if (!o || !sheet.read(*o)) return false;
  int64_t x = e.position_x;
  const int64_t y = e.position_y;
  // A counter that starts past the right or bottom edge, or would run below the bottom, draws
  // nothing; a negative x or y is clipped pixel by pixel instead.
  if (x >= width || y >= height || y + sheet.height > height) return false;
  auto glyph = [&](int g) {
    const bool stop = glyph_at(sheet, g, x, y);
    x += sheet.glyph_width(g);
    return stop;
  };
  int64_t value = e.credits;
  // The plus sign also covers zero.
  if (e.area[2] != 0 && glyph(value >= 0 ? kCounterPlus : kCounterMinus)) return true;
  if (value < 0) value = -value;
  // Digits go from the divisor in area 0 down by tens: credits 1234 with divisors 1000 and 10 give
  // 1, 2, 3, point, 4, shown as 123.4.
  for (int64_t divisor = e.area[0]; divisor > 0; divisor /= 10) {
    // A value too wide for the first divisor shows its lowest digit there.
    if (glyph(static_cast<int>((value / divisor) % 10))) return true;
    if (divisor == e.area[1] && glyph(kCounterPoint)) return true;
    value %= divisor;
  }
  return false;
}

// Walks the pixels a sprite puts on a surface of `width` x `height`: each
// with its colour table and colour index, until `pixel` returns true (then
// true). Its own rectangle clips it once it has one (any entry set).
template <typename Fn>
bool walk_sprite(const ElementRecord& e, int64_t width, int64_t height, Fn pixel) {
  const ObjectRecord* o = current_object(e, kind::kSprite);
  if (!o) return false;
  const int32_t size = o->ints()[2];
  if (size < 4 || !arena_contains(o->data, static_cast<size_t>(size)) || !arena_contains(o->ints()[5], kColourTableBytes))
    return false;
  const uint8_t* at = arena_pointer<const uint8_t>(o->data);
  const uint8_t* end = at + size;
  const uint8_t* colours = arena_pointer<const uint8_t>(o->ints()[5]);
  // Without its own rectangle a sprite clips to the whole surface; with one it clips to the
  // overlap, right and bottom inclusive.
  int64_t left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (e.area[0] != 0 || e.area[1] != 0 || e.area[2] != 0 || e.area[3] != 0) {
    left = std::max<int64_t>(left, e.area[0]);
    top = std::max<int64_t>(top, e.area[1]);
    right = std::min<int64_t>(right, e.area[2]);
    bottom = std::min<int64_t>(bottom, e.area[3]);
  }
  while (end - at >= 4) {
    const int32_t first = load_le_int32(at);
    // Each span is a 16-byte header (marker, length, x offset, row) followed by its colour
    // indices; an end marker or a cut-off header ends the walk.
    if (first == kSpanListEnd || end - at < kSpanHeaderBytes) break;
    const int32_t length = load_le_int32(at + 4);
    const int32_t span_x = load_le_int32(at + 8);
    const int32_t span_row = load_le_int32(at + 12);
    at += kSpanHeaderBytes;
    // A negative length, or one running past the data, ends the walk.
    if (length < 0 || length > end - at) break;
    const int64_t y = int64_t{e.position_y} + span_row;
    if (y >= top && y <= bottom) {
      for (int32_t i = 0; i < length; ++i) {
        const int64_t x = int64_t{e.position_x} + span_x + i;
        if (x < left || x > right) continue;
        if (pixel(static_cast<int>(x), static_cast<int>(y), colours, at[i])) return true;
      }
    }
    // Index bytes are padded to a multiple of 4, so a length of 5 skips 8, never past the end.
    at += std::min<std::ptrdiff_t>((length + 3) & ~3, end - at);
  }
  return false;
}

}  // namespace

bool draw_frame_image(display::Surface& target, const ObjectRecord& o) {
  // Only a 5-6-5 surface of the frame screen's size is drawn; anything else returns false
  // untouched.
  if (o.kind_tag != kind::kFrame || target.format() != display::PixelFormat::kRgb565 ||
      target.width() != kFrameScreenWidth || target.height() != kFrameScreenHeight)
    return false;
  const int32_t colours_at = o.ints()[2];
  // The run codes fill the space from the data up to the colour table, so the table must not lie
  // before them.
  if (!arena_contains(colours_at, kColourTableBytes) || !arena_contains(o.data) || colours_at < o.data) return false;
  const uint8_t* code = arena_pointer<const uint8_t>(o.data);
  const uint8_t* end = arena_pointer<const uint8_t>(colours_at);
  const uint8_t* colours = end;
  display::LockedSurface s = target.lock();
  const Pixels px{s};
  int x = 0, y = 0;
  auto put = [&](uint8_t index, int n) {
    // Stopping at the bottom row keeps a long run from writing past the surface; x wraps to the
    // next row at the right edge.
    for (; n > 0 && y < kFrameScreenHeight; --n) {
      px.put(x, y, colour_entry(colours, index), false);
      if (++x == kFrameScreenWidth) x = 0, ++y;
    }
  };
  while (y < kFrameScreenHeight && code < end) {
    const uint8_t b = *code++;
    if (b < kFrameRunFlag) {
      put(b, 1);
    } else {
      // A run byte left as the last code, without its index, ends decoding; the rows not yet
      // reached stay as they were.
      if (code == end) break;
      put(*code++, b & kFrameRunMask);
    }
  }
  target.unlock();
  return true;
}

void fill_background(display::Surface& target, const ElementRecord& e) {
  const ObjectRecord* o = current_object(e, kind::kBackground);
  if (!o) return;
  // Right and bottom in area are inclusive, hence the +1.
  const display::Rect r{e.area[0], e.area[1], e.area[2] + 1, e.area[3] + 1};
  target.fill(r, ui_index_xrgb(static_cast<uint8_t>(o->ints()[3])));
}

void fill_camera_rect(display::Surface& target, const ObjectRecord& camera, int32_t percent, uint32_t xrgb) {
  const int32_t* b = camera_block(camera);
  if (b) target.fill(camera_fill_rect(b, percent), xrgb);
}

void draw_counter(const display::LockedSurface& s, const ElementRecord& e) {
  const Pixels px{s};
  walk_counter(e, s.width, s.height, [&](const CounterSheet& sheet, int g, int64_t x, int64_t y) {
    const int32_t w = sheet.glyph_width(g);
    const uint8_t* src = arena_pointer<const uint8_t>(sheet.glyph_start(g));
    for (int32_t row = 0; row < sheet.height; ++row) {
      // Rows above the surface are skipped; rows below cannot occur, since walk_counter already
      // rejected them.
      if (y + row < 0) continue;
      for (int32_t col = 0; col < w; ++col) {
        const int64_t at = x + col;
        const uint8_t index = src[static_cast<size_t>(row) * sheet.width + col];
        // Index 0 is the sheet's ground, left out as sprites leave it out.
        if (index == 0 || at < 0 || at >= s.width) continue;
        px.put(static_cast<int>(at), static_cast<int>(y + row), colour_entry(sheet.colours, index), false);
      }
    }
    return false;
  });
}

bool counter_glyph_at(const ElementRecord& e, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  // The callback returns true on the first glyph whose rectangle holds the point, which stops the
  // walk.
  return walk_counter(e, width, height, [&](const CounterSheet& sheet, int g, int64_t left, int64_t top) {
    return x >= left && x < left + sheet.glyph_width(g) && y >= top && y < top + sheet.height;
  });
}

void draw_sprite(const display::LockedSurface& s, const ElementRecord& e) {
  const bool translucent = (e.flags & flag::kTranslucent) != 0;
  const Pixels px{s};
  walk_sprite(e, s.width, s.height, [&](int x, int y, const uint8_t* colours, uint8_t index) {
    px.put(x, y, colour_entry(colours, index), translucent);
    return false;
  });
}

bool sprite_pixel_at(const ElementRecord& e, int width, int height, int x, int y) {
  return walk_sprite(e, width, height, [&](int px, int py, const uint8_t*, uint8_t) { return px == x && py == y; });
}

void draw_counters_and_sprites(display::Surface& target, int last, int selected_sprite, int64_t frame_number) {
  const display::LockedSurface s = target.lock();
  const Arena& a = arena();
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    const ElementRecord& e = a.elements[i];
    // Both bits of the drawn mask must be set.
    if ((e.flags & flag::kDrawnMask) != flag::kDrawnMask) continue;
    const int32_t k = current_kind(e);
    if (k == kind::kCounter) draw_counter(s, e);
    else if (k == kind::kSprite && !(i == selected_sprite && (frame_number & 1))) draw_sprite(s, e);
  }
  target.unlock();
}

}  // namespace vexor
