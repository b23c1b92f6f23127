/*
 * Reads a 3D Studio file into a Model3ds with one linear walk over its chunks. Walker holds the
 * model being built, the latest object name and a running triangle count; walk dispatches on each
 * chunk, and the list readers attach vertices, faces, mappings and face groups to the last mesh,
 * while material names and texture file names go to the last material. Any status other than kOk
 * makes read_3ds discard every mesh and material. load_3ds_triangles retries once with a fallback
 * path before flattening the faces into triangles.
 */
#include "platform/formats/reader_3ds.h"

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"

#include <cmath>
#include <cstring>

namespace vexor {

namespace {

uint16_t u16_at(const uint8_t* p) { return load_le16(p); }
uint32_t u32_at(const uint8_t* p) { return load_le32(p); }

float f32_at(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

// Every chunk starts with a 16-bit id and a 32-bit length that counts this header too.
constexpr size_t kHeader = 6;

// A zero-terminated name in [begin, end); false when it has no terminator.
bool read_name(const uint8_t* begin, const uint8_t* end, std::string& out, size_t& used) {
  const void* zero = std::memchr(begin, 0, size_t(end - begin));
  if (!zero) return false;
  out.assign(reinterpret_cast<const char*>(begin),
             size_t(static_cast<const uint8_t*>(zero) - begin));
  // `used` counts the terminator, so the next field starts at begin + used.
  used = out.size() + 1;
  return true;
}

// Material groups stored after a face list. The engine draws with its own
// colours and projections, so a damaged group is dropped instead of
// refusing a model whose geometry is sound.
void read_face_groups(const uint8_t* p, const uint8_t* end, Mesh3ds& mesh) {
  while (end - p >= ptrdiff_t(kHeader)) {
    const uint16_t id = u16_at(p);
    const uint32_t len = u32_at(p + 2);
    // A length below the header would stop p from advancing, and one past end would read outside
    // the face chunk.
    if (len < kHeader || len > size_t(end - p)) return;
    const uint8_t* body = p + kHeader;
    const uint8_t* body_end = p + len;
    FaceGroup3ds group;
    size_t used = 0;
    if (id == chunk3ds::kFaceMaterial && read_name(body, body_end, group.material, used) &&
        body_end - body - ptrdiff_t(used) >= 2) {
      const uint8_t* q = body + used;
      const size_t n = u16_at(q);
      q += 2;
      bool valid = size_t(body_end - q) >= 2 * n;
      for (size_t i = 0; valid && i < n; ++i) {
        const uint16_t face = u16_at(q + 2 * i);
        // Group indexes are checked against the faces already stored, so read_face_groups must run
        // after the faces have been read.
        valid = face < mesh.faces.size();
        group.faces.push_back(face);
      }
      if (valid) mesh.face_groups.push_back(std::move(group));
    }
    p += len;
  }
}

class Walker {
 public:
  Walker(std::span<const uint8_t> file, Model3ds& model) : file_(file), model_(model) {}

  Read3dsStatus walk() {
    const uint8_t* base = file_.data();
    if (file_.size() < 2 || u16_at(base) != chunk3ds::kMain) return Read3dsStatus::kNotA3ds;
    if (file_.size() < kHeader) return Read3dsStatus::kTruncated;
    // A file shorter than its main chunk has lost data somewhere: refuse it
    // rather than build part of a model.
    const size_t end = u32_at(base + 2);
    if (end > file_.size()) return Read3dsStatus::kTruncated;
    size_t pos = kHeader;
    // One flat pass: containers are entered by skipping only their header,
    // everything else is skipped whole, so the lists of an object are met in
    // the order they are stored.
    while (pos + kHeader <= end) {
      const uint16_t id = u16_at(base + pos);
      const uint32_t len = u32_at(base + pos + 2);
      // A length of zero would leave pos unchanged and loop forever; any length below the header
      // is refused.
      if (len < kHeader) return Read3dsStatus::kBadChunk;
      const uint8_t* body = base + pos + kHeader;
      // Lists are read only inside the file; a skipped chunk may claim more.
      const bool inside = len <= file_.size() - pos;
      const uint8_t* body_end = inside ? base + pos + len : base + file_.size();
      size_t next = pos + len;
      switch (id) {
        case chunk3ds::kEditor:
          ++model_.known_chunks;
          next = pos + kHeader;
          break;
        case chunk3ds::kObject: {
          ++model_.known_chunks;
          size_t used = 0;
          if (!read_name(body, body_end, object_name_, used)) return Read3dsStatus::kBadChunk;
          // The object's children start after its name, not right after the six-byte header.
          next = pos + kHeader + used;
          break;
        }
        case chunk3ds::kMesh:
          ++model_.known_chunks;
          model_.meshes.push_back({});
          // The name of the latest object chunk is copied into each mesh that follows it.
          model_.meshes.back().object_name = object_name_;
          next = pos + kHeader;
          break;
        case chunk3ds::kVertices:
          ++model_.known_chunks;
          if (!inside) return Read3dsStatus::kTruncated;
          if (Read3dsStatus s = read_vertices(body, body_end); s != Read3dsStatus::kOk) return s;
          break;
        case chunk3ds::kFaces:
          ++model_.known_chunks;
          if (!inside) return Read3dsStatus::kTruncated;
          if (Read3dsStatus s = read_faces(body, body_end); s != Read3dsStatus::kOk) return s;
          break;
        case chunk3ds::kMapping:
          // A damaged mapping list is ignored rather than refusing the file.
          if (inside) read_mapping(body, body_end);
          break;
        case chunk3ds::kMaterial:
          // Name and texture chunks that follow attach to this last material.
          model_.materials.push_back({});
          next = pos + kHeader;
          break;
        case chunk3ds::kTextureMap:
          // Entered rather than skipped, so that its file-name chunk is reached.
          next = pos + kHeader;
          break;
        case chunk3ds::kMaterialName:
        case chunk3ds::kMapFileName:
          if (inside) read_material_text(id, body, body_end);
          break;
        default:
          break;
      }
      pos = next;
    }
    // A mapping list is kept only when it covers every vertex.
    for (Mesh3ds& mesh : model_.meshes)
      if (mesh.mapping.size() != mesh.vertices.size()) mesh.mapping.clear();
    // known_chunks counts editor, object, mesh, vertex and face chunks in any mix; any five of
    // them pass.
    return model_.known_chunks >= k3dsMinKnownChunks ? Read3dsStatus::kOk
                                                      : Read3dsStatus::kTooFewChunks;
  }

 private:
  Mesh3ds& current_mesh() {
    // Lists outside any mesh chunk still form a mesh of their own.
    if (model_.meshes.empty()) {
      model_.meshes.emplace_back();
      model_.meshes.back().object_name = object_name_;
    }
    return model_.meshes.back();
  }

  Read3dsStatus read_vertices(const uint8_t* p, const uint8_t* end) {
    if (end - p < 2) return Read3dsStatus::kTruncated;
    const size_t n = u16_at(p);
    p += 2;
    // Each vertex is three 4-byte floats, 12 bytes; the count is checked before resizing, so a
    // large count allocates nothing.
    if (size_t(end - p) < 12 * n) return Read3dsStatus::kTruncated;
    Mesh3ds& mesh = current_mesh();
    // The latest list is the one later faces refer to.
    mesh.vertices.resize(n);
    for (size_t i = 0; i < n; ++i, p += 12) {
      const Vec3f v{f32_at(p), f32_at(p + 4), f32_at(p + 8)};
      // Later steps turn coordinates into integers; a NaN or an infinity
      // has no integer value.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return Read3dsStatus::kNonFiniteVertex;
      mesh.vertices[i] = v;
    }
    return Read3dsStatus::kOk;
  }

  Read3dsStatus read_faces(const uint8_t* p, const uint8_t* end) {
    if (end - p < 2) return Read3dsStatus::kTruncated;
    const size_t n = u16_at(p);
    p += 2;
    // Each face is four 16-bit values: three corners and a flags word.
    if (size_t(end - p) < 8 * n) return Read3dsStatus::kTruncated;
    Mesh3ds& mesh = current_mesh();
    if (mesh.vertices.empty() && n > 0) return Read3dsStatus::kFacesWithoutVertices;
    // The total runs over all meshes in the file, so many small face lists cannot pass the limit
    // together.
    triangles_ += n;
    if (triangles_ > k3dsMaxTriangles) return Read3dsStatus::kTooManyTriangles;
    for (size_t i = 0; i < n; ++i, p += 8) {
      Face3ds f{u16_at(p), u16_at(p + 2), u16_at(p + 4), u16_at(p + 6)};
      const size_t count = mesh.vertices.size();
      // Example: with 4 vertices, a corner index of 4 is refused.
      if (f.a >= count || f.b >= count || f.c >= count) return Read3dsStatus::kFaceIndex;
      mesh.faces.push_back(f);
    }
    // The bytes after the face entries, up to the chunk's end, hold the material groups.
    read_face_groups(p, end, mesh);
    return Read3dsStatus::kOk;
  }

  void read_mapping(const uint8_t* p, const uint8_t* end) {
    if (end - p < 2) return;
    const size_t n = u16_at(p);
    p += 2;
    if (size_t(end - p) < 8 * n) return;
    Mesh3ds& mesh = current_mesh();
    mesh.mapping.resize(n);
    // Entries are two floats, 8 bytes each; any value that is not finite clears the whole list.
    for (size_t i = 0; i < n; ++i, p += 8) {
      mesh.mapping[i] = {f32_at(p), f32_at(p + 4)};
      if (!std::isfinite(mesh.mapping[i].u) || !std::isfinite(mesh.mapping[i].v)) {
        mesh.mapping.clear();
        return;
      }
    }
  }

  void read_material_text(uint16_t id, const uint8_t* p, const uint8_t* end) {
    // Text met before any material chunk is ignored.
    if (model_.materials.empty()) return;
    Material3ds& m = model_.materials.back();
    std::string text;
    size_t used = 0;
    if (!read_name(p, end, text, used)) return;
    // A material's name is replaced by each later name chunk, but only its first map file name is
    // kept.
    if (id == chunk3ds::kMaterialName) m.name = std::move(text);
    else if (m.texture.empty()) m.texture = std::move(text);
  }

  std::span<const uint8_t> file_;
  Model3ds& model_;
  std::string object_name_;
  // Triangles counted across every face chunk, checked against k3dsMaxTriangles.
  size_t triangles_ = 0;
};

}  // namespace

Model3ds read_3ds(std::span<const uint8_t> file) {
  Model3ds model;
  model.status = Walker(file, model).walk();
  // A failed walk may have filled part of the model; clearing leaves only the status and
  // known_chunks.
  if (model.status != Read3dsStatus::kOk) {
    model.meshes.clear();
    model.materials.clear();
  }
  return model;
}

Model3ds read_3ds_file(std::string_view path) {
  auto bytes = fs::read_bytes(path, k3dsMaxFileBytes);
  // A file that cannot be read reports the default status, kUnreadable.
  if (!bytes) return Model3ds{};
  return read_3ds(*bytes);
}

std::vector<Triangle3ds> model_triangles(const Model3ds& model) {
  std::vector<Triangle3ds> out;
  for (const Mesh3ds& mesh : model.meshes) {
    for (const Face3ds& f : mesh.faces) {
      Triangle3ds t;
      const uint16_t corners[3] = {f.a, f.b, f.c};
      for (int k = 0; k < 3; ++k) {
        const Vec3f& v = mesh.vertices[corners[k]];
        t[3 * k] = v.x;
        // The file's z is written second and its y third, which gives the engine's y-up order.
        t[3 * k + 1] = v.z;
        t[3 * k + 2] = v.y;
      }
      out.push_back(t);
    }
  }
  return out;
}

std::vector<Triangle3ds> load_3ds_triangles(std::string_view path, std::string_view fallback_path,
                                            bool* used_fallback) {
  Model3ds model = read_3ds_file(path);
  const bool fallback = model.status != Read3dsStatus::kOk;
  // The fallback is read once; if it fails too, there is no further retry.
  if (fallback) model = read_3ds_file(fallback_path);
  if (used_fallback) *used_fallback = fallback;
  // When the fallback also fails, the caller gets an empty list.
  if (model.status != Read3dsStatus::kOk) return {};
  return model_triangles(model);
}

}  // namespace vexor
