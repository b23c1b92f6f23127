// Writes the starting corpus of every fuzz target, one folder per target,
// from the project's own files: the data kit, the examples, the hand-written
// files of fuzz/seeds, and files the engine's own writers make. Also writes
// the dictionaries of the targets whose inputs are made of words.
//
//   vexor_fuzz_seeds OUT SOURCE_DIR KIT_DIR
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "brain/builtin_table.h"
#include "builtins/engine_table.h"
#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/session/control_wire.h"
#include "seed_formats.h"
#include "support/image_maker.h"
#include "support/media_maker.h"
#include "core/arena.h"
#include "shell/run_mode_file.h"
#include "core/engine_state.h"
#include "world/globals_file.h"
#include "world/ground_map.h"
#include "world/preferences.h"
#include "world/project.h"
#include "world/scramble.h"
#include "world/track_recording.h"

using namespace vexor;
namespace stdfs = std::filesystem;

namespace {

std::string g_out;

using Bytes = std::vector<uint8_t>;

void put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string folder = g_out + "/" + target;
  fs::make_directories(folder);
  if (!fs::write_atomic(folder + "/" + name, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vexor_fuzz_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
}

void put_text(const std::string& target, const std::string& name, std::string_view text) {
  put(target, name, Bytes(text.begin(), text.end()));
}

Bytes read(const std::string& path) {
  auto bytes = fs::read_bytes(path);
  if (!bytes) {
    std::fprintf(stderr, "vexor_fuzz_seeds: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return *bytes;
}

// Files below `folder` whose names end in `ending` (any letter case), sorted.
std::vector<stdfs::path> files_below(const std::string& folder, std::string ending) {
  std::vector<stdfs::path> found;
  std::transform(ending.begin(), ending.end(), ending.begin(), ::tolower);
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (entry.is_regular_file() && name.ends_with(ending)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A seed's name: the file's path below `root` with `/` turned into `_`.
std::string seed_name(const stdfs::path& file, const std::string& root) {
  std::string name = stdfs::relative(file, root).string();
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

void copy_files(const std::string& target, const std::string& root, const std::string& ending) {
  for (const stdfs::path& file : files_below(root, ending)) put(target, seed_name(file, root), read(file));
}

void x_seeds(const std::string& source) {
  for (const stdfs::path& file : files_below(source + "/fuzz/seeds/x", ".x")) {
    const Bytes text = read(file);
    const std::string name = file.stem().string();
    put("x_text", name + ".x", text);
    const std::string_view body(reinterpret_cast<const char*>(text.data()) + 16, text.size() - 16);
    Bytes binary(std::string_view("xof 0303bin 0032").begin(), std::string_view("xof 0303bin 0032").end());
    const Bytes tokens = fuzz::x_binary_body(body);
    binary.insert(binary.end(), tokens.begin(), tokens.end());
    put("x_binary", name + ".x", binary);
    put("x_compressed", name + "_text.x", fuzz::x_compressed_file("tzip", Bytes(body.begin(), body.end())));
    put("x_compressed", name + "_binary.x", fuzz::x_compressed_file("bzip", tokens));
  }
}

void bmp_seeds() {
  struct Form {
    int bits;
    bool top_down, core;
  };
  for (Form f : {Form{1, false, false}, Form{4, false, false}, Form{8, true, false}, Form{24, false, false},
                 Form{32, true, false}, Form{8, false, true}, Form{24, false, true}}) {
    put("bmp", "gradient_" + std::to_string(f.bits) + (f.top_down ? "_top_down" : "") + (f.core ? "_core" : "") + ".bmp",
        fuzz::bmp_image(13, 7, f.bits, f.top_down, f.core));
  }
}

// PNGs of every colour type and JPEGs, baseline and progressive, of a
// gradient with a varying alpha, made by the reference libraries.
void png_jpeg_seeds() {
  constexpr int kWidth = 13, kHeight = 7;
  std::vector<uint32_t> texels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) texels.push_back(uint32_t(x * 19) << 24 | uint32_t(x * 19) << 16 | uint32_t(y * 36) << 8 | 0x40);
  const std::pair<test::PngKind, const char*> kinds[] = {{test::PngKind::kRgb, "rgb"},
                                                         {test::PngKind::kRgba, "rgba"},
                                                         {test::PngKind::kGrey, "grey"},
                                                         {test::PngKind::kPalette, "palette"}};
  for (const auto& [kind, name] : kinds) put("png", std::string("gradient_") + name + ".png", test::png_file(kWidth, kHeight, texels, kind));
  put("jpeg", "gradient.jpg", test::jpeg_file(kWidth, kHeight, texels, 75));
  put("jpeg", "gradient_progressive.jpg", test::jpeg_file(kWidth, kHeight, texels, 75, true));
}

// Brain sections of a project file: the text after each `@n` line.
std::vector<std::string> brain_sections(const std::string& text) {
  std::vector<std::string> sections;
  size_t at = text.find("@0\r\n");
  while (at != std::string::npos) {
    size_t begin = text.find("\r\n", at) + 2;
    size_t end = text.find("\r\n@", begin - 2);
    sections.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end + 2 - begin));
    at = end == std::string::npos ? end : end + 2;
  }
  return sections;
}

// True when a brain has a line that is neither empty nor a comment.
bool has_statement(const std::string& brain) {
  for (const std::string& line : fs::split_crlf_lines(brain))
    if (!line.empty() && line[0] != ';') return true;
  return false;
}

void brain_seeds(const std::string& source, const std::string& kit) {
  std::vector<std::pair<std::string, Bytes>> brains;
  for (const stdfs::path& file : files_below(source + "/fuzz/seeds/brain", ".brn"))
    brains.emplace_back(file.filename().string(), read(file));
  for (const stdfs::path& file : files_below(kit, ".brn")) brains.emplace_back(seed_name(file, kit), read(file));
  for (const stdfs::path& file : files_below(source + "/examples", ".prj")) {
    const Bytes bytes = read(file);
    int n = 0;
    for (const std::string& s : brain_sections(std::string(bytes.begin(), bytes.end())))
      if (has_statement(s))
        brains.emplace_back(file.stem().string() + "_" + std::to_string(n++) + ".brn", Bytes(s.begin(), s.end()));
  }
  for (const auto& [name, bytes] : brains) {
    put("brain_compiler", name, bytes);
    put("brain_run", name, bytes);
  }

  std::string dict = "# built-in names and the words of the brain language\n";
  for (const char* word : {"var ", "user int ", "user ele ", "user met ", "user deg ", "user vel ", "user spi ",
                           "if ", "else", "endif", " and ", " or ", " xor ", "element", "element#", "goto ",
                           "gosub ", "return", ") editor", "mt", "dg", "ms", "rm", "0x", "\\x0d\\x0a", "<=", ">=", "<>"})
    dict += "\"" + std::string(word) + "\"\n";
  for (const BuiltinRow& row : engine_builtin_table()) dict += "\"" + std::string(row.name) + "(\"\n";
  put_text(".", "brain.dict", dict);
}

void x_dictionary() {
  std::string dict = "# template names and words of X files\n";
  for (const char* word : {"xof 0303txt 0032", "xof 0303bin 0032", "xof 0303tzip0032", "xof 0303bzip0032",
                           "template", "Frame", "FrameTransformMatrix", "Mesh", "MeshNormals", "MeshTextureCoords",
                           "MeshMaterialList", "Material", "TextureFilename", "SkinWeights", "AnimationSet",
                           "Animation", "AnimationKey", "AnimationOptions", "AnimTicksPerSecond", "CK"})
    dict += "\"" + std::string(word) + "\"\n";
  put_text(".", "x.dict", dict);
}

// A four-sided pyramid 20 m wide and 5 m high over a flat square (thousandths).
std::vector<GroundFace> pyramid_faces() {
  const int32_t w = 10000, h = 5000;
  const std::array<int32_t, 3> apex = {0, h, 0};
  const std::array<std::array<int32_t, 3>, 4> base = {{{-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w}}};
  std::vector<GroundFace> faces;
  auto face = [&faces](std::array<int32_t, 3> p, std::array<int32_t, 3> q, std::array<int32_t, 3> r) {
    faces.push_back({p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2]});
  };
  for (size_t i = 0; i < 4; ++i) face(base[i], apex, base[(i + 1) % 4]);
  face(base[0], base[1], base[2]);
  face(base[0], base[2], base[3]);
  return faces;
}

// A closed box 6 m on a side, two faces per side, as volumes are made.
std::vector<GroundFace> box_faces() {
  const int32_t s = 3000;
  std::vector<GroundFace> faces;
  for (int axis = 0; axis < 3; ++axis) {
    for (int32_t side : {-s, s}) {
      std::array<std::array<int32_t, 3>, 4> c;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const int32_t corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
      for (int k = 0; k < 4; ++k) {
        c[k][axis] = side;
        c[k][u] = corners[k][0];
        c[k][v] = corners[k][1];
      }
      const int a = side > 0 ? 1 : 3;  // opposite sides wind the other way
      faces.push_back({c[0][0], c[0][1], c[0][2], c[a][0], c[a][1], c[a][2], c[2][0], c[2][1], c[2][2]});
      faces.push_back({c[0][0], c[0][1], c[0][2], c[2][0], c[2][1], c[2][2], c[4 - a][0], c[4 - a][1], c[4 - a][2]});
    }
  }
  return faces;
}

// Files the engine writes itself, made with its own writers in a scratch folder.
void written_seeds(const std::string& source, const std::string& kit) {
  const std::string scratch = g_out + "/scratch/";
  fs::make_directories(scratch + "data");
  EngineState& s = engine();
  s.working_folder = scratch;
  s.data_folder = scratch + "data/";

  preferences_read();
  preferences_write();
  put("ini_files", "vexor.ini", read(scratch + "data/vexor.ini"));
  put("ini_files", "curpaths.ini", read(scratch + "data/curpaths.ini"));
  write_run_mode_file(scratch + "runmode.ini", {"./projects/demo.prj", 1, 3});
  put("ini_files", "runmode.ini", read(scratch + "runmode.ini"));

  // A map of three elements with every collision code and non-default settings.
  uint8_t* map = arena().collision_map;
  for (int code = 0; code < 13; ++code) map[(code % 3) * kMaxElements + code / 3] = static_cast<uint8_t>(code);
  project().last = 2;
  project().scene.clip_distance = 90;
  project().scene.hood_top_row = 400;
  project().scene.camera_field = 60;
  collision_map_write(scratch + "p.col");
  put("collision_map", "three_elements.col", read(scratch + "p.col"));

  for (int n = 0; n < 2048; ++n) arena().globals[n] = (n * 7919) ^ (n % 3 ? -n : n << 20);
  for (auto [first, last] : {std::pair{0, 15}, std::pair{100, 2047}, std::pair{7, 7}}) {
    globals_file_write(scratch + "g.dat", first, last);
    Bytes seed(4);
    store_le32(seed.data(), static_cast<uint32_t>(first) | static_cast<uint32_t>(last) << 16);
    const Bytes file = read(scratch + "g.dat");
    seed.insert(seed.end(), file.begin(), file.end());
    put("globals", "range_" + std::to_string(first) + "_" + std::to_string(last) + ".dat", seed);
  }

  track_recording_reset();
  for (int frame = 0; frame < 40; ++frame) {
    const int32_t pose[kTrackRecordValues] = {frame * 5120, frame * frame * 64, -frame * 2560, 0, frame * 512, -frame * 256};
    track_recording_append(pose);
  }
  const auto track = track_recording();
  put("track", "forty_frames.i3d", Bytes(track.begin(), track.end()));

  // Small ground maps from the engine's builder: every map holds its whole
  // grid, so these keep inputs near the smallest a map can be.
  put("ground_map", "pyramid.m3d", build_ground_map(pyramid_faces(), 1));
  put("ground_map", "box_volume.m3d", build_ground_map(box_faces(), 2));

  for (const std::string& file : {source + "/examples/demo/demo.prj", kit + "/visuals/default_.v3d",
                                  kit + "/cameras/default_.03d", kit + "/sprites/default_.pcx"}) {
    Bytes bytes = read(file);
    scramble_bytes(bytes);
    put("scramble", stdfs::path(file).filename().string(), bytes);
  }
  stdfs::remove_all(scratch);
}

// One of each session message, as the session itself writes them.
void session_control_seeds() {
  using namespace vexor::session;
  put("session_control", "hello.bin", wire::encode_hello({3, "Player"}));
  put("session_control", "roster.bin",
      wire::encode_roster({1, 2, 4, {{1, 0, 0, "Host"}, {2, 0x0100007F, 29761, "Guest"}, {3, 0x0100007F, 29762, ""}}}));
  put("session_control", "answer.bin", wire::encode_answer({kDefaultPort, 3, "Session"}));
  const uint8_t text[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'h', 'i', 0};
  put("session_control", "relayed.bin", wire::encode_relayed(2, text));
}

// Receive-path inputs: a first byte choosing a player message whose key the
// target replaces with its project's, then a game message (element 0 with
// every group, then one shared value) or a text with its mask.
void net_receive_seeds() {
  Bytes game = {0x84, 0, 0, 0, 0, 2, 0};
  auto i32 = [&game](int32_t v) {
    for (int k = 0; k < 4; ++k) game.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  };
  i32(0);
  for (int k = 0; k < 12; ++k) i32(k * 1000);
  game.push_back(1);
  i32(2);
  i32(-1);
  i32(1);
  i32(8);
  i32(5);
  put("net_receive", "game.bin", game);
  put("net_receive", "text.bin", {0x04, 0, 0, 0, 0, 3, 0, 0, 0, 'h', 'i', 0});
}

// Videos made with FFmpeg's own encoders, small enough to mutate (a few
// 16 x 16 pictures, a short tone), a MIDI song and the kit's sounds.
void media_seeds(const std::string& kit) {
  const std::string folder = g_out + "/media";
  fs::make_directories(folder);
  test::VideoSpec spec;
  spec.width = spec.height = 16;
  spec.frames = 3;
  spec.sound_rate = 8000;
  test::VideoSpec silent = spec;
  silent.tone_hz = 0;
  std::string error;
  if (!test::write_test_video(folder + "/clip.avi", spec, &error) ||
      !test::write_test_video(folder + "/silent.avi", silent, &error)) {
    std::fprintf(stderr, "vexor_fuzz_seeds: %s\n", error.c_str());
    std::exit(1);
  }
  put_text("media", "song.mid", test::midi_song(3));
  copy_files("media", kit, ".wav");
}

// Session streams: events of a kind, a peer byte, a 16-bit length and the
// bytes. A host takes a player's hello, its game message, a text, a silent
// connection and a wait past the hello deadline; a joining player takes the
// host's roster, relayed messages and a stranger's hellos.
void session_stream_seeds() {
  using namespace vexor::session;
  enum : uint8_t { kConnect, kPacket, kLeave, kWait, kTake };
  auto event = [](Bytes& out, uint8_t kind, uint8_t peer, const Bytes& bytes) {
    out.insert(out.end(), {kind, peer, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)});
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  const Bytes game = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  const Bytes text = {0, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 0};
  const uint8_t keyed = 0x10 << 3;  // the channel byte's bit that gives game messages the key
  Bytes host = {1};
  event(host, kConnect, 1, {});
  event(host, kPacket, 1, wire::encode_hello({0, "Guest"}));
  event(host, kPacket, 1 | keyed | (2 << 3), game);
  event(host, kPacket, 1 | (1 << 3), text);
  event(host, kConnect, 2, {});
  event(host, kWait, 0, Bytes(80, 0));
  event(host, kTake, 0, {});
  event(host, kLeave, 1, {});
  put("session_stream", "host.bin", host);

  Bytes join = {0};
  event(join, kConnect, 0, {});
  event(join, kPacket, 0, wire::encode_roster({1, 2, 3, {{1, 0, 0, "Host"}, {2, 0x0100007F, 29761, "Me"}}}));
  event(join, kPacket, 0 | keyed | (2 << 3), wire::encode_relayed(1, game));
  event(join, kPacket, 0 | (1 << 3), wire::encode_relayed(1, text));
  event(join, kConnect, 3, {});
  event(join, kPacket, 3, wire::encode_hello({2, "Other"}));
  event(join, kPacket, 3, wire::encode_hello({2, "Other"}));
  event(join, kLeave, 0, {});
  event(join, kTake, 0, {});
  put("session_stream", "join.bin", join);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vexor_fuzz_seeds OUT SOURCE_DIR KIT_DIR\n");
    return 2;
  }
  g_out = argv[1];
  const std::string source = argv[2], kit = argv[3];
  std::string error;
  if (!arena_reserve(&error)) {
    std::fprintf(stderr, "vexor_fuzz_seeds: %s\n", error.c_str());
    return 1;
  }
  copy_files("pcx", kit, ".pcx");
  bmp_seeds();
  png_jpeg_seeds();
  copy_files("model_3ds", kit, ".3ds");
  copy_files("model_3ds", source + "/examples", ".3ds");
  x_seeds(source);
  x_dictionary();
  copy_files("project", source + "/examples", ".prj");
  copy_files("visual", kit, ".v3d");
  copy_files("wav", kit, ".wav");
  copy_files("input_script", source + "/fuzz/seeds/input_script", ".txt");
  brain_seeds(source, kit);
  written_seeds(source, kit);
  session_control_seeds();
  net_receive_seeds();
  media_seeds(kit);
  session_stream_seeds();
  return 0;
}
