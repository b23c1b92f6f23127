/*
 * Tests the 3DS reader on corpus files and on fixtures built here from little-endian chunks: a
 * 16-bit id, a 32-bit length that counts the six-byte header, then the body. Fixtures nest main,
 * editor, object and mesh around vertex and face lists. Good inputs are checked for mesh, vertex,
 * face and material counts, texture names, and two axes swapped in the triangle list. Damaged
 * inputs are checked for the exact refusal status, for leaving no meshes behind, and for faces
 * that never index outside their mesh. The last test covers the loader's single fallback to a
 * second file.
 */
#include "platform/formats/reader_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/corpus.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

std::string corpus(const std::string& name) { return ::vexor::test::corpus_path("3ds/" + name); }

// A path that cannot be opened yields an empty vector, because the stream iterator then starts at
// its end.
Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Chunk writer for fixtures: id, length including the 6-byte header, body.
Bytes chunk(uint16_t id, const Bytes& body) {
  Bytes out = {uint8_t(id), uint8_t(id >> 8)};
  // The stored length includes the six header bytes, so an empty body gives a length of 6.
  const uint32_t len = uint32_t(body.size() + 6);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(len >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes each value as a little-endian 16-bit word; any bits above the low 16 are dropped.
Bytes u16s(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  return out;
}

// Copies each float's four bytes in the order they lie in memory.
Bytes floats(std::initializer_list<float> values) {
  Bytes out;
  for (float f : values) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Keeps the terminating zero byte, which ends an object name inside its chunk.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s) + 1); }

// Three vertices, (1,2,3), (4,5,6) and (7,8,9), behind a 16-bit count of 3.
Bytes vertices3() {
  return chunk(chunk3ds::kVertices,
               cat({u16s({3}), floats({1, 2, 3, 4, 5, 6, 7, 8, 9})}));
}

// vertices3() with coordinate `at` (0..8) replaced by `value`.
Bytes non_finite_vertices(int at, float value) {
  // Index 0 is the first vertex's x, 4 the second vertex's y and 8 the third vertex's z, matching
  // the rows that call this.
  float v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  v[at] = value;
  return chunk(chunk3ds::kVertices,
               cat({u16s({3}), floats({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]})}));
}

// The count is written apart from the index list, so a fixture can claim more faces than it holds.
// Each face is four words: a, b, c and flags.
Bytes faces(std::initializer_list<int> abc_flags, int count) {
  return chunk(chunk3ds::kFaces, cat({u16s({count}), u16s(abc_flags)}));
}

// Extra chunks go into the editor body ahead of the single object named Tri.
Bytes model(const Bytes& mesh_body, const Bytes& extra = {}) {
  return chunk(chunk3ds::kMain,
               chunk(chunk3ds::kEditor,
                     cat({extra, chunk(chunk3ds::kObject,
                                       cat({text("Tri"), chunk(chunk3ds::kMesh, mesh_body)}))})));
}

TEST(Reader3ds, CorpusModels) {
  VEXOR_NEEDS_CORPUS();
  struct Row {
    const char* file;
    size_t meshes;
    size_t vertices;  // over all meshes, as listed with the corpus or counted by hand
    size_t faces;
  } rows[] = {
      {"CameraRollAnim.3ds", 1, 26, 12},
      {"RotatingCube.3DS", 1, 26, 12},
      {"TargetCameraAnim.3ds", 1, 26, 12},
      {"cube_with_diffuse_texture.3DS", 1, 32, 12},
      {"cube_with_specular_texture.3DS", 1, 32, 12},
      {"fels.3ds", 1, 386, 768},
      {"mar_rifle.3ds", 1, 421, 572},
      {"mp5_sil.3ds", 1, 256, 366},
      {"testFormatDetection.3ds", 1, 762, 1368},
      {"cart_wheel.3DS", 13, 720, 1400},
      {"jeep1.3ds", 7, 1948, 2032},
      {"cubes_with_alpha.3DS", 5, 130, 60},
      {"test1.3ds", 9, 288, 108},
      {"CameraRollAnimWithChildObject.3ds", 2, 52, 24},
  };
  // Besides the totals, every face must index inside its own mesh's vertex list, and
  // model_triangles must give one triangle per face across all meshes.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const Model3ds m = read_3ds_file(corpus(r.file));
    ASSERT_EQ(m.status, Read3dsStatus::kOk);
    EXPECT_GE(m.known_chunks, k3dsMinKnownChunks);
    EXPECT_EQ(m.meshes.size(), r.meshes);
    size_t vertices = 0, faces = 0;
    for (const Mesh3ds& mesh : m.meshes) {
      vertices += mesh.vertices.size();
      faces += mesh.faces.size();
      EXPECT_FALSE(mesh.object_name.empty());
      for (const Face3ds& f : mesh.faces) {
        ASSERT_LT(f.a, mesh.vertices.size());
        ASSERT_LT(f.b, mesh.vertices.size());
        ASSERT_LT(f.c, mesh.vertices.size());
      }
    }
    EXPECT_EQ(vertices, r.vertices);
    EXPECT_EQ(faces, r.faces);
    EXPECT_EQ(model_triangles(m).size(), faces);
  }
}

TEST(Reader3ds, CorpusMaterialsAndMapping) {
  VEXOR_NEEDS_CORPUS();
  const Model3ds diffuse = read_3ds_file(corpus("cube_with_diffuse_texture.3DS"));
  ASSERT_EQ(diffuse.status, Read3dsStatus::kOk);
  ASSERT_EQ(diffuse.materials.size(), 1u);
  EXPECT_EQ(diffuse.materials[0].name, "01 - Default");
  EXPECT_EQ(diffuse.materials[0].texture, "TEST.PNG");
  EXPECT_EQ(diffuse.meshes[0].mapping.size(), diffuse.meshes[0].vertices.size());
  ASSERT_FALSE(diffuse.meshes[0].face_groups.empty());
  EXPECT_EQ(diffuse.meshes[0].face_groups[0].material, "01 - Default");

  // The same cube with the image as a specular map has no texture map.
  const Model3ds specular = read_3ds_file(corpus("cube_with_specular_texture.3DS"));
  ASSERT_EQ(specular.materials.size(), 1u);
  EXPECT_EQ(specular.materials[0].texture, "");

  struct Row {
    const char* file;
    const char* texture;
  } rows[] = {{"mar_rifle.3ds", "m_rifl.bmp"}, {"mp5_sil.3ds", "MP5SIL.BMP"}};
  for (const Row& r : rows) {
    const Model3ds m = read_3ds_file(corpus(r.file));
    bool found = false;
    // A match in any material is enough, since the texture need not sit in the first one.
    for (const Material3ds& mat : m.materials) found |= mat.texture == r.texture;
    EXPECT_TRUE(found) << r.file;
  }
}

TEST(Reader3ds, OneObjectIsExactlyEnoughAndItsAxesAreExchanged) {
  // The face flags value 7 must come through unchanged.
  const Model3ds m = read_3ds(model(cat({vertices3(), faces({0, 1, 2, 7}, 1)})));
  ASSERT_EQ(m.status, Read3dsStatus::kOk);
  EXPECT_EQ(m.known_chunks, 5);
  ASSERT_EQ(m.meshes.size(), 1u);
  EXPECT_EQ(m.meshes[0].object_name, "Tri");
  EXPECT_EQ(m.meshes[0].faces[0].flags, 7);
  const auto tris = model_triangles(m);
  ASSERT_EQ(tris.size(), 1u);
  // Each vertex comes out with its second and third coordinates swapped, so (1,2,3) becomes
  // (1,3,2).
  EXPECT_EQ(tris[0], (Triangle3ds{1, 3, 2, 4, 6, 5, 7, 9, 8}));
}

TEST(Reader3ds, BrokenFilesAreRefused) {
  const Bytes good = model(cat({vertices3(), faces({0, 1, 2, 0}, 1)}));
  // Overwrites the four length bytes that follow the two-byte id of the chunk header at offset at.
  auto with_length = [](Bytes b, size_t at, uint32_t len) {
    for (int i = 0; i < 4; ++i) b[at + 2 + i] = uint8_t(len >> (8 * i));
    return b;
  };
  // Offsets in `good`: main 0, editor 6, object 12, name 18..21, mesh 22, vertices 28.
  constexpr size_t kVertexChunk = 28;
  // Each row is a whole file with one defect. The loop below also requires a refused file to carry
  // no meshes and yield no triangles.
  struct Row {
    const char* what;
    Bytes file;
    Read3dsStatus status;
  } rows[] = {
      {"empty", {}, Read3dsStatus::kNotA3ds},
      {"other chunk first", chunk(0x1234, {}), Read3dsStatus::kNotA3ds},
      {"main header cut", {0x4D, 0x4D, 6}, Read3dsStatus::kTruncated},
      {"file shorter than its main chunk", Bytes(good.begin(), good.end() - 1),
       Read3dsStatus::kTruncated},
      {"vertex list past the end of the file",
       with_length(good, kVertexChunk, uint32_t(good.size())), Read3dsStatus::kTruncated},
      {"more vertices than the chunk holds",
       model(cat({chunk(chunk3ds::kVertices, cat({u16s({4}), floats({1, 2, 3, 4, 5, 6, 7, 8, 9})})),
                  faces({0, 1, 2, 0}, 1)})),
       Read3dsStatus::kTruncated},
      {"more faces than the chunk holds", model(cat({vertices3(), faces({0, 1, 2, 0}, 2)})),
       Read3dsStatus::kTruncated},
      {"face naming a missing vertex", model(cat({vertices3(), faces({0, 1, 3, 0}, 1)})),
       Read3dsStatus::kFaceIndex},
      {"faces before vertices", model(cat({faces({0, 1, 2, 0}, 1), vertices3()})),
       Read3dsStatus::kFacesWithoutVertices},
      // A zero length would never move the walk on.
      {"chunk of length 0",
       with_length(model(cat({vertices3(), faces({0, 1, 2, 0}, 1)}), chunk(0x0100, {})), 12, 0),
       Read3dsStatus::kBadChunk},
      {"object name without its end",
       chunk(chunk3ds::kMain, chunk(chunk3ds::kEditor, chunk(chunk3ds::kObject, {'a', 'b'}))),
       Read3dsStatus::kBadChunk},
      // Coordinates become integers later on; these have no integer value.
      {"vertex x not a number", model(cat({non_finite_vertices(0, NAN), faces({0, 1, 2, 0}, 1)})),
       Read3dsStatus::kNonFiniteVertex},
      {"vertex y infinite", model(cat({non_finite_vertices(4, INFINITY), faces({0, 1, 2, 0}, 1)})),
       Read3dsStatus::kNonFiniteVertex},
      {"vertex z minus infinity", model(cat({non_finite_vertices(8, -INFINITY), faces({0, 1, 2, 0}, 1)})),
       Read3dsStatus::kNonFiniteVertex},
      {"camera object only",
       chunk(chunk3ds::kMain,
             chunk(chunk3ds::kEditor,
                   chunk(chunk3ds::kObject, cat({text("Cam"), chunk(0x4700, Bytes(32, 0))})))),
       Read3dsStatus::kTooFewChunks},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Model3ds m = read_3ds(r.file);
    EXPECT_EQ(m.status, r.status);
    EXPECT_TRUE(m.meshes.empty());
    EXPECT_TRUE(model_triangles(m).empty());
  }
}

// A non-finite mapping value drops only the mapping list and leaves the mesh in place, unlike a
// non-finite vertex, which refuses the whole file.
TEST(Reader3ds, AMappingListWithANonFiniteValueIsDropped) {
  const Bytes good_mapping = chunk(chunk3ds::kMapping, cat({u16s({3}), floats({0, 0, 1, 0, 0, 1})}));
  const Bytes bad_mapping = chunk(chunk3ds::kMapping, cat({u16s({3}), floats({0, 0, NAN, 0, 0, 1})}));
  // The same list with finite values is kept with all three coordinate pairs.
  EXPECT_EQ(read_3ds(model(cat({vertices3(), faces({0, 1, 2, 0}, 1), good_mapping}))).meshes.at(0).mapping.size(), 3u);
  const Model3ds m = read_3ds(model(cat({vertices3(), faces({0, 1, 2, 0}, 1), bad_mapping})));
  ASSERT_EQ(m.status, Read3dsStatus::kOk) << "the geometry is sound";
  EXPECT_TRUE(m.meshes.at(0).mapping.empty());
}

// Cutting a real model anywhere leaves it shorter than its main chunk; no
// prefix may be read as a model, and none may make the reader overrun.
TEST(Reader3ds, EveryTruncationOfARealModelIsRefused) {
  VEXOR_NEEDS_CORPUS();
  const Bytes file = read_all(corpus("CameraRollAnim.3ds"));
  ASSERT_EQ(read_3ds(file).status, Read3dsStatus::kOk);
  // n runs from the empty file up to one byte short, so every proper prefix is tried.
  for (size_t n = 0; n < file.size(); ++n) {
    const Model3ds m = read_3ds(Bytes(file.begin(), file.begin() + n));
    EXPECT_NE(m.status, Read3dsStatus::kOk) << n;
  }
}

// Damaged bytes anywhere: whatever is accepted keeps every face inside its
// mesh's vertex list, which the triangle list relies on.
TEST(Reader3ds, DamagedBytesNeverYieldFacesOutsideTheirMesh) {
  VEXOR_NEEDS_CORPUS();
  const Bytes file = read_all(corpus("RotatingCube.3DS"));
  for (size_t at = 0; at < file.size(); ++at) {
    // Each byte is tried as zero, as 0xFF and with bit 0x40 flipped; the flipped value always
    // differs from the original.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[at] ^ 0x40)}) {
      Bytes damaged = file;
      damaged[at] = value;
      const Model3ds m = read_3ds(damaged);
      // A refusal is acceptable here; only accepted models are checked.
      if (m.status != Read3dsStatus::kOk) continue;
      for (const Mesh3ds& mesh : m.meshes)
        for (const Face3ds& f : mesh.faces)
          ASSERT_TRUE(f.a < mesh.vertices.size() && f.b < mesh.vertices.size() &&
                      f.c < mesh.vertices.size())
              << "byte " << at;
    }
  }
}

TEST(Reader3ds, FallsBackOnceToTheDefaultModel) {
  VEXOR_NEEDS_CORPUS();
  const auto dir = std::filesystem::path(::testing::TempDir());
  const std::string good = (dir / "vexor_good.3ds").string();
  // A one-triangle model written to disk to serve as the usable file.
  const Bytes file = model(cat({vertices3(), faces({0, 1, 2, 0}, 1)}));
  std::ofstream(good, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  bool used_fallback = false;
  // The first path is tried first, and the second is read only when the first gives nothing
  // usable; used_fallback reports which path supplied the triangles.
  EXPECT_EQ(load_3ds_triangles(good, corpus("empty.3ds"), &used_fallback).size(), 1u);
  EXPECT_FALSE(used_fallback);
  EXPECT_EQ(load_3ds_triangles(corpus("empty.3ds"), good, &used_fallback).size(), 1u);
  EXPECT_TRUE(used_fallback);
  // Neither usable: empty, without retrying forever.
  EXPECT_TRUE(load_3ds_triangles(corpus("empty.3ds"), corpus("missing.3ds"), &used_fallback)
                  .empty());
  // empty.3ds itself is refused as not a 3DS file, which is what sends the loader to the second
  // path above.
  EXPECT_EQ(read_3ds_file(corpus("empty.3ds")).status, Read3dsStatus::kNotA3ds);
  std::filesystem::remove(good);
}

}  // namespace
}  // namespace vexor
