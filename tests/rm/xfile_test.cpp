/*
 * Tests the X-file model loader: a table of sample files checks that each one either loads with
 * the expected frame and mesh counts or is refused with an error text. Further tests build small
 * damaged inputs in memory and check that each is refused for the named reason. The text, binary
 * and deflate-compressed forms are compared, and compressed files are assembled here with zlib.
 * Each test goes through load_x_file or load_x_memory and reads XLoadResult: `ok`, `error` and the
 * `model`. Results are then read through first_mesh and count_frames.
 */
#include "platform/rm/xfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "support/corpus.h"
#include "support/temp_folder.h"

namespace vexor::rm {
namespace {

// Sample files sit under the test corpus's "x" folder, and every name given here is relative to
// it.
std::string corpus(const std::string& name) { return ::vexor::test::corpus_path("x/" + name); }

// Puts the corpus folder on the search path so that texture names written in the files can be
// resolved there. Without it, files that carry textures would list those textures as missing.
XLoadResult load(const std::string& name) {
  XLoadOptions options;
  options.search_path = {::vexor::test::corpus_path("x")};
  return load_x_file(corpus(name), options);
}

// Loads a text fixture from memory with default options, so no search path is set and no texture
// hook is installed.
XLoadResult load_text(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  return load_x_memory(bytes, {});
}

// Counts only the frames in the model's top-level object list, not nested child frames. It sums
// the holds_alternative results, which are 0 or 1, as integers.
size_t count_frames(const XModel& m) {
  size_t n = 0;
  for (const XObject& o : m.objects) n += std::holds_alternative<FramePtr>(o);
  return n;
}

// Every file of the corpus: either it loads, or it is refused with a reason.
TEST(XFileCorpus, EveryFileLoadsOrIsRefusedWithAReason) {
  VEXOR_NEEDS_CORPUS();
  // A value of 0 in `frames` or `meshes` skips that check. Rows that are refused need only `loads`
  // set to false.
  struct Row {
    const char* file;
    bool loads;
    size_t frames;  // every frame in the file; 0: not checked
    size_t meshes;
  };
  const Row rows[] = {
      {"test_cube_text.x", true, 2, 1},
      {"test_cube_binary.x", true, 2, 1},
      {"test_cube_compressed.x", true, 2, 1},
      {"heli.x", true, 10, 9},
      {"airplane 2.x", true, 9, 8},
      {"sphere.x", true, 2, 1},
      {"quad.x", true, 3, 1},
      {"sphere0.x", true, 0, 1},
      {"tiger.x", true, 0, 1},
      {"cube_on_plane.x", true, 1, 1},
      {"fromtruespace_bin32.x", true, 1, 1},
      {"ball.x", true, 0, 1},
      {"test.x", true, 1, 1},
      {"kwxport_test_cubewithvcolors.x", true, 1, 1},
      {"anim_test.x", true, 4, 1},
      {"Testwuson.X", true, 39, 1},
      {"empty.x", false, 0, 0},
      {"OV_GetNextToken.x", false, 0, 0},
      {"malformed_skinweights_oob.x", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const XLoadResult r = load(row.file);
    // The loader's error text is printed when `ok` differs from the expected value. This makes an
    // unexpected refusal show its reason.
    EXPECT_EQ(r.ok, row.loads) << r.error;
    if (!row.loads) {
      EXPECT_FALSE(r.error.empty());
      continue;
    }
    // These compare against the model's own frame_count and mesh_count, not against count_frames.
    // A file with nested frames can therefore expect more frames than it has at the top level.
    if (row.frames) {
      EXPECT_EQ(r.model.frame_count, row.frames);
    }
    if (row.meshes) {
      EXPECT_EQ(r.model.mesh_count, row.meshes);
    }
  }
}

// Reads the whole file as raw bytes so that tests can cut or alter it before handing it to
// load_x_memory.
std::vector<uint8_t> corpus_bytes(const std::string& name) {
  std::ifstream in(corpus(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Searches depth first: the frame's own visuals come before its children, and children are visited
// in order. Returns nullptr if nothing below the frame holds a MeshPtr.
const Mesh* first_mesh(const Frame& f) {
  for (const Visual& v : f.visuals())
    if (const MeshPtr* m = std::get_if<MeshPtr>(&v)) return m->get();
  for (const FramePtr& c : f.children())
    if (const Mesh* m = first_mesh(*c)) return m;
  return nullptr;
}

// Takes the first top-level object that is a mesh, or a frame with a mesh somewhere below it.
// Objects are checked in list order, so an earlier frame wins over a later bare mesh.
const Mesh* first_mesh(const XModel& model) {
  for (const XObject& o : model.objects) {
    if (const FramePtr* f = std::get_if<FramePtr>(&o))
      if (const Mesh* m = first_mesh(**f)) return m;
    if (const MeshPtr* m = std::get_if<MeshPtr>(&o)) return m->get();
  }
  return nullptr;
}

// The three forms of the same cube must give the same geometry.
TEST(XFileCorpus, TextBinaryAndCompressedFormsAgree) {
  VEXOR_NEEDS_CORPUS();
  const XLoadResult text = load("test_cube_text.x");
  ASSERT_TRUE(text.ok) << text.error;
  const Mesh* a = first_mesh(text.model);
  ASSERT_NE(a, nullptr);
  // 24 vertices and 12 faces are what a cube with four corners per side and two triangles per side
  // gives: 6 × 4 = 24 and 6 × 2 = 12.
  EXPECT_EQ(a->vertex_count(), 24u);
  EXPECT_EQ(a->face_count(), 12u);
  EXPECT_GT(a->normal_count(), 0u);
  for (const char* other : {"test_cube_binary.x", "test_cube_compressed.x"}) {
    SCOPED_TRACE(other);
    const XLoadResult r = load(other);
    ASSERT_TRUE(r.ok) << r.error;
    const Mesh* b = first_mesh(r.model);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->vertex_count(), a->vertex_count());
    ASSERT_EQ(b->face_count(), a->face_count());
    // Only x and u are compared for each vertex. Face vertex lists and colours are compared below.
    for (size_t i = 0; i < a->vertex_count(); ++i) {
      EXPECT_NEAR(b->vertex(i).x, a->vertex(i).x, 1e-5f);
      EXPECT_NEAR(b->texcoord(i).u, a->texcoord(i).u, 1e-5f);
    }
    for (size_t f = 0; f < a->face_count(); ++f) {
      EXPECT_EQ(b->face(f).vertices, a->face(f).vertices);
      // The text form prints six decimals; the binary form keeps the float.
      EXPECT_NEAR(b->face(f).colour.r, a->face(f).colour.r, 1e-6f);
      EXPECT_NEAR(b->face(f).colour.a, a->face(f).colour.a, 1e-6f);
    }
    // The binary and compressed forms must keep the same top-level layout, not only the same mesh.
    EXPECT_EQ(count_frames(r.model), count_frames(text.model));
  }
}

TEST(XFileCorpus, TexturesAndAnimations) {
  VEXOR_NEEDS_CORPUS();
  // A texture in a sub-folder written with a backslash.
  const XLoadResult sphere = load("sphere.x");
  ASSERT_TRUE(sphere.ok) << sphere.error;
  const Mesh* m = first_mesh(sphere.model);
  ASSERT_NE(m, nullptr);
  // The texture must have been both resolved and decoded: a width of 512 can only come from the
  // image itself.
  ASSERT_TRUE(m->face(0).texture);
  EXPECT_EQ(m->face(0).texture->width(), 512);
  EXPECT_TRUE(sphere.model.missing_textures.empty());
  // Keeps the first animation set found and ignores any later ones.
  const AnimationSetPtr* set = nullptr;
  for (const XObject& o : sphere.model.objects)
    if (!set) set = std::get_if<AnimationSetPtr>(&o);
  ASSERT_NE(set, nullptr);
  ASSERT_FALSE((*set)->animations.empty());
  const Animation& a = *(*set)->animations[0];
  EXPECT_TRUE(a.frame()) << "animation bound to its frame " << a.frame_name;
  // 61 keys of each kind; the rotation and position tracks must have the same length.
  EXPECT_EQ(a.rotation_keys().size(), 61u);
  EXPECT_EQ(a.position_keys().size(), 61u);

  // Paletted textures beside the file; absolute paths of a foreign machine.
  const XLoadResult plane = load("airplane 2.x");
  ASSERT_TRUE(plane.ok) << plane.error;
  EXPECT_TRUE(plane.model.missing_textures.empty());
  const XLoadResult vc = load("kwxport_test_cubewithvcolors.x");
  ASSERT_TRUE(vc.ok) << vc.error;
  EXPECT_FALSE(vc.model.missing_textures.empty());

  // A caller-supplied texture source sees each name once.
  int calls = 0;
  XLoadOptions counting;
  counting.search_path = {::vexor::test::corpus_path("x")};
  counting.load_texture = [&](std::string_view, std::string_view resolved) -> TexturePtr {
    ++calls;
    EXPECT_FALSE(resolved.empty());
    return Texture::from_pixels(1, 1, {0xFFFFFFFF});
  };
  ASSERT_TRUE(load_x_file(corpus("airplane 2.x"), counting).ok);
  // airplane 2.x uses its two textures on several faces, so a count of 2 shows that each name is
  // loaded once and then reused.
  EXPECT_EQ(calls, 2) << "bihull.bmp and wings.bmp";
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Hand-made damaged files: each is refused, with a reason naming the fault.
TEST(XFileBroken, SmallFixturesAreRefused) {
  // `reason` is a substring that must appear in the error. The full messages are not compared, so
  // the wording around it can change.
  struct Row {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The text-format header; each fixture appends its body to it.
  const std::string h = "xof 0303txt 0032\n";
  const Row rows[] = {
      {"vertex count past the data", h + "Mesh { 5; 0;0;0;, 1;1;1;; 0;; }", "vertex count"},
      {"face count past the data", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 9; 3;0,1,2;; }", "face"},
      {"face index out of range", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }", "out of range"},
      {"face of two corners", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", "fewer than three"},
      {"negative count", h + "Mesh { -3; 0;0;0;; 0;; }", "vertex count"},
      {"normal index out of range",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,4;; } }", "normal index"},
      {"normals for other faces",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }",
       "different number of faces"},
      {"texture coordinates for other vertices",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }", "texture coordinates"},
      {"material index out of range",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 3;; Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; } } }",
       "material"},
      {"unknown material reference",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }", "Nowhere"},
      {"short transform matrix", h + "Frame F { FrameTransformMatrix { 1,0,0,0; } }", "matrix"},
      {"animation key with the wrong value count",
       h + "AnimationSet { Animation { AnimationKey { 2; 1; 0; 4; 1,2,3,4;; } } }", "wrong number"},
      {"unknown key type", h + "AnimationSet { Animation { AnimationKey { 9; 0; } } }", "key type"},
      {"unclosed object", h + "Frame F { Frame G { }", "ends inside"},
      {"unterminated string", h + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"abc } }", "string"},
      {"nested too deeply", h + repeated("Frame { ", 100), "deeply"},
      {"not an X file", "PK\x03\x04 something else entirely", "not an X file"},
      {"unknown format", "xof 0303abc 0032 {}", "format"},
      {"bad number", h + "Mesh { 1e999; }", "number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each fixture is read from memory, so these cases run without the corpus.
    const XLoadResult r = load_text(row.text);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(row.reason), std::string::npos) << r.error;
  }
}

// Coordinates that are not finite numbers, in the text and the binary form.
TEST(XFileBroken, NonFiniteCoordinatesAreRefused) {
  // Float's largest finite value is about 3.4028e38. So 3.4e38 parses, while 1e39 and -3.5e38
  // overflow and must be refused as bad vertices.
  const std::string h = "xof 0303txt 0032\n";
  for (const char* big : {"1e39", "-3.5e38"}) {
    SCOPED_TRACE(big);
    const XLoadResult r = load_text(h + "Mesh { 3; 0;0;0;, " + big + ";0;0;, 0;1;0;; 1; 3;0,1,2;; }");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("bad vertex"), std::string::npos) << r.error;
  }
  EXPECT_TRUE(load_text(h + "Mesh { 3; 0;0;0;, 3.4e38;0;0;, 0;1;0;; 1; 3;0,1,2;; }").ok) << "the largest float is fine";
  for (float value : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(value);
    // A binary-format file built by hand: the 16-byte header, then a name token "Mesh", an opening
    // brace, and a float list holding 0, the bad value and 0. Tokens and counts are written
    // little-endian, as put16 and put32 lay them out.
    std::vector<uint8_t> f = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
    auto put16 = [&](uint16_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
    put16(1);  // name "Mesh"
    put32(4);
    for (char c : std::string("Mesh")) f.push_back(uint8_t(c));
    put16(10);  // {
    put16(7);   // float list of three
    put32(3);
    // The float is copied bit for bit into the stream, so NaN and the infinities reach the parser
    // unchanged.
    for (float x : {0.0f, value, 0.0f}) {
      uint32_t bits;
      std::memcpy(&bits, &x, 4);
      put32(bits);
    }
    put16(11);  // }
    // A non-finite value must be refused even though it is read straight from binary, without any
    // text parsing.
    const XLoadResult r = load_x_memory(f, {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not finite"), std::string::npos) << r.error;
  }
}

TEST(XFileBroken, TruncatedBinaryAndCompressedFiles) {
  VEXOR_NEEDS_CORPUS();
  // The sample file must be over 100 bytes so that the 90% bound below means something.
  const std::vector<uint8_t> binary = corpus_bytes("test_cube_binary.x");
  ASSERT_GT(binary.size(), 100u);
  size_t refused = 0;
  // Tries every prefix, from 0 bytes up to one byte short. For a 1000-byte file, more than 900 of
  // these prefixes must fail, and each failure must give a reason.
  for (size_t n = 0; n < binary.size(); ++n) {
    const XLoadResult r = load_x_memory(std::span(binary).first(n), {});
    if (!r.ok) {
      ++refused;
      EXPECT_FALSE(r.error.empty()) << n;
    }
  }
  // Only a cut just after a whole top-level object can still load.
  EXPECT_GT(refused, binary.size() * 9 / 10);

  const std::vector<uint8_t> zipped = corpus_bytes("test_cube_compressed.x");
  // Every cut of the compressed file must fail, because the data no longer matches the size the
  // header declares.
  for (size_t n = 0; n < zipped.size(); ++n) {
    const XLoadResult r = load_x_memory(std::span(zipped).first(n), {});
    EXPECT_FALSE(r.ok) << n;
  }
  // A damaged deflate stream, and a declared size that does not match.
  std::vector<uint8_t> damaged = zipped;
  // Bytes 40 to 59 lie inside the deflate data. XOR with 0x5A changes every bit pattern there, so
  // the stream can no longer decode as the original.
  for (size_t i = 40; i < 60; ++i) damaged[i] ^= 0x5A;
  EXPECT_FALSE(load_x_memory(damaged, {}).ok);
  std::vector<uint8_t> wrong_size = zipped;
  // Byte 16 is the low byte of the declared total, right after the 16-byte header, as
  // one_block_file below lays it out.
  wrong_size[16] += 1;
  const XLoadResult r = load_x_memory(wrong_size, {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("declared"), std::string::npos) << r.error;
}

// The compressed form without the corpus: `body` deflated into one block
// ("CK" and a raw deflate stream) after a header declaring `total` bytes
// (the header's own 16 and the body's, unless given).
std::vector<uint8_t> one_block_file(const std::string& body, uint32_t total = 0) {
  // compressBound plus 16 bytes leaves enough room for a single deflate call with Z_FINISH to
  // complete.
  std::vector<uint8_t> packed(compressBound(uLong(body.size())) + 16);
  z_stream z{};
  // A negative window-bits value selects raw deflate, with no zlib header or checksum. This is the
  // stream that follows the "CK" signature.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = uInt(body.size());
  z.next_out = packed.data();
  z.avail_out = uInt(packed.size());
  deflate(&z, Z_FINISH);
  // The buffer is trimmed to the bytes deflate actually wrote.
  packed.resize(z.total_out);
  deflateEnd(&z);

  const std::string header = "xof 0303tzip0032";
  std::vector<uint8_t> file(header.begin(), header.end());
  auto put16 = [&](size_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
  // By default the total is the 16-byte header plus the uncompressed body, which is what a
  // matching file declares.
  if (total == 0) total = uint32_t(header.size() + body.size());
  put16(total & 0xFFFF);  // total size, low and high halves
  put16(total >> 16);
  // Each block declares its uncompressed size and then its stored size. The stored size includes
  // the two signature bytes, hence the +2. Both fit in 16 bits, so a body must stay under 65536
  // bytes.
  put16(body.size());
  put16(packed.size() + 2);
  file.push_back('C');
  file.push_back('K');
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

// A unit square made of two triangles that share the edge from vertex 1 to vertex 2.
const std::string kSquareBody = "Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;; 2; 3;0,1,2;, 3;1,3,2;; }\n";

// A text body compressed loads as the text itself does.
TEST(XFileCompressed, OwnFixtureLoadsLikeItsText) {
  const std::string& body = kSquareBody;
  // The default total is used, so this file declares the right size.
  const std::vector<uint8_t> file = one_block_file(body);
  const XLoadResult zipped = load_x_memory(file, {});
  ASSERT_TRUE(zipped.ok) << zipped.error;
  const XLoadResult text = load_text("xof 0303txt 0032\n" + body);
  ASSERT_TRUE(text.ok) << text.error;
  const Mesh* a = first_mesh(text.model);
  const Mesh* b = first_mesh(zipped.model);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b->vertex_count(), 4u);
  ASSERT_EQ(b->face_count(), 2u);
  for (size_t f = 0; f < 2; ++f) EXPECT_EQ(b->face(f).vertices, a->face(f).vertices);

  // The block's signature damaged, and the total size one short: both refused.
  std::vector<uint8_t> damaged = file;
  // Byte 24 is the 'C' of the signature: 16 header bytes, 4 for the total, and 2 each for the
  // block's two sizes.
  damaged[24] = 'X';
  EXPECT_FALSE(load_x_memory(damaged, {}).ok);
  std::vector<uint8_t> short_total = file;
  // Lowering the low byte of the total by one makes the declared size one byte short of the
  // decompressed data.
  short_total[16] -= 1;
  EXPECT_FALSE(load_x_memory(short_total, {}).ok);
}

// A header may claim up to 64 MB. The block headers are walked first, so a
// small file claiming that much is refused without the 64 MB ever being
// set aside: in a child held to a few megabytes more address space than it
// has, setting it aside would fail.
TEST(XFileCompressed, AClaimedSizeIsNotSetAsideBeforeTheBlocksAreChecked) {
  // AddressSanitizer reserves large shadow regions, so an address-space cap would stop the process
  // for reasons unrelated to the loader.
  if (test::address_sanitizer_build()) GTEST_SKIP() << "address space limits do not mix with AddressSanitizer";
  // The file claims 60 MB (60 × 2^20 bytes), which is under the 64 MB ceiling, yet its only block
  // holds a few dozen bytes.
  const std::vector<uint8_t> file = one_block_file(kSquareBody, 60u << 20);
  // The limit is applied in a forked child, so the test process itself keeps its full address
  // space.
  const pid_t pid = ::fork();
  if (pid == 0) {
    long pages = 0;
    // The first field of /proc/self/statm is the process's virtual size in pages. Multiplying by
    // the page size gives the address space in use now.
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
    // Allows only 16 MB beyond the current use, so setting aside the claimed 60 MB would fail.
    const rlimit limit{now + (16u << 20), now + (16u << 20)};
    ::setrlimit(RLIMIT_AS, &limit);
    // _exit ends the child without running the copied test framework's handlers and destructors.
    // The exit code reports the result: 0 if refused for the declared size, 1 for any other
    // result, 2 if an exception escaped.
    try {
      const XLoadResult r = load_x_memory(file, {});
      ::_exit(!r.ok && r.error.find("not the declared") != std::string::npos ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // If the child was killed instead of exiting, the test fails here and the exit code is not read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded or refused for another reason; 2: ran out of memory";
}

TEST(XFileBroken, HugeBinaryCountsAreRefusedBeforeAllocating) {
  std::vector<uint8_t> f = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
  auto put16 = [&](uint16_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
  put16(1);  // name "Mesh"
  put32(4);
  for (char c : std::string("Mesh")) f.push_back(uint8_t(c));
  put16(10);  // {
  // Token 6 followed by a count of 0xFFFFFFFF, with one integer after it. At four bytes each, that
  // count would need about 16 GB, so it must be checked against the bytes that remain before
  // anything is allocated.
  put16(6);   // integer list of four thousand million entries
  put32(0xFFFFFFFFu);
  put32(3);
  const XLoadResult r = load_x_memory(f, {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("past the end"), std::string::npos) << r.error;

  // A name longer than the data.
  std::vector<uint8_t> g(f.begin(), f.begin() + 16);
  f = g;
  put16(1);
  put32(0x7FFFFFFF);
  f.push_back('M');
  EXPECT_FALSE(load_x_memory(f, {}).ok);
}

TEST(XFileText, NamedMaterialsFramesAndMeshReferences) {
  // The template declaration and both comment styles must be skipped. Red is declared at the top
  // level and referenced by name from the mesh's material list. Tri is declared at the top level
  // and referenced from inside Frame Inner.
  const std::string text =
      "xof 0303txt 0032\n"
      "// comment\n# another\n"
      "template Custom { <11111111-2222-3333-4444-555555555555> DWORD x; }\n"
      "Material Red { 1.0;0.0;0.0;0.5;; 8.0; 1;1;1;; 0.25;0;0;; }\n"
      "Mesh Tri { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n"
      "  MeshMaterialList { 1; 1; 0;; { Red } } }\n"
      "Frame Top { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }\n"
      "  Frame Inner { { Tri } } }\n";
  const XLoadResult r = load_text(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.model.frame_count, 2u);
  EXPECT_EQ(r.model.mesh_count, 1u);
  // Only the mesh and Top count as top-level objects, so the top-level Material is not one of
  // these entries.
  ASSERT_EQ(r.model.objects.size(), 2u);
  const FramePtr top = std::get<FramePtr>(r.model.objects[1]);
  EXPECT_EQ(top->name, "Top");
  // The matrix is read row by row, and its last row, 5, 6, 7, is the translation.
  EXPECT_EQ(top->position(nullptr), (Vec3{5, 6, 7}));
  ASSERT_EQ(top->children().size(), 1u);
  const Mesh* m = first_mesh(*top);
  ASSERT_NE(m, nullptr);
  // Same address: the `{ Tri }` reference points to the top-level mesh itself, not to a copy of
  // it.
  EXPECT_EQ(m, std::get<MeshPtr>(r.model.objects[0]).get()) << "the reference shares the mesh";
  EXPECT_EQ(m->face(0).colour, (Colour{1, 0, 0, 0.5f}));
  EXPECT_FLOAT_EQ(m->face(0).material.power, 8);
  EXPECT_FLOAT_EQ(m->face(0).material.emissive.r, 0.25f);
}

}  // namespace
}  // namespace vexor::rm
