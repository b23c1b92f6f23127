/*
 * Runs load_project_objects over element lines set up by use_project and checks what lands in the
 * arena. It covers element records, the object table, the aspect heap and the loader's state. Each
 * type's file is decoded into object records, with fallbacks for missing or bad images and frame
 * sequences that stop at the first gap. Paths that repeat share their objects, and the tests check
 * how the table and the heap behave when they run out. Loader-wide state is also checked: the
 * network session key, the race tables and the ground selection.
 */
#include "world/project_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/engine_state.h"
#include "support/image_maker.h"
#include "support/temp_folder.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/ground_map.h"
#include "world/ground_state.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"
#include "world/project.h"
#include "world/race_tables.h"
#include "world/references.h"
#include "world/scramble.h"
#include "world/track_recording.h"

namespace vexor {
namespace {

using test::element_line;
using test::pcx_filled;

// Type codes as written in field 36 of an element line.
constexpr int kCamera = 0, kFlat = 2, kShadow = 3, kSprite = 5, kFrame = 6, kBackground = 7, kCounter = 8,
              kTrack = 9, kLight = 10, kVisual = 11, kBoundary = 12, kModel = 13;

class ProjectLoaderTest : public ::testing::Test {
 protected:
  // Every test needs the default camera file and the error image, since the loader falls back to
  // them.
  void SetUp() override {
    // A camera file: the record (tag, then 15 ints), then 28 ints of data
    // whose integer 13 is the field of view.
    std::vector<int32_t> camera(44, 0);
    camera[0] = kind::kCamera;
    camera[16 + 13] = 9;
    dir.write("cameras/default_.03d", test::bytes_of(camera.data(), camera.size() * 4));
    dir.write("data/error.pcx", pcx_filled(8, 8, 3));
  }

  // The result of the load is kept in ok for the tests that check it.
  void load(const std::vector<std::string>& lines, LoadOptions options = {}) {
    test::use_project(dir, lines);
    ok = load_project_objects(options);
  }

  ElementRecord& element(int i) { return arena().elements[i]; }
  // current_frame is an arena reference to the element's current object record.
  ObjectRecord& current(int i) { return *arena_pointer<ObjectRecord>(element(i).current_frame); }
  // Field 38 is split on '/', and the leading int of its second part is the number of frames
  // written back by the load.
  int frames_written(int i) { return parse_leading_int(split(line_field(project().lines[i], 38), '/').at(1)); }

  test::TempFolder dir;
  bool ok = false;
};

TEST_F(ProjectLoaderTest, RecordsPastTheLastElementCopyIt) {
  dir.write("a.pcx", pcx_filled(4, 4, 1));
  std::string third = element_line(kFlat, dir.file("a.pcx"));
  // Field 5 is a position in whole units: 2.5 * 1000 thousandths * 512 = 1280000.
  set_line_field(&third, 5, "2.5");
  set_line_field(&third, 29, "17");
  load({element_line(kCamera, dir.file("cameras/default_.03d")), element_line(kShadow, ""), third});
  ASSERT_TRUE(ok);
  EXPECT_EQ(element(2).position_x, 1280000);
  EXPECT_EQ(element(2).credits, 17);
  // Every record past the last element is a byte copy of it.
  for (int i = 3; i < kMaxElements; ++i) {
    ASSERT_EQ(std::memcmp(&element(i), &element(2), sizeof(ElementRecord)), 0) << "record " << i;
  }
  EXPECT_EQ(loader_state().element_count, 3);
}

TEST_F(ProjectLoaderTest, EveryTypeCreatesItsKindOfObject) {
  dir.write("s.pcx", pcx_filled(3, 2, 5));
  dir.write("f.pcx", pcx_filled(4, 4, 6));
  dir.write("b.pcx", pcx_filled(2, 2, 9));
  dir.write("v.v3d", "1|a\r\n2|b\r\n\r\n");
  dir.write("m.x", "xof");
  dir.write("m_002.x", "xof");
  load({
      element_line(kCamera, dir.file("cameras/default_.03d"), "1/2/3/4/0/0&0/7"),
      element_line(kSprite, dir.file("s.pcx")),
      element_line(kFrame, dir.file("f.pcx")),
      element_line(kBackground, dir.file("b.pcx")),
      element_line(kTrack, dir.file("missing.i3d")),
      element_line(kLight, "", "2/255-300-16/5"),
      element_line(kVisual, dir.file("v.v3d")),
      element_line(kModel, dir.file("m.x")),
      element_line(kShadow, ""),
  });
  ASSERT_TRUE(ok);
  struct Row {
    int element;
    int type_number;  // what the built-in `type` reports
    int frames;
  };
  // Each row holds the element, the type number reported by its current object and its frame
  // count. The visual file's two lines and the model's two files both give 2 frames.
  const Row rows[] = {{0, 0, 0}, {1, 3, 1}, {2, 4, 1}, {3, 5, 1}, {4, 7, 1}, {5, 8, 1}, {6, 9, 2}, {7, 11, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(kind_type_number(current(r.element).kind_tag), r.type_number) << "element " << r.element;
    EXPECT_EQ(element(r.element).frame_count, r.frames) << "element " << r.element;
  }
  // A type without objects names the slot where the next element's would begin.
  EXPECT_EQ(element(8).first_frame, object_ref(loader_state().object_count));
  EXPECT_EQ(element(8).frame_count, 0);

  // Light: kind, clamped r-g-b, third value.
  EXPECT_EQ(current(5).ints()[1], 2);
  // "255-300-16" has green 300 clamped to 255, giving 0xFFFF10.
  EXPECT_EQ(current(5).ints()[2], 0xFFFF10);
  EXPECT_EQ(current(5).ints()[3], 5);
  // Missing track: 24 zero bytes, start and end, and the element's track data.
  ObjectRecord& track = current(4);
  // A missing track still gets 24 bytes of data between its start and end refs.
  EXPECT_EQ(track.ints()[2] - track.ints()[1], 24);
  EXPECT_EQ(element(4).track_data, track.data);
  // Background: width, height, first pixel's colour.
  EXPECT_EQ(current(3).ints()[1], 2);
  EXPECT_EQ(current(3).ints()[3], 9);
  // Model frames know their element and number.
  ObjectRecord& second_model = *arena_pointer<ObjectRecord>(element(7).first_frame + kObjectRecordBytes);
  EXPECT_EQ(second_model.ints()[1], 7);
  EXPECT_EQ(second_model.ints()[2], 2);
  EXPECT_EQ(second_model.ints()[3], -1);
  // Camera data from field 37 and its area box.
  const int32_t* cam = arena_pointer<int32_t>(current(0).data);
  EXPECT_EQ(cam[0], 1);
  // The camera settings come from field 37, "1/2/3/4/0/0&0/7".
  EXPECT_EQ(cam[2], 3);    // width x2 - x1 + 1
  // With x1 = 1 and y1 = 2, the offset is 2 * 640 + 1 = 1281.
  EXPECT_EQ(cam[10], 1281);  // y1 * 640 + x1
  EXPECT_EQ(cam[12], -128);
  EXPECT_EQ(cam[13], 7);
  EXPECT_EQ(element(0).area[0], 250);
  EXPECT_EQ(element(0).area[5], -250);
  // Every element is visible with collisions enabled and unscaled.
  EXPECT_EQ(element(1).flags & 0xC0, 0xC0);
  EXPECT_EQ(element(1).scale_x, 1000);
}

TEST_F(ProjectLoaderTest, AnimationFramesEndAtTheFirstMissingNumber) {
  dir.write("a.pcx", pcx_filled(4, 4, 1));
  dir.write("a.002", pcx_filled(4, 4, 2));
  dir.write("a.004", pcx_filled(4, 4, 4));
  load({element_line(kFlat, dir.file("a.pcx"))});
  // a.003 is missing, so a.004 is never read and there are 2 frames.
  EXPECT_EQ(element(0).frame_count, 2);
  EXPECT_EQ(frames_written(0), 2);
  ObjectRecord& second = *arena_pointer<ObjectRecord>(element(0).first_frame + kObjectRecordBytes);
  // pcx_file gives entry 2 the colour (2, 253, 14), stored with full alpha as 0xFF02FD0E.
  EXPECT_EQ(arena_pointer<uint32_t>(second.data)[0], 0xFF02FD0Eu);  // palette entry 2

  // An editor preview loads only the first frame and writes 0 frames back to field 38.
  load({element_line(kFlat, dir.file("a.pcx"))}, LoadOptions{.editor_preview = true});
  EXPECT_EQ(loader_state().object_count, 1);
  EXPECT_EQ(frames_written(0), 0);

  EXPECT_EQ(image_frame_path("walk.pcx", 12), "walk.012");
  // The extension is replaced by the frame number in three digits; a name without an extension
  // gives "".
  EXPECT_EQ(image_frame_path("ab", 2), "");
}

TEST_F(ProjectLoaderTest, SamePathSharesTheObjectsOfTheFirstElement) {
  dir.write("s.pcx", pcx_filled(4, 2, 7));
  dir.write("s.002", pcx_filled(4, 2, 8));
  load({element_line(kSprite, dir.file("s.pcx")), element_line(kSprite, dir.file("s.pcx"))});
  ASSERT_EQ(element(1).frame_count, 2);
  const LoaderState& st = loader_state();
  // The second element's two objects are copies, so 4 objects are created in all.
  EXPECT_EQ(st.object_count, 4);
  for (int f = 0; f < 2; ++f) {
    const ObjectRecord& a = arena().objects[st.first_object[0] + f];
    const ObjectRecord& b = arena().objects[st.first_object[1] + f];
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // object_source links each copy to the object it was taken from.
    EXPECT_EQ(st.object_source[st.first_object[1] + f], st.first_object[0] + f);
  }
  EXPECT_EQ(arena().objects[2].data, arena().objects[0].data);
}

TEST_F(ProjectLoaderTest, BadFlatShapeImagesFallBackToTheErrorImage) {
  dir.write("odd.pcx", pcx_filled(6, 4, 1));  // width not a power of two
  dir.write("good.pcx", pcx_filled(16, 2, 1));
  load({element_line(kFlat, dir.file("missing.pcx")), element_line(kFlat, dir.file("odd.pcx")),
        element_line(kFlat, dir.file("good.pcx"))});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(current(i).ints()[2], 8) << i;  // error.pcx is 8 x 8
    // The error image is filled with entry 3, (3, 252, 21), stored as 0xFF03FC15.
    EXPECT_EQ(arena_pointer<uint32_t>(current(i).data)[0], 0xFF03FC15u);
  }
  EXPECT_EQ(current(2).ints()[2], 16);
  EXPECT_EQ(current(2).ints()[3], 2);
  EXPECT_EQ(current(2).ints()[4], 4);
  EXPECT_EQ(current(2).ints()[5], 4);
  EXPECT_EQ(element(2).area[0], 1000);
  EXPECT_EQ(element(2).area[5], -1);

  // With the error image missing too the object still has a safe 1 x 1 texel.
  std::remove(dir.file("data/error.pcx").c_str());
  load({element_line(kFlat, dir.file("odd.pcx"))});
  EXPECT_EQ(current(0).ints()[2], 1);
  EXPECT_NE(current(0).data, 0);
}

// Flat shapes read PNG and JPEG images too, whatever the file's name, with
// the PNG's alpha kept; a damaged one falls back to the error image.
TEST_F(ProjectLoaderTest, FlatShapesReadPngAndJpegImages) {
  const std::vector<uint32_t> texels = {0x80FF0000, 0xFF00FF00, 0xFF000000, 0x00FFFFFF};
  auto put = [this](const char* name, const test::Bytes& b) { dir.write(name, std::string(b.begin(), b.end())); };
  put("alpha.png", test::png_file(2, 2, texels, test::PngKind::kRgba));
  // A JPEG saved under a .pcx name is decoded by its content.
  put("photo.pcx", test::jpeg_file(4, 2, std::vector<uint32_t>(8, 0xFF3060C0), 95));
  test::Bytes cut = test::png_file(2, 2, texels, test::PngKind::kRgba);
  cut.resize(cut.size() - 20);
  put("cut.png", cut);
  load({element_line(kFlat, dir.file("alpha.png")), element_line(kFlat, dir.file("photo.pcx")),
        element_line(kFlat, dir.file("cut.png"))});
  ASSERT_TRUE(ok);
  EXPECT_EQ(current(0).ints()[2], 2);
  const uint32_t* alpha = arena_pointer<uint32_t>(current(0).data);
  EXPECT_EQ(std::vector<uint32_t>(alpha, alpha + 4), texels);
  EXPECT_EQ(current(1).ints()[2], 4);
  EXPECT_EQ(current(1).ints()[3], 2);
  const uint32_t photo = arena_pointer<uint32_t>(current(1).data)[5];
  EXPECT_EQ(photo >> 24, 0xFFu);
  // JPEG coding is lossy, so green is only checked to within 6 of 0x60.
  EXPECT_NEAR(int((photo >> 8) & 255), 0x60, 6);
  EXPECT_EQ(current(2).ints()[2], 8) << "error.pcx is 8 x 8";
}

TEST_F(ProjectLoaderTest, CounterNeedsThirteenGlyphs) {
  // Row 0: 13 glyphs of width 2, each followed by a 255 separator.
  auto counter = [](int glyphs, bool separator_first) {
    // Each glyph is two pixels of 1 followed by a 255 separator, so 13 glyphs make a row 39 wide.
    std::vector<uint8_t> row;
    if (separator_first) row.push_back(255);
    for (int g = 0; g < glyphs; ++g) row.insert(row.end(), {1, 1, 255});
    std::vector<uint8_t> pixels = row;
    // The second pixel row is filled with colour 4.
    pixels.resize(row.size() * 2, 4);
    return test::pcx_file(static_cast<int>(row.size()), 2, pixels);
  };
  dir.write("counters/default_.pcx", counter(13, false));
  dir.write("twelve.pcx", counter(12, false));
  dir.write("lead.pcx", counter(13, true));
  load({element_line(kCounter, dir.file("twelve.pcx"), "100/10/1"),
        element_line(kCounter, dir.file("lead.pcx"), "100/10/1")});
  // Twelve glyphs, or a leading separator, are refused, and both elements fall back to the default
  // counter.
  for (int i = 0; i < 2; ++i) {
    const int32_t* table = arena_pointer<int32_t>(current(i).data);
    EXPECT_EQ(table[0], 39) << i;  // the default's width
    EXPECT_EQ(table[3] - table[2], 3);
    EXPECT_EQ(table[15], 2);
    EXPECT_EQ(kind_type_number(current(i).kind_tag), 6);
    EXPECT_EQ(element(i).area[0], 100);
    EXPECT_EQ(element(i).area[2], 1);
  }
}

TEST_F(ProjectLoaderTest, CameraWithoutSevenValuesKeepsItsFileAndClearsField38) {
  std::string line = element_line(kCamera, dir.file("missing.03d"), "1/2/3/4/0/0&0");
  set_line_field(&line, 38, "1/0");
  load({line});
  // A camera setting with six values instead of seven clears field 38 to "0" and keeps the camera
  // file's data, here field of view 9.
  EXPECT_EQ(line_field(project().lines[0], 38), "0");
  EXPECT_EQ(arena_pointer<int32_t>(current(0).data)[13], 9);  // from the default camera file
  EXPECT_EQ(element(0).flags & flag::kTranslucent, 0);
}

TEST_F(ProjectLoaderTest, SpritesAndFramesAreRunLengthCoded) {
  dir.write("s.pcx", test::pcx_file(3, 2, {0, 5, 5, 7, 0, 0}));
  dir.write("f.pcx", test::pcx_file(2, 1, {200, 3}));
  // The sprite's rectangle comes from field 37, "0/0/10/10/3x2".
  load({element_line(kSprite, dir.file("s.pcx"), "0/0/10/10/3x2"), element_line(kFrame, dir.file("f.pcx"))});
  const ObjectRecord& sprite = current(0);
  const int32_t* spans = arena_pointer<int32_t>(sprite.data);
  const int32_t expected[] = {1, 2, 1, 0, 0x0505, 640, 1, 0, 1, 7, kSpanListEnd};
  ASSERT_EQ(sprite.ints()[2], static_cast<int32_t>(sizeof expected));
  EXPECT_EQ(std::memcmp(spans, expected, sizeof expected), 0);
  EXPECT_EQ(sprite.ints()[3], 3);
  EXPECT_EQ(sprite.ints()[4], 2);
  // ints()[2] is the byte size of the span list, and ints()[5] is the arena ref just past it.
  EXPECT_EQ(sprite.ints()[5], sprite.data + sprite.ints()[2]);
  EXPECT_EQ(element(0).area[2], 10);
  EXPECT_EQ(element(0).area[4], 3);
  EXPECT_EQ(element(0).area[5], 2);

  // A frame byte of 192 or more is written as a run of one.
  const uint8_t* coded = arena_pointer<uint8_t>(current(1).data);
  // 0xC1 marks a run of one, so byte 200 is not read as a run marker.
  EXPECT_EQ(coded[0], 0xC1);
  EXPECT_EQ(coded[1], 200);
  EXPECT_EQ(coded[2], 3);
  EXPECT_EQ(coded[3], 0xFF);  // then the rest of the row, 63 pixels at a time
}

TEST_F(ProjectLoaderTest, SpriteRectanglesFollowTheDisplayMode) {
  dir.write("s.pcx", pcx_filled(2, 2, 1));
  struct Case {
    const char* rect;
    int32_t percent;
    std::array<int32_t, 4> area;
  } cases[] = {
      {"100/40/200/80/2x2", 160, {160, 64, 320, 128}},
      // The whole screen reaches the display's last column and row.
      {"0/0/639/479/2x2", 160, {0, 0, 1023, 767}},
      {"0/0/639/479/2x2", 125, {0, 0, 799, 599}},
      {"0/0/639/479/2x2", 100, {0, 0, 639, 479}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rect) + " at " + std::to_string(c.percent));
    load({element_line(kSprite, dir.file("s.pcx"), c.rect)}, LoadOptions{.display_scale_percent = c.percent});
    EXPECT_EQ((std::array<int32_t, 4>{element(0).area[0], element(0).area[1], element(0).area[2], element(0).area[3]}),
              c.area);
    EXPECT_EQ(element(0).area[4], 2);
  }
}

TEST_F(ProjectLoaderTest, StandAloneReadsThroughTheTemporaryFile) {
  dir.write("plain.pcx", pcx_filled(4, 4, 2));
  // Makes a scrambled copy that only a stand-alone load can decode.
  ASSERT_TRUE(scrambled_copy(dir.file("plain.pcx"), dir.file("packed.pcx"), false));
  test::use_project(dir, {element_line(kFlat, dir.file("packed.pcx"))});
  engine().stand_alone = true;
  ok = load_project_objects();
  engine().stand_alone = false;
  EXPECT_EQ(current(0).ints()[2], 4);  // not the 8 x 8 error image
  EXPECT_EQ(arena_pointer<uint32_t>(current(0).data)[0], 0xFF02FD0Eu);
  // The temporary file used to read the copy is gone after the load.
  EXPECT_FALSE(std::filesystem::exists(engine().temp_file));
}

TEST_F(ProjectLoaderTest, ObjectTableOverflowStopsAtItsEnd) {
  std::string visual;
  // Each line of a .v3d is one frame, so this file has more frames than the object table holds.
  for (int f = 1; f <= kMaxObjects + 10; ++f) visual += std::to_string(f) + "|p\r\n";
  dir.write("many.v3d", visual);
  load({element_line(kVisual, dir.file("many.v3d")), element_line(kShadow, "")});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(loader_state().objects_full);
  // The first element takes the whole table, the second gets no frames, and its first_frame must
  // still be a valid ref.
  EXPECT_EQ(element(0).frame_count, kMaxObjects);
  EXPECT_EQ(element(1).frame_count, 0);
  EXPECT_TRUE(valid_object_ref(element(1).first_frame));
}

TEST_F(ProjectLoaderTest, AspectHeapOverflowFailsCleanly) {
  // Four bytes larger than the whole aspect heap, so the file cannot be placed.
  dir.write("big.i3d", std::string(kAspectHeapBytes + 4, 'x'));
  dir.write("small.i3d", std::string(8, 'y'));
  load({element_line(kTrack, dir.file("big.i3d")), element_line(kTrack, dir.file("small.i3d"))});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(loader_state().heap_full);
  EXPECT_EQ(current(0).data, 0);
  // Running out of room for one element does not stop the rest from loading.
  EXPECT_NE(current(1).data, 0);  // later elements still load
}

TEST_F(ProjectLoaderTest, SessionKeySumsSyncFlagsAndGlobalsInNetworkGames) {
  std::string a = element_line(kShadow, ""), b = element_line(kShadow, "");
  set_line_field(&a, 47, "3");
  // Field 47 holds the sync flag, and "0x" reads as 0.
  set_line_field(&b, 47, "0x");  // not a number: 0
  set_line_field(&b, 48, "2");
  load({a, b});
  // Outside a network game the session key stays 0.
  EXPECT_EQ(loader_state().session_key, 0);
  test::use_project(dir, {a, b});
  project().synced_globals = {0x10005};
  load_project_objects(LoadOptions{.network_active = true});
  // In a network game the key is the sum of the sync flags, 3, and the synced globals, 0x10005.
  EXPECT_EQ(loader_state().session_key, 3 + 0x10005);
  EXPECT_EQ(element(1).machine_number, 2);
  EXPECT_EQ(loader_state().network_start_countdown, 3);
  EXPECT_EQ(loader_state().polygon_collision_countdown, 5);
}

TEST_F(ProjectLoaderTest, EveryLoadStartsWithoutARecordingOrRaces) {
  // Fills the recording and both race tables with data that the next load must clear.
  const int32_t pose[kTrackRecordValues] = {1, 2, 3, 4, 5, 6};
  track_recording_append(pose);
  checkpoint_table().count = 3;
  checkpoint_table().entries[kMaxCheckpoints - 1] = {1, 2, 3, 4, 5, 6};
  racer_table().count = 2;
  racer_table().entries[1] = {7, 8, 9, 10};
  load({element_line(kShadow, "")});
  EXPECT_TRUE(track_recording().empty());
  EXPECT_EQ(checkpoint_table().count, 0);
  for (const Checkpoint& c : {checkpoint_table().entries[0], checkpoint_table().entries[kMaxCheckpoints - 1]}) {
    EXPECT_EQ(std::memcmp(&c, &kClearCheckpoint, sizeof c), 0);
  }
  EXPECT_EQ(racer_table().count, 0);
  const Racer& r = racer_table().entries[1];
  EXPECT_EQ(r.element | r.lap | r.next_checkpoint | r.unused, 0);
}

TEST_F(ProjectLoaderTest, TheLastBoundaryHoldingAGroundMapIsSelectedAndGroundStateResets) {
  // One face is enough for a valid map, and the same bytes serve as both boundary files.
  const std::vector<uint8_t> map = build_ground_map({{{-1000, 0, -1000, -1000, 0, 1000, 1000, 0, -1000}}}, 0);
  dir.write("a.m3d", std::string(map.begin(), map.end()));
  dir.write("b.m3d", std::string(map.begin(), map.end()));
  ground_state() = {.ground = 5, .volume = 7, .rebound_factor = 0};
  // The third boundary's map is missing (and so is the default): no ground.
  load({element_line(kBoundary, dir.file("a.m3d")), element_line(kBoundary, dir.file("b.m3d")),
        element_line(kBoundary, dir.file("missing.m3d")), element_line(kShadow, "")});
  // Element 2's map and the default are missing, so the last boundary that holds a map is element
  // 1.
  EXPECT_EQ(ground_state().ground, element_ref(1));
  EXPECT_EQ(ground_state().volume, 0);
  EXPECT_EQ(ground_state().rebound_factor, kDefaultReboundFactor);
  // The record's block size is the file minus its header.
  EXPECT_EQ(current(1).ints()[kGroundBlockBytesInt], static_cast<int32_t>(map.size() - kGroundHeaderBytes));

  // With no map anywhere the ground ref is 0, and a selection from the previous load is not kept.
  load({element_line(kBoundary, dir.file("missing.m3d")), element_line(kShadow, "")});
  EXPECT_EQ(ground_state().ground, 0);
}

}  // namespace
}  // namespace vexor
