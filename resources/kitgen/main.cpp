// vexor_kitgen KIT_DIR: writes every file of the engine's data kit below
// KIT_DIR, laid out as a working folder.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_fonts.h"
#include "kitgen.h"

namespace {

namespace fs = std::filesystem;

// The engine's own kit files, each a path relative to KIT_DIR and the function that makes its
// bytes; the example files follow them. The ground map entry does not depend on the .3ds before it
// being written first, as its maker builds the source model again itself.
const kitgen::KitFile kKitFiles[] = {
    {"data/sinus.bin", kitgen::make_sine_table8},
    {"data/sinusbig.bin", kitgen::make_sine_table32},
    {"data/atan.bin", kitgen::make_atan_table},
    {"data/random.bin", kitgen::make_random_table},
    {"data/error.pcx", kitgen::make_error_image},
    {"cameras/default_.03d", kitgen::make_default_camera},
    {"counters/default_.pcx", kitgen::make_default_counter},
    {"sprites/default_.pcx", kitgen::make_default_sprite},
    {"frames/default_.pcx", kitgen::make_default_frame},
    {"bckgrnds/default_.pcx", kitgen::make_default_background},
    {"3dsfiles/default_.3ds", kitgen::make_default_model},
    {"visuals/default_.v3d", kitgen::make_default_visual},
    {"images/default_.bmp", kitgen::make_default_texture},
    {"xvisuals/default_.x", kitgen::make_default_x_model},
    {"grndmaps/default_.3ds", kitgen::make_ground_source},
    {"grndmaps/default_.m3d", kitgen::make_default_ground_map},
    {"sounds/null_.wav", kitgen::make_null_sound},
    {"sounds/default_.wav", kitgen::make_default_sound},
    {"brains/default_.brn", kitgen::make_null_brain},
    {"data/hood0a.x", kitgen::make_hood0a},
    {"data/hood0b.x", kitgen::make_hood0b},
    {"data/hood1a.x", kitgen::make_hood1a},
    {"data/hood1b.x", kitgen::make_hood1b},
    {"data/hood2a.x", kitgen::make_hood2a},
    {"data/hood2b.x", kitgen::make_hood2b},
    {"data/hood3a.x", kitgen::make_hood3a},
    {"data/hood3b.x", kitgen::make_hood3b},
    {"data/hood4a.x", kitgen::make_hood4a},
    {"data/hood4b.x", kitgen::make_hood4b},
    {"bckgrnds/bkgr000_.bmp", kitgen::make_default_sky},
    {"data/font.fnt", kitgen::make_font},
    {"data/font8.fnt", kitgen::make_font8},
    {"data/fonts.txt", kitgen::make_font_notice},
    {"data/panels.pcx", kitgen::make_panels},
    {"data/panels2.pcx", kitgen::make_panels2},
};

// Written beside the target and renamed into place, so an interrupted build
// never leaves a half-written file that looks up to date.
bool write_file(const fs::path& path, const kitgen::Bytes& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path temp = path;
  temp += ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close, which can mean buffered bytes
  // never reached the disk, also counts as failure.
  ok = (std::fclose(f) == 0) && ok;
  // The rename runs only when the whole file was written and closed. A successful rename clears
  // ec, so any error left from create_directories does not make the result false.
  if (ok) fs::rename(temp, path, ec);
  return ok && !ec;
}

}  // namespace

// Exit status 2 means wrong usage and 1 means a file could not be made or written. Files written
// before that failure stay in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexor_kitgen KIT_DIR\n");
    return 2;
  }
  fs::path kit = argv[1];
  // The fixed table is copied into a vector so the example files can be appended and written last.
  std::vector<kitgen::KitFile> files(std::begin(kKitFiles), std::end(kKitFiles));
  for (const kitgen::KitFile& file : kitgen::example_kit_files()) files.push_back(file);
  for (const kitgen::KitFile& file : files) {
    const kitgen::Bytes bytes = file.make();
    // An empty result counts as a failed maker, so every maker must return at least one byte.
    if (bytes.empty()) {
      std::fprintf(stderr, "vexor_kitgen: could not make %s\n", file.path);
      return 1;
    }
    if (!write_file(kit / file.path, bytes)) {
      std::fprintf(stderr, "vexor_kitgen: cannot write %s\n", (kit / file.path).c_str());
      return 1;
    }
  }
  return 0;
}
