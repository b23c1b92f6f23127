/*
 * Covers reading and writing project files and the state around them: the element table, brain
 * working copies, the collision map beside each project, path conversion and preferences. Every
 * test starts from the table, engine folders and collision map that SetUp clears, because they are
 * shared global state. A load fills project(), and a save writes it back with paths made relative.
 * Several tests check that a refused path or count leaves both the files and the table as they
 * should be.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "support/temp_folder.h"
#include "world/line_fields.h"
#include "world/preferences.h"
#include "world/project.h"
#include "world/working_brains.h"
#include "world/world_texts.h"

namespace vexor {
namespace {

class ProjectFileTest : public ::testing::Test {
 protected:
  // Clears every piece of shared state a load or save touches, so lines, scene settings or map
  // bytes left by an earlier test cannot leak into the next one.
  void SetUp() override {
    EngineState& s = engine();
    s.working_folder = dir.path();
    s.data_folder = dir.path() + "data/";
    s.stand_alone = false;
    ProjectTable& t = project();
    for (auto& line : t.lines) line.clear();
    t.last = -1;
    t.range_first = t.range_last = 0;
    t.scene = SceneSettings{};
    std::memset(arena().collision_map, 0, kCollisionMapBytes);
    s.message_boxes.clear();
  }

  // An element line with the given name and field-35 block.
  std::string element(const std::string& name, const std::string& params = "0") {
    // Starts from the default camera line, so every other field holds a value the loader accepts.
    std::string line = default_camera_line();
    set_line_field(&line, 1, name);
    set_line_field(&line, 35, params);
    return line;
  }

  // A project file of `count` elements named E0, E1, ... with empty brains.
  std::string project_text(int count) {
    // The layout is ";" plus the header text, the element count, one line per element, the hood
    // line "|repetitions|", then one "@index" brain section per element.
    std::string text = ";h\r\n" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) text += line_to_file(element("E" + std::to_string(i))) + "\r\n";
    text += "|1|\r\n";
    for (int i = 0; i < count; ++i) text += "@" + std::to_string(i) + "\r\n";
    return text;
  }

  test::TempFolder dir;
};

TEST_F(ProjectFileTest, AFileOfOnlyTheHeaderMarkIsAnEmptyProject) {
  dir.write("empty.prj", ";\r\n");
  project_load(dir.file("empty.prj"));
  EXPECT_EQ(project().last, -1);
  EXPECT_EQ(project().header_text, "");
}

TEST_F(ProjectFileTest, SaveAndReloadKeepNamesPathsBrainsAndParameters) {
  dir.write("brains/a.brn", "speed = 5\r\nreturn\r\n");
  // The third value of field 35 is an element index; inserting elements shifts it.
  std::string first = element("First", "1/1/1/1020");
  set_line_field(&first, 2, dir.file("visuals/car.v3d"));
  set_line_field(&first, 4, dir.file("brains/a.brn"));
  element_insert(first, 0);
  element_insert(element("Second", "2/3/1.5/1016/1/0/1012"), 1);
  // Inserting Second moved First's reference to index 1 up; point it back.
  set_line_field(&project().lines[0], 35, "1/1/1/1020");
  // A `.brn` brain is replaced by a working copy on load; emulate that path.
  project().header_text = "Racing";
  project().hood_path = dir.file("images/sky.pcx");
  project().hood_repetitions = 4;
  // A synced global packs a second number into the top 16 bits; format_synced_globals writes (2 <<
  // 16) | 7 as "7(2)".
  project().synced_globals = {5, (2 << 16) | 7};
  // Gives First a working copy under brains/. Second's brain field is cleared and reloads as an
  // empty copy.
  std::string brain = next_brain_file_name();
  fs::make_directories(dir.file("brains"));
  fs::write_atomic(brain, "x = 1\r\ny = 2\r\n");
  set_line_field(&project().lines[0], 4, brain);
  set_line_field(&project().lines[1], 4, "");
  ASSERT_TRUE(project_save(dir.file("game.prj")));

  std::string saved = dir.read("game.prj");
  // The working folder is replaced by "./" on save and must not appear anywhere in the saved file.
  EXPECT_NE(saved.find("|./visuals/car.v3d|"), std::string::npos) << "paths are stored relative";
  EXPECT_EQ(saved.find(dir.path()), std::string::npos);

  project_load(dir.file("game.prj"));
  ProjectTable& t = project();
  ASSERT_EQ(t.last, 1);
  EXPECT_EQ(t.header_text, "Racing");
  EXPECT_EQ(line_field(t.lines[0], 1), "First");
  // Reloading turns "./" paths back into absolute ones under the working folder.
  EXPECT_EQ(line_field(t.lines[0], 2), dir.file("visuals/car.v3d"));
  EXPECT_EQ(line_field(t.lines[0], 35), "1/1/1/1020");
  EXPECT_EQ(line_field(t.lines[1], 35), "2/3/1.5/1016/1/0/1012");
  EXPECT_EQ(t.hood_path, dir.file("images/sky.pcx"));
  EXPECT_EQ(t.hood_repetitions, 4);
  EXPECT_EQ(t.synced_globals, (std::vector<int32_t>{5, (2 << 16) | 7}));
  // Brain text travels through the project file's sections and comes back as fresh working copies.
  EXPECT_EQ(fs::read_text(line_field(t.lines[0], 4)).value_or("?"), "x = 1\r\ny = 2\r\n");
  EXPECT_EQ(fs::read_text(line_field(t.lines[1], 4)).value_or("?"), "");
}

TEST_F(ProjectFileTest, BrainSectionsSplitAtAtSignsThatStartALine) {
  std::string a = line_to_file(element("A"));
  std::string b = line_to_file(element("B"));
  std::string c = line_to_file(element("C"));
  // "a@b" sits inside a line, so it stays in section 0. The final section has no line end and
  // still reads as "last".
  dir.write("p.prj", ";h\r\n3\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n|0|\r\n@0\r\nmail = \"a@b\"\r\n@1\r\n@2\r\nlast");
  project_load(dir.file("p.prj"));
  ASSERT_EQ(project().last, 2);
  // A hood repetition count of 0 is read as 1.
  EXPECT_EQ(project().hood_repetitions, 1) << "0 repetitions read as 1";
  EXPECT_EQ(fs::read_text(line_field(project().lines[0], 4)).value_or("?"), "mail = \"a@b\"\r\n");
  EXPECT_EQ(fs::read_text(line_field(project().lines[1], 4)).value_or("?"), "");
  EXPECT_EQ(fs::read_text(line_field(project().lines[2], 4)).value_or("?"), "last");
}

// A new run names its working copies as the last one did; a copy that
// already holds its brain is not written again (its file stays the same
// one), a copy whose brain changed is replaced.
TEST_F(ProjectFileTest, OnlyWorkingCopiesWhoseBrainChangedAreWritten) {
  const std::string head = ";h\r\n2\r\n" + line_to_file(element("A")) + "\r\n" + line_to_file(element("B")) +
                           "\r\n|1|\r\n@0\r\nx = 1\r\n@1\r\n";
  // Resetting brain_file_counter makes each load reuse the same copy names, as a new run would.
  auto load = [&](const std::string& second_brain) {
    dir.write("p.prj", head + second_brain);
    project().brain_file_counter = 0;
    project_load(dir.file("p.prj"));
    // Inode numbers tell whether a copy was rewritten: the same inode means the file was left in
    // place, a different one means it was replaced.
    std::vector<ino_t> files;
    for (int i = 0; i < 2; ++i) {
      struct stat st {};
      EXPECT_EQ(::stat(line_field(project().lines[i], 4).c_str(), &st), 0);
      files.push_back(st.st_ino);
    }
    return files;
  };
  std::vector<ino_t> first = load("y = 2");
  std::vector<ino_t> again = load("y = 2");
  // With the same brains, neither copy is rewritten.
  EXPECT_EQ(again, first);
  std::vector<ino_t> changed = load("y = 3");
  EXPECT_EQ(changed[0], first[0]);
  EXPECT_NE(changed[1], first[1]);
  EXPECT_EQ(fs::read_text(line_field(project().lines[1], 4)).value_or("?"), "y = 3");
}

// The brain build compiles what the loader holds instead of reading the
// working copies, so what it holds must be what each copy holds: from a
// brain section, from a brain file named in the line, from a missing one,
// written now or already in place; a copy that could not be written is not
// held, and a new load forgets the copies of the last.
TEST_F(ProjectFileTest, HeldWorkingBrainsAreWhatTheFilesHold) {
  dir.write("brains/own.brn", "own = 1\r\n");
  std::string named = line_to_file(element("Named"));
  set_line_field(&named, 4, "./brains/own.brn");
  std::string missing = line_to_file(element("Missing"));
  set_line_field(&missing, 4, "./brains/none.brn");
  const std::string text = ";h\r\n5\r\n" + line_to_file(element("A")) + "\r\n" + named + "\r\n" +
                           line_to_file(element("B")) + "\r\n" + missing + "\r\n" +
                           line_to_file(element("C")) + "\r\n|1|\r\n@0\r\nx = 1\r\n@1\r\n@2\r\nlast";
  dir.write("p.prj", text);
  // The first pass writes the copies; the second finds them already on disk. Both must hold what
  // is on disk.
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "copies in place" : "copies written");
    project().brain_file_counter = 0;
    project_load(dir.file("p.prj"));
    ASSERT_EQ(project().last, 4);
    for (int i = 0; i <= 4; ++i) {
      std::string path = line_field(project().lines[i], 4);
      const std::string* held = held_working_brain(path);
      ASSERT_NE(held, nullptr) << path;
      EXPECT_EQ(*held, fs::read_text(path).value_or("?")) << path;
    }
    // A brain named in the line comes from that file, here "own = 1".
    EXPECT_EQ(*held_working_brain(line_field(project().lines[1], 4)), "own = 1\r\n");
  }
  std::string first_copy = line_field(project().lines[0], 4);

  // A folder where the fifth copy goes: it cannot be written.
  fs::remove_file(line_field(project().lines[4], 4));
  fs::make_directories(line_field(project().lines[4], 4));
  project().brain_file_counter = 0;
  project_load(dir.file("p.prj"));
  EXPECT_EQ(held_working_brain(line_field(project().lines[4], 4)), nullptr);
  EXPECT_NE(held_working_brain(line_field(project().lines[3], 4)), nullptr);

  dir.write("q.prj", ";h\r\n0\r\n|1|\r\n");
  project_load(dir.file("q.prj"));
  // Loading an empty project drops every copy held from the load before.
  EXPECT_EQ(held_working_brain(first_copy), nullptr);
}

TEST_F(ProjectFileTest, InsertingMovesElementReferencesAndTheCollisionMap) {
  element_insert(element("Zero"), 0);
  element_insert(element("One", "1/1/1/1020"), 1);
  // The collision map is 256 by 256, indexed row * 256 + column by element.
  arena().collision_map[0 * 256 + 1] = 5;
  arena().collision_map[1 * 256 + 1] = 9;
  // Inserting at 0 moves each row and column up by one: [0][1] = 5 goes to [1][2] and [1][1] = 9
  // to [2][2], and the reference in field 35 goes from 1 to 2.
  element_insert(element("New"), 0);
  ProjectTable& t = project();
  EXPECT_EQ(t.last, 2);
  EXPECT_EQ(line_field(t.lines[0], 1), "New");
  EXPECT_EQ(line_field(t.lines[2], 35), "1/1/2/1020");
  EXPECT_EQ(arena().collision_map[1 * 256 + 2], 5);
  EXPECT_EQ(arena().collision_map[2 * 256 + 2], 9);
  // The new element's row and column start empty.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(arena().collision_map[0 * 256 + i], 0);
    EXPECT_EQ(arena().collision_map[i * 256 + 0], 0);
  }
}

TEST_F(ProjectFileTest, CollisionMapSettingsAndBottomRowDefault) {
  std::vector<uint8_t> col(kCollisionMapBytes, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&col[at], &v, 4); };
  put(65036, 44);   // clip distance
  put(65040, 10);   // hood top
  // A bottom row that is not below the top row becomes 479.
  put(65044, 0);    // hood bottom: not below the top, so 479
  put(65056, 120);  // camera field
  col[3 * 256 + 4] = 1;
  ASSERT_TRUE(fs::write_atomic(dir.file("g.col"), col.data(), col.size()));
  ASSERT_TRUE(collision_map_read(dir.file("g.col")));
  const SceneSettings& s = project().scene;
  EXPECT_EQ(s.clip_distance, 44);
  EXPECT_EQ(s.hood_top_row, 10);
  EXPECT_EQ(s.hood_bottom_row, 479);
  EXPECT_EQ(s.camera_field, 120);
  EXPECT_EQ(arena().collision_map[3 * 256 + 4], 1);
  EXPECT_FALSE(collision_map_read(dir.file("missing.col")));
  // A failed read changes neither the map nor the settings.
  EXPECT_EQ(project().scene.clip_distance, 44) << "a missing file keeps the settings";
}

TEST_F(ProjectFileTest, ACollisionMapFileOfAnyOtherSizeChangesNothing) {
  // Only a file of exactly kCollisionMapBytes is accepted; one byte short or over is rejected like
  // an empty file.
  for (size_t size : {size_t{0}, size_t{100}, kCollisionMapBytes - 1, kCollisionMapBytes + 1}) {
    SCOPED_TRACE(size);
    project().scene.clip_distance = 55;
    arena().collision_map[5] = 7;
    dir.write("g.col", std::string(size, '\x11'));
    EXPECT_FALSE(collision_map_read(dir.file("g.col")));
    EXPECT_EQ(arena().collision_map[5], 7);
    EXPECT_EQ(project().scene.clip_distance, 55);
  }
}

TEST_F(ProjectFileTest, OnlyAPathEndingInPrjIsAProjectAndItsMapLiesBesideIt) {
  const struct {
    // The ".prj" ending is matched in any case and needs a name in front of it. The map keeps the
    // stem's case, takes a lowercase ".col" and has backslashes turned into slashes.
    std::string path, map;  // map empty: not a project path
  } rows[] = {
      {"/w/game.prj", "/w/game.col"},
      {"/w/GAME.PRJ", "/w/GAME.col"},
      {"C:\\w\\a.Prj", "C:/w/a.col"},
      {"/w/q.col", ""},
      {"/w/ab", ""},
      {"ab", ""},
      {"/w/.prj", ""},
      {"/w/game.prj.bak", ""},
      {"/w/game.prj/", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(is_project_path(r.path), !r.map.empty()) << r.path;
    EXPECT_EQ(collision_map_path(r.path), r.map) << r.path;
  }
}

TEST_F(ProjectFileTest, AnythingButAProjectPathIsNeitherReadNorWritten) {
  dir.write("q.col", "map bytes");
  element_insert(element("Kept"), 0);
  for (std::string name : {"q.col", "ab"}) {
    SCOPED_TRACE(name);
    auto before = test::list_files(dir.path());
    engine().message_boxes.clear();
    // Both calls refuse and leave the folder unchanged. Each shows one message, two in all, and
    // afterwards the table is empty, so Kept is inserted again for the next name.
    EXPECT_FALSE(project_save(dir.file(name)));
    EXPECT_EQ(project_load(dir.file(name)), ProjectRead::kNotAProjectPath);
    EXPECT_EQ(project().last, -1);
    EXPECT_EQ(test::list_files(dir.path()), before);
    EXPECT_EQ(engine().message_boxes,
              std::vector<std::string>(2, world_text::not_a_project_path(dir.file(name))));
    element_insert(element("Kept"), 0);
  }
  // The file named like a map is not overwritten by the refused save.
  EXPECT_EQ(dir.read("q.col"), "map bytes");
}

TEST_F(ProjectFileTest, AProjectOfMoreElementsThanTheTableIsNotLoaded) {
  const struct {
    int elements;
    ProjectRead read;
    int last;
  } rows[] = {{256, ProjectRead::kRead, 255}, {257, ProjectRead::kTooManyElements, -1},
              {300, ProjectRead::kTooManyElements, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.elements);
    engine().message_boxes.clear();
    dir.write("big.prj", project_text(r.elements));
    EXPECT_EQ(project_load(dir.file("big.prj")), r.read);
    EXPECT_EQ(project().last, r.last);
    if (r.read == ProjectRead::kRead) {
      EXPECT_EQ(line_field(project().lines[255], 1), "E255");
      EXPECT_TRUE(engine().message_boxes.empty());
    } else {
      EXPECT_EQ(engine().message_boxes,
                std::vector<std::string>{world_text::too_many_elements(dir.file("big.prj"), r.elements, 256)});
    }
  }
}

TEST_F(ProjectFileTest, ASaveNeverHoldsFewerElementsThanTheFileItReplaces) {
  // The second line is damaged: the reader stops there and keeps one element.
  std::string text = project_text(3);
  size_t second = text.find("E1|");
  // Erases E1's line from the next '|' after its name up to the line end, leaving a line the
  // reader stops at.
  text.erase(text.find('|', second + 3), text.find("\r\n", second) - text.find('|', second + 3));
  dir.write("p.prj", text);
  EXPECT_EQ(file_element_count(text), 2);
  ASSERT_EQ(project_load(dir.file("p.prj")), ProjectRead::kRead);
  ASSERT_EQ(project().last, 0);
  // A table of one element is not saved over a file that counts two. The file stays byte for byte,
  // no map is written beside it, and the message gives the path, 2 and 1.
  EXPECT_FALSE(project_save(dir.file("p.prj")));
  EXPECT_EQ(dir.read("p.prj"), text);
  EXPECT_FALSE(fs::exists(dir.file("p.col")));
  EXPECT_EQ(engine().message_boxes,
            std::vector<std::string>{world_text::fewer_elements_than_file(dir.file("p.prj"), 2, 1)});

  // As many or more elements than the file holds are saved.
  dir.write("q.prj", project_text(2));
  // Two elements over a file of two is allowed.
  element_insert(element("Two"), 1);
  EXPECT_TRUE(project_save(dir.file("q.prj")));
  EXPECT_EQ(file_element_count(dir.read("q.prj")), 2);
}

TEST_F(ProjectFileTest, MissingProjectGivesTheDefaultCameraAndAClearedMap) {
  arena().collision_map[7] = 3;
  // A project file that does not exist yields one default camera, type 0, whose path lies under
  // the working folder, plus an empty brain copy and a zeroed collision map.
  project_load(dir.file("nothing.prj"));
  EXPECT_EQ(project().last, 0);
  EXPECT_EQ(line_field(project().lines[0], 2), dir.file("cameras/default_.03d"));
  EXPECT_EQ(line_field(project().lines[0], 36), "0");
  EXPECT_EQ(fs::read_text(line_field(project().lines[0], 4)).value_or("missing"), "") << "an empty brain";
  EXPECT_EQ(arena().collision_map[7], 0);
}

TEST_F(ProjectFileTest, PathsConvertBothWaysAndLeaveParentFoldersAlone) {
  // "./" and ".\" prefixes become the working folder, with slashes; "../" is left as it stands.
  // line_to_file reverses only the first kind.
  std::string memory = line_from_file(".\\models\\a.x|../shared/b.x|./c");
  EXPECT_EQ(memory, dir.path() + "models/a.x|../shared/b.x|" + dir.path() + "c");
  EXPECT_EQ(line_to_file(memory), "./models/a.x|../shared/b.x|./c");
}

TEST_F(ProjectFileTest, PreferencesDefaultAndKeepUnusedLines) {
  // With no preferences file, defaults are filled in, with paths under the working folder.
  preferences_read();
  Preferences& p = preferences();
  EXPECT_EQ(p.engine_int(2), 512);
  EXPECT_EQ(p.paths[0], dir.path() + "3dshapes/default_.a3d");
  EXPECT_EQ(p.paths[13], "");
  EXPECT_EQ(p.paths[16], "Vexor 5.1");
  EXPECT_EQ(p.last_track_path, dir.path() + "tracks/default_.i3d");
  p.engine[17] = "kept text";
  p.paths[22] = "C:\\odd\\path";
  // Writing puts the preferences under the data folder, which must exist first.
  fs::make_directories(dir.file("data"));
  ASSERT_TRUE(preferences_write());
  p.engine[17].clear();
  // Lines the program does not use survive a write and a read; backslashes in paths come back as
  // slashes.
  preferences_read();
  EXPECT_EQ(p.engine[17], "kept text");
  EXPECT_EQ(p.paths[22], "C:/odd/path");
}

TEST(SyncedGlobals, ParseAndFormat) {
  // Spaces after commas are skipped, and "2049" is read as 1.
  EXPECT_EQ(parse_synced_globals("3,17(2), 2049"), (std::vector<int32_t>{3, (2 << 16) | 17, 1}));
  EXPECT_EQ(format_synced_globals({3, (2 << 16) | 17}), "3,17(2)");
  EXPECT_TRUE(parse_synced_globals("").empty());
}

}  // namespace
}  // namespace vexor
