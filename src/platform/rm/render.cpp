// Drawing a scene through a viewport: the frames are walked from the root,
// every face is transformed to clip space, lit in scene space and handed to
// the rasterizer; translucent faces wait in a queue drawn last.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/raster/front.h"
#include "platform/rm/lighting.h"
#include "platform/rm/viewport.h"
#include "platform/rm/visuals.h"

namespace vexor::rm {

namespace {

bool has_alpha(const Texture& t) {
  const uint32_t key = t.transparent_colour & 0xFFFFFF;
  return std::any_of(t.pixels().begin(), t.pixels().end(), [&](uint32_t p) {
    return (p >> 24) != 0xFF && !(t.transparency && (p & 0xFFFFFF) == key);
  });
}

}  // namespace

const raster::Texture* TextureCache::get(const TexturePtr& texture, bool* alpha) {
  if (alpha) *alpha = false;
  if (!texture) return nullptr;
  auto found = entries_.find(texture.get());
  if (found == entries_.end()) {
    // Copies of textures that have gone away are dropped before a new one is made.
    std::erase_if(entries_, [](const auto& item) { return item.second.source.expired(); });
  }
  Entry& e = entries_[texture.get()];
  // An entry whose texture died may be reused by a new one at the same address.
  if (e.device && e.source.lock() == texture) {
    if (alpha) *alpha = e.has_alpha;
    return e.device.get();
  }
  raster::TextureOptions options;
  options.mipmaps = texture->mipmap;
  if (texture->transparency) options.colour_key = texture->transparent_colour & 0xFFFFFF;
  e.source = texture;
  e.device = raster::Texture::create(texture->pixels(), texture->width(), texture->height(), options, nullptr);
  e.has_alpha = e.device && has_alpha(*texture);
  if (alpha) *alpha = e.has_alpha;
  return e.device.get();
}

namespace {

uint32_t argb(Colour c) { return colour_to_argb(c); }

template <typename T>
bool same_bits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(float) == 0, "floats only, no padding");
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What a frame passes on to the frames below it.
struct Inherited {
  MaterialMode mode = MaterialMode::kFromMesh;
  Colour frame_colour;
  const MaterialOverride* override = nullptr;
  ZBufferMode zbuffer = ZBufferMode::kEnabled;
  SortMode sort = SortMode::kNone;
};

struct Pass {
  const Viewport& vp;
  RenderDevice& device;
  raster::Rasterizer& r;
  Mat4 view, proj;
  Vec3 eye;
  Vec3 toward_viewer;  // against the camera's view, in scene space
  std::vector<PlacedLight> lights;
  raster::Fog fog;
  raster::TranslucentQueue translucent;

  raster::RenderState base_state(const Inherited& in) const {
    raster::RenderState s;
    s.cull = raster::CullMode::kCounterClockwise;  // faces wind clockwise seen from the front
    s.depth_test = s.depth_write = in.zbuffer != ZBufferMode::kDisabled;
    s.filter = device.filter;
    s.fog = fog;
    return s;
  }

  void submit(const raster::RenderState& s, const raster::ClipVertex& a, const raster::ClipVertex& b,
              const raster::ClipVertex& c) {
    if (s.blend) {
      translucent.add(s, a, b, c);
    } else {
      r.set_state(s);
      r.draw_triangle(a, b, c);
    }
  }

  static raster::ClipVertex clip_vertex(const Mat4& to_clip, Vec3 p) {
    const Vec4 c = transform4(to_clip, {p.x, p.y, p.z, 1});
    raster::ClipVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.z;
    v.w = c.w;
    return v;
  }

  void set_clip_planes(raster::RenderState& s, const ClippedVisual* clip, const Mat4& to_clip) const {
    if (!clip) return;
    const Mat4 back = inverse(to_clip);
    for (const ClippedVisual::Plane& p : clip->planes()) {
      if (s.clip_plane_count >= raster::kMaxClipPlanes) break;
      const float plane[4] = {p.normal.x, p.normal.y, p.normal.z, -dot(p.normal, p.point)};
      float out[4];
      for (int i = 0; i < 4; ++i)
        out[i] = back.m[i][0] * plane[0] + back.m[i][1] * plane[1] + back.m[i][2] * plane[2] + back.m[i][3] * plane[3];
      s.clip_planes[s.clip_plane_count++] = {out[0], out[1], out[2], out[3]};
    }
  }

  // The corners of the face being drawn, and their colours once lit.
  std::vector<const VertexSlot*> corner = {};
  std::vector<uint32_t> corner_colour = {};
  std::vector<uint8_t> coloured = {};

  static raster::ClipVertex clip_vertex(const raster::PreparedVertex& p, uint32_t diffuse) {
    raster::ClipVertex v;
    v.x = p.x, v.y = p.y, v.z = p.z, v.w = p.w;
    v.u = p.u, v.v = p.v;
    v.diffuse = diffuse;
    return v;
  }

  void mesh(const Mesh& m, const Mat4& world, const Inherited& in, const ClippedVisual* clip) {
    const Mat4 to_clip = world * view * proj;
    const Mat4 back = inverse(world);
    // Normals go through the inverse transpose so that scaled frames light correctly.
    auto world_normal = [&](Vec3 n) {
      return normalise({back.m[0][0] * n.x + back.m[0][1] * n.y + back.m[0][2] * n.z,
                        back.m[1][0] * n.x + back.m[1][1] * n.y + back.m[1][2] * n.z,
                        back.m[2][0] * n.x + back.m[2][1] * n.y + back.m[2][2] * n.z});
    };
    LightingContext ctx{lights, eye, world.row(3)};
    if (!device.modes.view_dependent_specular) ctx.distant_viewer = toward_viewer;
    const PointLighter lighter(ctx);
    raster::RenderState state = base_state(in);
    state.perspective = m.perspective;
    set_clip_planes(state, clip, to_clip);
    switch (m.quality) {
      case Quality::kWireframe: state.shade = raster::ShadeMode::kWireframe; break;
      case Quality::kGouraud: state.shade = raster::ShadeMode::kGouraud; break;
      default: state.shade = raster::ShadeMode::kFlat; break;
    }
    const bool lit_corners = m.quality == Quality::kGouraud || m.quality == Quality::kWireframe;
    // Every face of the mesh is drawn with this viewport and with the clip
    // planes, perspective and fog of `state`, which the prepared vertices
    // depend on; only the texture, colour key, mipmaps and blending change
    // from face to face.
    const raster::Viewport viewport = r.viewport();

    // Each vertex is transformed and prepared once, and lit once per normal
    // and surface, however many faces share it.
    const uint32_t gen = device.vertices.begin(m.vertex_count());
    VertexSlot* const slots = device.vertices.slots();
    const size_t slot_count = device.vertices.size();
    VertexSlot spare;  // for a vertex index beyond the mesh: they all stand for the origin
    auto vertex = [&](uint32_t vi) -> const VertexSlot& {
      VertexSlot& s = vi < slot_count ? slots[vi] : spare;
      if (s.stamp == gen) return s;
      const Vec3 p = m.vertex(vi);
      s.stamp = gen;
      s.position = transform_point(world, p);
      const Vec4 c = transform4(to_clip, {p.x, p.y, p.z, 1});
      const TexCoord uv = m.texcoord(vi);
      raster::ClipVertex v;
      v.x = c.x, v.y = c.y, v.z = c.z, v.w = c.w;
      v.u = uv.u, v.v = uv.v;
      raster::prepare_vertex(state, viewport, v, &s.clip);
      return s;
    };

    raster::RenderState fs = state;
    bool state_set = false;  // fs is the rasterizer's state
    const Texture* source = nullptr;
    const raster::Texture* device_texture = nullptr;
    bool texture_known = false;
    bool colour_key = false, mipmaps = false, texture_alpha = false;
    uint32_t surface = 0;
    const Face* surface_face = nullptr;  // the face `sp` took its colour and material from
    SurfacePoint sp;
    for (size_t fi = 0; fi < m.face_count(); ++fi) {
      const Face& f = m.face(fi);
      const size_t n = f.vertices.size();
      if (n < 3) continue;
      // Faces in a row with the same colour and material share the colours
      // lit for them. Equal bits mean equal inputs to lighting, so a colour
      // is reused only where lighting again would give it.
      if (!surface_face || !same_bits(f.colour, surface_face->colour) ||
          !same_bits(f.material, surface_face->material)) {
        surface_face = &f;
        ++surface;
        sp.diffuse = in.mode == MaterialMode::kFromFrame ? in.frame_colour : f.colour;
        sp.material = f.material;
        if (const MaterialOverride* o = in.override) {
          if (o->flags & MaterialOverride::kDiffuse) sp.diffuse = o->diffuse;
          if (o->flags & MaterialOverride::kEmissive) sp.material.emissive = o->emissive;
          if (o->flags & MaterialOverride::kSpecular) sp.material.specular = o->specular;
          if (o->flags & MaterialOverride::kPower) sp.material.power = o->power;
        }
      }
      if (!texture_known || f.texture.get() != source) {
        source = f.texture.get();
        device_texture = device.textures.get(f.texture, &texture_alpha);
        colour_key = source && source->transparency;
        mipmaps = source && source->mipmap;
        texture_known = true;
      }
      // Translucent through the face colour, or through the texture's own alpha.
      const bool blend = sp.diffuse.a < 1 || texture_alpha;
      if (fs.texture != device_texture || fs.colour_key != colour_key || fs.mipmaps != mipmaps || fs.blend != blend) {
        fs.texture = device_texture;
        fs.colour_key = colour_key;
        fs.mipmaps = mipmaps;
        fs.blend = blend;
        state_set = false;
      }

      if (corner.size() < n) {
        corner.resize(n);
        corner_colour.resize(n);
        coloured.resize(n);
      }
      for (size_t k = 0; k < n; ++k) corner[k] = &vertex(f.vertices[k]);
      std::fill_n(coloured.begin(), n, uint8_t{0});

      std::optional<Vec3> plane;
      auto face_plane = [&] {
        if (!plane) plane = world_normal(m.face_normal(fi));
        return *plane;
      };
      // The colour of every corner of a face not lit corner by corner,
      // worked out when the first of its triangles is kept.
      std::optional<uint32_t> flat;
      auto flat_colour = [&] {
        if (flat) return *flat;
        if (m.quality == Quality::kFlat) {
          Vec3 centre;
          for (size_t k = 0; k < n; ++k) centre = centre + corner[k]->position;
          sp.position = centre * (1.0f / float(n));
          sp.normal = face_plane();
          flat = argb(lighter.light(sp));
        } else {
          flat = argb(sp.diffuse);
        }
        return *flat;
      };
      auto colour = [&](size_t k) {
        if (coloured[k]) return corner_colour[k];
        coloured[k] = 1;
        if (!lit_corners) return corner_colour[k] = flat_colour();
        const uint32_t vi = f.vertices[k];
        VertexSlot& s = vi < slot_count ? slots[vi] : spare;
        const bool cached = k < f.normals.size() && &s != &spare;
        if (cached && s.lit_stamp == gen && s.normal == f.normals[k] && s.surface == surface)
          return corner_colour[k] = s.colour;
        sp.position = s.position;
        sp.normal = k < f.normals.size() ? world_normal(m.normal(f.normals[k])) : face_plane();
        corner_colour[k] = argb(lighter.light(sp));
        if (cached) {
          s.lit_stamp = gen;
          s.normal = f.normals[k];
          s.surface = surface;
          s.colour = corner_colour[k];
        }
        return corner_colour[k];
      };
      for (size_t k = 1; k + 1 < n; ++k) {
        const raster::PreparedVertex &a = corner[0]->clip, &b = corner[k]->clip, &c = corner[k + 1]->clip;
        // Opaque triangles the rasterizer would throw away are left unlit.
        if (!blend && raster::draws_nothing(fs, a, b, c)) continue;
        const raster::CornerColours colours{{colour(0), colour(k), colour(k + 1)}};
        if (blend) {
          translucent.add(fs, clip_vertex(a, colours.diffuse[0]), clip_vertex(b, colours.diffuse[1]),
                          clip_vertex(c, colours.diffuse[2]));
          continue;
        }
        if (!state_set) {
          r.set_state(fs);
          state_set = true;
        }
        r.draw_triangle(a, b, c, colours);
      }
    }
  }

  // A decal faces the camera: the texel at its origin sits on the frame's
  // origin, the image spans its size in scene units.
  void decal(const TexturePtr& t, const Mat4& world, const Inherited& in) {
    const Vec3 c = transform_point(world * view, {0, 0, 0});
    const Decal& d = t->decal;
    const float left = c.x - d.origin_x / float(t->width()) * d.width;
    const float top = c.y + d.origin_y / float(t->height()) * d.height;
    const Vec3 p[4] = {{left, top, c.z}, {left + d.width, top, c.z}, {left + d.width, top - d.height, c.z},
                       {left, top - d.height, c.z}};
    static constexpr TexCoord kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    raster::RenderState s = base_state(in);
    s.shade = raster::ShadeMode::kFlat;
    bool texture_alpha = false;
    s.texture = device.textures.get(t, &texture_alpha);
    s.colour_key = t->transparency;
    s.mipmaps = t->mipmap;
    s.perspective = true;
    raster::ClipVertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = clip_vertex(proj, p[i]);
      v[i].u = kUv[i].u;
      v[i].v = kUv[i].v;
      v[i].diffuse = in.mode == MaterialMode::kFromFrame ? argb(in.frame_colour) : 0xFFFFFFFFu;
    }
    s.blend = (v[0].diffuse >> 24) < 0xFF || texture_alpha;
    submit(s, v[0], v[1], v[2]);
    submit(s, v[0], v[2], v[3]);
  }

  void shadow(const Shadow& sh, const Mat4& world, const Inherited& in) {
    if (!sh.mesh || !sh.light) return;
    const PlacedLight* light = nullptr;
    for (const PlacedLight& l : lights)
      if (l.light == sh.light.get()) light = &l;
    if (!light || light->light->kind == LightKind::kAmbient) return;
    const Mesh& m = *sh.mesh;
    const Mat4 to_clip = view * proj;
    // Lifted a little off the plane so that it wins the depth test there.
    const Vec3 lift = normalise(sh.plane_normal) * 0.002f;
    raster::RenderState s = base_state(in);
    s.shade = raster::ShadeMode::kFlat;
    s.cull = raster::CullMode::kNone;
    s.blend = sh.colour.a < 1;
    std::vector<raster::ClipVertex> corner;
    for (size_t fi = 0; fi < m.face_count(); ++fi) {
      const Face& f = m.face(fi);
      corner.clear();
      for (uint32_t vi : f.vertices) {
        Vec3 on_plane;
        if (!sh.project(transform_point(world, m.vertex(vi)), *light, on_plane)) break;
        raster::ClipVertex v = clip_vertex(to_clip, on_plane + lift);
        v.diffuse = argb(sh.colour);
        corner.push_back(v);
      }
      if (corner.size() != f.vertices.size()) continue;
      for (size_t k = 1; k + 1 < corner.size(); ++k) submit(s, corner[0], corner[k], corner[k + 1]);
    }
  }

  void frame(const Frame& f, const Mat4& world, Inherited in) {
    if (!(f.traversal & kTraverseRender)) return;
    if (f.material_mode == MaterialMode::kFromFrame) {
      in.mode = MaterialMode::kFromFrame;
      in.frame_colour = f.colour;
    } else if (f.material_mode == MaterialMode::kFromMesh) {
      in.mode = MaterialMode::kFromMesh;
    }
    if (f.material_override) in.override = &*f.material_override;
    if (f.zbuffer != ZBufferMode::kFromParent) in.zbuffer = f.zbuffer;
    if (f.sort_mode != SortMode::kFromParent) in.sort = f.sort_mode;
    for (const Visual& v : f.visuals()) {
      if (const MeshPtr* m = std::get_if<MeshPtr>(&v); m && *m) mesh(**m, world, in, nullptr);
      else if (const TexturePtr* t = std::get_if<TexturePtr>(&v); t && *t) decal(*t, world, in);
      else if (const auto* s = std::get_if<std::shared_ptr<Shadow>>(&v); s && *s) shadow(**s, world, in);
      else if (const auto* c = std::get_if<std::shared_ptr<ClippedVisual>>(&v); c && *c && (*c)->mesh)
        mesh(*(*c)->mesh, world, in, c->get());
    }
    // Children in the order the sort mode asks for, by their distance along the view.
    std::vector<std::pair<float, const Frame*>> order;
    for (const FramePtr& c : f.children()) {
      const Mat4 cw = c->local() * world;
      order.push_back({transform_point(view, cw.row(3)).z, c.get()});
    }
    if (in.sort == SortMode::kFrontToBack)
      std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    else if (in.sort == SortMode::kBackToFront)
      std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto [depth, c] : order) frame(*c, c->local() * world, in);
  }
};

}  // namespace

void Viewport::render(const Frame& root, RenderDevice& device) const {
  if (!device.rasterizer || !camera_) return;
  raster::Rasterizer& r = *device.rasterizer;
  r.set_viewport(raster_viewport());
  const Vec3 toward_viewer = -normalise(camera_->world().row(2));
  Pass pass{*this, device, r, view(), projection(), camera_->position(nullptr), toward_viewer, collect_lights(root), {}, {}};
  const SceneSettings& scene = root.scene_settings;
  if (scene.fog) {
    pass.fog.mode = raster::FogMode::kLinear;
    pass.fog.start = scene.fog_start;
    pass.fog.end = scene.fog_end;
    pass.fog.colour = colour_to_argb(scene.fog_colour) & 0xFFFFFF;
  }
  const raster::RenderState saved = r.state();
  // Triangles are queued and drawn by the rasterizer's threads at the end.
  r.begin_batch();
  pass.frame(root, root.local(), {});
  pass.translucent.flush(r, device.modes.sorted_transparency);
  r.end_batch();
  r.set_state(saved);
}

}  // namespace vexor::rm
