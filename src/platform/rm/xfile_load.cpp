// X-file models: from the tree of data objects to frames, meshes and
// animation sets. Every count is checked against the values actually present
// before anything is reserved, and every index against what it indexes.
//
// Sections: the value cursor; meshes (vertices and faces, normals, texture
// coordinates, materials, skin weights); frames; animation sets; the file.
#include <strings.h>

#include <cmath>
#include <limits>
#include <map>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/rm/image_file.h"
#include "platform/rm/xfile.h"
#include "platform/rm/xfile_internal.h"

namespace vexor::rm {

using xfile::Node;

namespace {

// ---------------------------------------------------------------- value cursor

// Reads a node's numbers in order; every read is checked.
class Values {
 public:
  // Holds a reference, so the node must outlive the cursor. Every read advances the position, even
  // one that then fails.
  Values(const Node& n) : node_(n) {}
  // The count of numbers not yet read. It cannot underflow, since a read advances only past a
  // value that exists.
  size_t left() const { return node_.numbers.size() - at_; }

  // A value beyond single precision would become infinite (and converting
  // it is undefined): refused like any value that is not finite.
  bool real(float& out) {
    if (at_ >= node_.numbers.size()) return false;
    const double v = node_.numbers[at_++];
    // The negated comparison also refuses NaN, and infinities exceed the float maximum.
    if (!(std::fabs(v) <= double{std::numeric_limits<float>::max()})) return false;
    out = float(v);
    return true;
  }
  bool integer(uint32_t& out) {
    if (at_ >= node_.numbers.size()) return false;
    const double v = node_.numbers[at_++];
    // Accepts only whole numbers from 0 to 2^32 - 1. -1 and 3.5 fail, and NaN fails the floor
    // comparison.
    if (v < 0 || v > 4294967295.0 || v != std::floor(v)) return false;
    out = uint32_t(v);
    return true;
  }
  // A count of items of at least `values_each` numbers that must all still
  // be present.
  bool count(uint32_t& out, size_t values_each) {
    // Multiplying in 64 bits keeps a huge count from wrapping. A vertex count of 1000 at 3 values
    // each needs 3000 numbers left after the count.
    return integer(out) && uint64_t(out) * values_each <= left();
  }

 private:
  const Node& node_;
  size_t at_ = 0;
};

// Template names match regardless of letter case.
bool same_type(const Node& n, const char* type) { return strcasecmp(n.type.c_str(), type) == 0; }

// One loader per file. It fills the model as objects are read and keeps name tables, so references
// resolve only to objects met earlier in the file.
struct Loader {
  const XLoadOptions& options;
  XModel& model;
  std::string error;
  std::map<std::string, MeshPtr> named_meshes;
  std::map<std::string, const Node*> named_materials;
  std::map<std::string, FramePtr> named_frames;
  std::map<std::string, TexturePtr> textures;

  // Keeps only the first reason, so a caller's message never replaces the nested failure that
  // caused it.
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  // For readers that return pointers: records the reason and yields null.
  std::nullptr_t none(std::string why) {
    fail(std::move(why));
    return nullptr;
  }

  // ------------------------------------------------------------ meshes

  TexturePtr texture(const std::string& name) {
    // Each distinct name is resolved once. A failed load is cached as null, so it is reported
    // missing only once.
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    const std::string resolved = find_on_search_path(name, options.search_path);
    TexturePtr t;
    // A caller-supplied loader decides even when no file was found; otherwise the image reader
    // runs only on a found file.
    if (options.load_texture) {
      t = options.load_texture(name, resolved);
    } else if (!resolved.empty()) {
      t = load_image_file(resolved).texture;
    }
    if (!t) model.missing_textures.push_back(name);
    textures[name] = t;
    return t;
  }

  // Reads 11 values in order: colour RGBA, specular power, specular RGB and emissive RGB. Any
  // values beyond them are ignored.
  bool material(const Node& n, Face& proto) {
    Values v(n);
    Colour c;
    Material m;
    if (!v.real(c.r) || !v.real(c.g) || !v.real(c.b) || !v.real(c.a) || !v.real(m.power) ||
        !v.real(m.specular.r) || !v.real(m.specular.g) || !v.real(m.specular.b) || !v.real(m.emissive.r) ||
        !v.real(m.emissive.g) || !v.real(m.emissive.b))
      return fail("material " + n.name + " is missing values");
    proto.colour = c;
    proto.material = m;
    // Each TextureFilename child replaces the texture before it, so the last one wins.
    for (const auto& child : n.children)
      if (same_type(*child, "TextureFilename")) {
        if (child->strings.empty()) return fail("texture file name without a name");
        proto.texture = texture(child->strings[0]);
      }
    return true;
  }

  bool material_list(const Node& n, Mesh& mesh) {
    Values v(n);
    uint32_t materials, indexes;
    // count checks that the whole face index list is present before any face is touched.
    if (!v.integer(materials) || !v.count(indexes, 1)) return fail("material list counts run past its data");
    if (indexes > mesh.face_count()) return fail("material list names more faces than the mesh has");
    std::vector<Face> protos;
    for (const auto& child : n.children) {
      const Node* m = child.get();
      // References resolve only to top-level materials read earlier. Children that are neither
      // references nor materials are ignored.
      if (m->is_reference()) {
        auto it = named_materials.find(m->name);
        if (it == named_materials.end()) return fail("reference to unknown material " + m->name);
        m = it->second;
      } else if (!same_type(*m, "Material")) {
        continue;
      }
      Face proto;
      if (!material(*m, proto)) return false;
      protos.push_back(std::move(proto));
    }
    // When there is at least one face index, every declared material must be present.
    if (protos.size() < materials && indexes > 0) return fail("material list is missing materials");
    uint32_t index = 0;
    for (size_t f = 0; f < mesh.face_count(); ++f) {
      // Faces past the list keep the last material listed.
      if (f < indexes && !v.integer(index)) return fail("bad material index");
      if (indexes == 0) break;
      // Checked against both the declared count and the materials actually read.
      if (index >= materials || index >= protos.size())
        return fail("face " + std::to_string(f) + " uses material " + std::to_string(index) + " of only " +
                    std::to_string(materials));
      Face& face = mesh.face(f);
      face.colour = protos[index].colour;
      face.material = protos[index].material;
      face.texture = protos[index].texture;
    }
    return true;
  }

  bool normals(const Node& n, Mesh& mesh) {
    Values v(n);
    uint32_t count;
    if (!v.count(count, 3)) return fail("normal count runs past its data");
    // count was checked against the numbers remaining, so this allocation is bounded by the node's
    // own size.
    std::vector<Vec3> list(count);
    for (Vec3& p : list)
      if (!v.real(p.x) || !v.real(p.y) || !v.real(p.z)) return fail("bad normal");
    uint32_t faces;
    if (!v.count(faces, 1)) return fail("normal face count runs past its data");
    // Normals must be given for exactly every face, with one normal index per corner.
    if (faces != mesh.face_count()) return fail("normals given for a different number of faces");
    std::vector<std::vector<uint32_t>> per_face(faces);
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t corners;
      if (!v.count(corners, 1)) return fail("normal face runs past its data");
      if (corners != mesh.face(f).vertices.size()) return fail("normal face has the wrong number of corners");
      per_face[f].resize(corners);
      for (uint32_t& i : per_face[f])
        if (!v.integer(i) || i >= count) return fail("normal index out of range in face " + std::to_string(f));
    }
    // Nothing changes in the mesh until every index has been checked. Indices are then offset by
    // the normals already present, so a second normals block appends instead of pointing into the
    // first.
    const uint32_t base = uint32_t(mesh.normal_count());
    for (Vec3 p : list) mesh.add_normal(p);
    for (uint32_t f = 0; f < faces; ++f) {
      for (uint32_t& i : per_face[f]) i += base;
      mesh.face(f).normals = std::move(per_face[f]);
    }
    return true;
  }

  bool texture_coords(const Node& n, Mesh& mesh) {
    Values v(n);
    uint32_t count;
    if (!v.count(count, 2)) return fail("texture coordinate count runs past its data");
    // Exactly one coordinate pair per vertex.
    if (count != mesh.vertex_count()) return fail("texture coordinates given for a different number of vertices");
    for (uint32_t i = 0; i < count; ++i) {
      TexCoord uv;
      if (!v.real(uv.u) || !v.real(uv.v)) return fail("bad texture coordinate");
      mesh.set_texcoord(i, uv);
    }
    return true;
  }

  // Skinning is not used by the renderer, but its indices are still checked:
  // a file whose weights point outside the mesh is damaged.
  bool skin_weights(const Node& n, const Mesh& mesh) {
    Values v(n);
    uint32_t count;
    // Two values are required per entry, but only the first count values are read, each checked as
    // a vertex index.
    if (!v.count(count, 2)) return fail("skin weight count runs past its data");
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = 0;
      if (!v.integer(index)) return fail("bad skin weight vertex index");
      if (index >= mesh.vertex_count())
        return fail("skin weights refer to vertex " + std::to_string(index) + " of only " +
                    std::to_string(mesh.vertex_count()));
    }
    return true;
  }

  // Values come in order: vertex count, three per vertex, face count, then for each face its
  // corner count and corner indices.
  MeshPtr mesh(const Node& n) {
    Values v(n);
    uint32_t vertices;
    if (!v.count(vertices, 3)) return none("mesh " + n.name + ": vertex count runs past its data");
    auto mesh = std::make_shared<Mesh>();
    // Only vertices are reserved, and their count is already bounded by the data present.
    mesh->reserve(vertices, 0, 0);
    for (uint32_t i = 0; i < vertices; ++i) {
      Vec3 p;
      if (!v.real(p.x) || !v.real(p.y) || !v.real(p.z)) return none("bad vertex");
      mesh->add_vertex(p);
    }
    uint32_t faces;
    if (!v.count(faces, 1)) return none("mesh " + n.name + ": face count runs past its data");
    std::vector<uint32_t> corners;
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t count;
      if (!v.count(count, 1)) return none("mesh " + n.name + ": face runs past its data");
      // Faces of fewer than three corners are refused, so every face gives at least one fan
      // triangle.
      if (count < 3) return none("mesh " + n.name + ": face with fewer than three corners");
      corners.resize(count);
      // Each corner must name one of the vertices read above.
      for (uint32_t& c : corners)
        if (!v.integer(c) || c >= vertices)
          return none("mesh " + n.name + ": face " + std::to_string(f) + " refers to a vertex out of range");
      mesh->add_face_indexed(corners);
    }
    // Children are read after the faces exist, because each checks itself against the face or
    // vertex count. Unknown child types are ignored.
    for (const auto& child : n.children) {
      bool ok = true;
      if (same_type(*child, "MeshNormals")) ok = normals(*child, *mesh);
      else if (same_type(*child, "MeshTextureCoords")) ok = texture_coords(*child, *mesh);
      else if (same_type(*child, "MeshMaterialList")) ok = material_list(*child, *mesh);
      else if (same_type(*child, "SkinWeights")) ok = skin_weights(*child, *mesh);
      // The failing reader has already recorded why, and the half-built mesh is dropped.
      if (!ok) return nullptr;
    }
    // A mesh is counted and named only once it has loaded completely. A later mesh with the same
    // name replaces the earlier one in the table.
    ++model.mesh_count;
    if (!n.name.empty()) named_meshes[n.name] = mesh;
    return mesh;
  }

  // ------------------------------------------------------------ frames

  static bool matrix(Values& v, Mat4& m) {
    // Sixteen values are read row by row into m.m.
    for (auto& row : m.m)
      for (float& x : row)
        if (!v.real(x)) return false;
    return true;
  }

  FramePtr frame(const Node& n) {
    // The frame is counted and named on entry. If anything below it fails, the whole model is
    // discarded.
    FramePtr f = Frame::create();
    f->name = n.name;
    ++model.frame_count;
    if (!n.name.empty()) named_frames[n.name] = f;
    for (const auto& child : n.children) {
      // A reference inside a frame is taken as a mesh name. A name that no earlier mesh carries is
      // skipped without error.
      if (child->is_reference()) {
        auto it = named_meshes.find(child->name);
        if (it != named_meshes.end()) f->add_visual(it->second);
      } else if (same_type(*child, "FrameTransformMatrix")) {
        Values v(*child);
        Mat4 m;
        if (!matrix(v, m)) return none("frame " + n.name + ": short transform matrix");
        f->set_local(m);
      } else if (same_type(*child, "Frame")) {
        FramePtr c = frame(*child);
        if (!c) return nullptr;
        f->add_child(c);
      } else if (same_type(*child, "Mesh")) {
        MeshPtr m = mesh(*child);
        if (!m) return nullptr;
        f->add_visual(m);
      }
    }
    return f;
  }

  // ------------------------------------------------------------ animations

  bool animation_key(const Node& n, Animation& a) {
    Values v(n);
    uint32_t type, keys;
    // Each key needs at least a time and a value count, hence two values per key.
    if (!v.integer(type) || !v.count(keys, 2)) return fail("animation key counts run past their data");
    // The number of values each key type holds: rotation 4, scale 3, position 3, and 16 for types
    // 3 and 4, which both become matrix keys.
    static constexpr uint32_t kValuesOf[] = {4, 3, 3, 16, 16};
    if (type > 4) return fail("unknown animation key type " + std::to_string(type));
    for (uint32_t k = 0; k < keys; ++k) {
      uint32_t time, count;
      if (!v.integer(time) || !v.integer(count)) return fail("animation key runs past its data");
      // The count must equal the type's size exactly, which also keeps reads within the 16 slots
      // of x.
      if (count != kValuesOf[type]) return fail("animation key with the wrong number of values");
      float x[16];
      for (uint32_t i = 0; i < count; ++i)
        if (!v.real(x[i])) return fail("animation key runs past its data");
      // Times are whole ticks, stored as float.
      const float t = float(time);
      switch (type) {
        // The first value stands alone and the next three form a vector.
        case 0: a.add_rotation_key(t, {x[0], {x[1], x[2], x[3]}}); break;
        case 1: a.add_scale_key(t, {x[0], x[1], x[2]}); break;
        case 2: a.add_position_key(t, {x[0], x[1], x[2]}); break;
        default: {
          Mat4 m;
          // The 16 values fill the matrix row by row.
          for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = x[i];
          a.add_matrix_key(t, m);
        }
      }
    }
    return true;
  }

  AnimationSetPtr animation_set(const Node& n) {
    auto set = std::make_shared<AnimationSet>();
    set->name = n.name;
    for (const auto& child : n.children) {
      // Children other than Animation are ignored.
      if (!same_type(*child, "Animation")) continue;
      auto a = std::make_shared<Animation>();
      for (const auto& part : child->children) {
        if (part->is_reference()) {
          // A reference names the animated frame; if there are several, the last one wins.
          a->frame_name = part->name;
        } else if (same_type(*part, "AnimationKey")) {
          if (!animation_key(*part, *a)) return nullptr;
        } else if (same_type(*part, "AnimationOptions")) {
          Values v(*part);
          uint32_t open, quality;
          if (!v.integer(open) || !v.integer(quality)) return none("short animation options");
          // A value of 0 sets the flag; any other value clears it.
          a->closed = open == 0;
          a->spline = quality == 0;
        }
      }
      // An animation whose frame name is never found stays in the set, unbound.
      set->animations.push_back(std::move(a));
    }
    return set;
  }

  // ------------------------------------------------------------ the file

  bool load(const std::vector<std::unique_ptr<Node>>& top) {
    // Only Frame, Mesh and AnimationSet become objects. Top-level materials are remembered for
    // references, and a malformed AnimTicksPerSecond is ignored. Other types are skipped.
    for (const auto& n : top) {
      if (same_type(*n, "Frame")) {
        FramePtr f = frame(*n);
        if (!f) return false;
        model.objects.push_back(f);
      } else if (same_type(*n, "Mesh")) {
        MeshPtr m = mesh(*n);
        if (!m) return false;
        model.objects.push_back(m);
      } else if (same_type(*n, "AnimationSet")) {
        AnimationSetPtr s = animation_set(*n);
        if (!s) return false;
        model.objects.push_back(s);
      } else if (same_type(*n, "Material")) {
        // Kept by pointer, so the tree must outlive loading. A material without a name cannot be
        // referenced and is dropped.
        if (!n->name.empty()) named_materials[n->name] = n.get();
      } else if (same_type(*n, "AnimTicksPerSecond")) {
        Values v(*n);
        uint32_t ticks;
        if (v.integer(ticks)) model.ticks_per_second = float(ticks);
      }
    }
    // Animations name their frames; bind them now that every frame exists.
    for (const XObject& o : model.objects)
      if (const AnimationSetPtr* s = std::get_if<AnimationSetPtr>(&o))
        for (const AnimationPtr& a : (*s)->animations) {
          // Binding happens after all objects are read, so an animation set may come before its
          // frames. Frames sharing a name resolve to the last one read.
          auto it = named_frames.find(a->frame_name);
          if (it != named_frames.end()) a->set_frame(it->second);
        }
    return true;
  }
};

}  // namespace

std::string find_on_search_path(std::string_view name, const std::vector<std::string>& search_path) {
  // Backslashes become slashes first. For "tex\wood.bmp", "tex/wood.bmp" is tried in each folder,
  // then "wood.bmp" in each.
  const std::string forward = fs::slashes_forward(name);
  if (forward.empty()) return {};
  const size_t slash = forward.rfind('/');
  const std::string last = slash == std::string::npos ? forward : forward.substr(slash + 1);
  auto try_in = [&](const std::string& folder, const std::string& n) -> std::string {
    std::string candidate = n;
    // A name starting with a slash is used as given. A folder gets a separating slash only when it
    // lacks one.
    if (n[0] != '/' && !folder.empty()) candidate = folder + (folder.back() == '/' ? "" : "/") + n;
    const std::string real = fs::resolve(candidate);
    // A directory does not count as found.
    return fs::exists(real) && !fs::is_directory(real) ? real : std::string{};
  };
  std::vector<std::string> folders = search_path;
  // With no search path, the name is tried once as given.
  if (folders.empty()) folders.push_back({});
  for (const std::string& folder : folders)
    if (std::string found = try_in(folder, forward); !found.empty()) return found;
  // A name ending in a slash has no last component, so the search stops here.
  if (last.empty()) return {};
  for (const std::string& folder : folders)
    if (std::string found = try_in(folder, last); !found.empty()) return found;
  return {};
}

XLoadResult load_x_memory(std::span<const uint8_t> bytes, const XLoadOptions& options) {
  XLoadResult r;
  xfile::Header header;
  // The body starts after the fixed 16-byte header.
  if (!xfile::read_header(bytes, header, r.error)) return r;
  std::span<const uint8_t> body = bytes.subspan(xfile::kHeaderBytes);
  std::vector<uint8_t> inflated;
  using Form = xfile::Header::Form;
  const bool compressed = header.form == Form::kCompressedText || header.form == Form::kCompressedBinary;
  if (compressed) {
    if (body.size() < 4) {
      r.error = "compressed file cut short";
      return r;
    }
    // The 32-bit total includes the header; inflate_mszip subtracts it.
    const uint32_t total = load_le32(&body[0]);
    inflated = xfile::inflate_mszip(body.subspan(4), total, r.error);
    // Failure is judged by the error, not by the output. A declared total of 16 validly inflates
    // to nothing.
    if (!r.error.empty()) return r;
    // body now views the inflated buffer, which must stay alive while tokenizing.
    body = inflated;
  }
  std::vector<xfile::Token> tokens;
  const bool text = header.form == Form::kText || header.form == Form::kCompressedText;
  const bool tokens_ok = text ? xfile::tokenize_text(body, tokens, r.error)
                              : xfile::tokenize_binary(body, header.float_bytes, tokens, r.error);
  if (!tokens_ok) return r;
  std::vector<std::unique_ptr<Node>> tree;
  if (!xfile::parse_tree(tokens, tree, r.error)) return r;
  // Loading reads only the tree, so the tokens can go.
  tokens.clear();
  // The loader writes straight into the result's model.
  Loader loader{options, r.model, {}, {}, {}, {}, {}};
  if (!loader.load(tree)) {
    r.error = loader.error;
    // A refused file leaves no partial model: everything built so far is discarded.
    r.model = {};
    return r;
  }
  r.ok = true;
  return r;
}

XLoadResult load_x_file(std::string_view path, const XLoadOptions& options) {
  const std::string real = fs::resolve(path);
  XLoadResult r;
  // read_bytes is given kMaxFileBytes as its limit. Getting no bytes means the file is refused.
  auto bytes = fs::read_bytes(real, xfile::kMaxFileBytes);
  if (!bytes) {
    r.error = "cannot read " + real;
    return r;
  }
  r = load_x_memory(*bytes, options);
  // Errors are prefixed with the resolved path.
  if (!r.ok) r.error = real + ": " + r.error;
  return r;
}

}  // namespace vexor::rm
