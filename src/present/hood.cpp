#include "present/hood.h"

#include <variant>

#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "platform/rm/image_file.h"
#include "platform/rm/xfile.h"
#include "present/scene.h"
#include "present/scene_cameras.h"
#include "world/asset_loaders.h"
#include "world/project.h"

namespace vexor {

namespace {

constexpr int32_t kHoodTextureShades = 32;

// The first mesh of a loaded model: a top-level mesh, or the first one met
// walking its frames.
rm::MeshPtr first_mesh(const rm::Frame& f) {
  for (const rm::Visual& v : f.visuals())
    if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&v); m && *m) return *m;
  for (const rm::FramePtr& c : f.children())
    if (rm::MeshPtr m = first_mesh(*c)) return m;
  return nullptr;
}

rm::MeshPtr load_hood_mesh(const std::string& path) {
  const rm::XLoadResult r = rm::load_x_file(path, {});
  if (!r.ok) return nullptr;
  for (const rm::XObject& o : r.model.objects) {
    if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&o); m && *m) return *m;
    if (const rm::FramePtr* f = std::get_if<rm::FramePtr>(&o); f && *f)
      if (rm::MeshPtr m = first_mesh(**f)) return m;
  }
  return nullptr;
}

// The project's 3D background image, else the default one; null when
// neither loads.
rm::TexturePtr load_hood_texture() {
  const EngineState& s = engine();
  const std::string& own = project().hood_path;
  rm::TexturePtr t;
  if (!own.empty()) {
    t = rm::load_image_file(aspect_read_path(own)).texture;
    if (s.stand_alone) fs::remove_file(s.temp_file);
  }
  if (!t) t = rm::load_image_file(working_path(kDefaultHoodImage)).texture;
  return t;
}

}  // namespace

HoodLayout hood_layout(float back, int32_t front, int32_t bottom_row, int32_t top_row, int32_t repetitions) {
  HoodLayout out;
  const float s = back * (1 - static_cast<float>(101 - front) * 0.001f);
  out.scale = s;
  // The image's bottom and top rows, placed as a 480-row screen would show them.
  const float a = static_cast<float>(bottom_row - 238) / 240 * s;
  float b = a - static_cast<float>(top_row - 242) / 240 * s;
  if (b == 0) b = 1;
  for (int half = 0; half < 2; ++half) {
    rm::Wrap& w = out.wraps[half];
    w.kind = rm::WrapKind::kCylinder;
    w.origin = {0, 0, 0};
    w.direction = {0, 1, 0};
    // A repeated image meets itself at +z as well, so the second half puts
    // its seam there and keeps it off its own faces.
    w.up = half == 1 && repetitions != 1 ? rm::Vec3{0, 0, 1} : rm::Vec3{0, 0, -1};
    w.origin_u = 0;
    w.origin_v = a / b;
    w.scale_u = -static_cast<float>(repetitions);
    w.scale_v = -1 / b;
  }
  return out;
}

std::string hood_model_path(int32_t number, int half) {
  return engine().data_folder + "hood" + std::to_string(number) + (half == 0 ? "a" : "b") + ".x";
}

void build_hood() {
  Scene& s = scene();
  const SceneSettings& settings = project().scene;
  const int32_t repetitions = project().hood_repetitions > 0 ? project().hood_repetitions : 1;
  const HoodLayout layout = hood_layout(static_cast<float>(settings.clip_distance), checked_front_value(),
                                        settings.hood_bottom_row, settings.hood_top_row, repetitions);
  rm::TexturePtr texture = load_hood_texture();
  if (texture) {
    texture->shades = kHoodTextureShades;
    texture->mipmap = true;
  }
  for (int half = 0; half < kHoodHalves; ++half) {
    rm::FramePtr f = rm::Frame::create(s.background_scene);
    f->set_orientation(nullptr, {0, 0, 1}, {0, 1, 0});
    f->zbuffer = rm::ZBufferMode::kDisabled;
    s.hood_frames[half] = f;
    rm::MeshPtr m = load_hood_mesh(hood_model_path(settings.hood_type, half));
    if (!m) continue;
    m->scale({layout.scale, layout.scale, layout.scale});
    m->set_colour({1, 1, 1, 1});
    m->quality = rm::Quality::kUnlitFlat;
    // Hood faces span a wide angle each; a straight horizon needs
    // perspective-correct texturing.
    m->perspective = true;
    layout.wraps[half].apply(*m);
    m->set_texture(texture);
    f->add_visual(m);
    s.hood_meshes[half] = m;
  }
}

void hood_follow(const rm::Vec3& camera_position) {
  for (const rm::FramePtr& f : scene().hood_frames)
    if (f) f->set_position(nullptr, camera_position);
}

}  // namespace vexor
