// A lit, textured scene drawn by our scene library and, for comparison, by
// Mesa's software OpenGL (llvmpipe through OSMesa), both into a 640x480
// 32-bit colour buffer with a depth buffer.
//
// The scene: a floor of 40x40 quads and six spheres of 24 slices by 25
// stacks, about 10,000 triangles in all, every one textured (one 128x128
// image, no mipmaps), Gouraud shaded and lit per vertex by one directional
// light and ambient light, with back faces culled. Both renderers get the
// same vertices, normals, texture coordinates, camera, projection and light;
// texture coordinates are interpolated with perspective correction by both.
//
// OSMesa is optional: without it (VEXOR_HAVE_OSMESA undefined) the llvmpipe
// benchmark reports an error and only our renderer is measured.
//
// llvmpipe reads its thread count (LP_NUM_THREADS) once per process, so each
// llvmpipe benchmark runs its renderer in a forked child process with the
// count set, and asks it over a socket for one frame (drawn and finished)
// per iteration, or, in BM_SceneModes, for frames over a time it measures
// itself. Times are wall-clock times.
//
// Counters: frames_per_s (wall clock) and cpu_ms_per_frame (processor time
// of every thread of the drawing process, less sensitive to other load on
// the machine) for both; on the llvmpipe rows, ours_over_llvmpipe is our
// frames per second divided by llvmpipe's at the same filter, and
// ours_over_llvmpipe_cpu the same ratio in frames per processor second.
//
// BM_SceneModes compares the two at 640x480 and 1024x768, 16 and 32 bits,
// with nearest, bilinear and trilinear filtering (a mipmapped texture), with
// one thread and with two (see there). BM_SceneOurs and BM_SceneLlvmpipe
// measure ours with one thread. BM_SceneBreakdown splits our
// frame time into its stages (see there).
//
// With VEXOR_BENCH_SCENE_PNG set to a directory, one frame of each renderer
// is saved there as scene_ours_<filter>.png and
// scene_llvmpipe_<filter>_t<threads>.png.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "platform/raster/front.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_internal.h"
#include "platform/rm/frame.h"
#include "platform/rm/light.h"
#include "platform/rm/mesh.h"
#include "platform/rm/texture.h"
#include "platform/rm/viewport.h"

#ifdef VEXOR_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

using namespace vexor;

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBackground = 0x203040;
constexpr int kTextureSize = 128;

// ---------------------------------------------------------------- the scene

struct SceneVertex {
  rm::Vec3 position, normal;
  float u = 0, v = 0;
};

struct SceneGeometry {
  std::vector<SceneVertex> vertices;
  std::vector<uint32_t> indexes;  // three per triangle
};

// Appends triangle (a, b, c) wound the way the scene library expects a
// front face (cross(b - a, c - a) points out of the surface); `outward` is
// any vector on the outside.
void add_triangle(SceneGeometry* g, uint32_t a, uint32_t b, uint32_t c, rm::Vec3 outward) {
  const rm::Vec3 pa = g->vertices[a].position, pb = g->vertices[b].position, pc = g->vertices[c].position;
  const rm::Vec3 n = rm::cross(pb - pa, pc - pa);
  if (rm::dot(n, outward) < 0) std::swap(b, c);
  g->indexes.insert(g->indexes.end(), {a, b, c});
}

void add_floor(SceneGeometry* g, float half, float y, int cells) {
  const uint32_t base = static_cast<uint32_t>(g->vertices.size());
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float s = static_cast<float>(i) / static_cast<float>(cells);
      const float t = static_cast<float>(j) / static_cast<float>(cells);
      g->vertices.push_back({{-half + 2 * half * s, y, -half + 2 * half * t}, {0, 1, 0}, s * 8, t * 8});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const uint32_t a = base + static_cast<uint32_t>(j * (cells + 1) + i), b = a + 1;
      const uint32_t d = a + static_cast<uint32_t>(cells + 1), c = d + 1;
      add_triangle(g, a, b, c, {0, 1, 0});
      add_triangle(g, a, c, d, {0, 1, 0});
    }
}

void add_sphere(SceneGeometry* g, rm::Vec3 centre, float radius, int slices, int stacks) {
  const uint32_t base = static_cast<uint32_t>(g->vertices.size());
  const float pi = std::numbers::pi_v<float>;
  for (int j = 0; j <= stacks; ++j) {
    const float theta = pi * static_cast<float>(j) / static_cast<float>(stacks);  // 0 at the top
    for (int i = 0; i <= slices; ++i) {
      const float phi = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
      const rm::Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      g->vertices.push_back({centre + n * radius, n, 2.0f * static_cast<float>(i) / static_cast<float>(slices),
                             static_cast<float>(j) / static_cast<float>(stacks)});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const uint32_t a = base + static_cast<uint32_t>(j * (slices + 1) + i), b = a + 1;
      const uint32_t d = a + static_cast<uint32_t>(slices + 1), c = d + 1;
      const rm::Vec3 out = g->vertices[a].normal + g->vertices[c].normal;
      if (j > 0) add_triangle(g, a, b, c, out);  // a and b are both the top pole on the first stack
      if (j < stacks - 1) add_triangle(g, a, c, d, out);  // c and d the bottom pole on the last
    }
}

const SceneGeometry& scene_geometry() {
  static const SceneGeometry g = [] {
    SceneGeometry s;
    add_floor(&s, 10, 0, 40);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        add_sphere(&s, {3.0f * static_cast<float>(col - 1), 1.2f, 3.0f * static_cast<float>(row)}, 1.2f, 24, 25);
    return s;
  }();
  return g;
}

// A checkerboard with a colour gradient, 0xAARRGGBB, rows top to bottom.
std::vector<uint32_t> texture_pixels() {
  std::vector<uint32_t> texels(kTextureSize * kTextureSize);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x)
      texels[static_cast<size_t>(y * kTextureSize + x)] =
          ((x / 16 + y / 16) & 1) ? 0xFF000000u | static_cast<uint32_t>(128 + x) << 16 |
                                        static_cast<uint32_t>(128 + y) << 8 | 0xE0u
                                  : 0xFF304070u;
  return texels;
}

// Camera, projection and light shared by both renderers.
constexpr rm::Vec3 kEye{0, 4, -9};
constexpr rm::Vec3 kLookDirection{0, -3.5f, 10.5f};
constexpr rm::Vec3 kLightDirection{0.5f, -1, 0.8f};  // the way the light travels
constexpr rm::Colour kLightColour{0.8f, 0.8f, 0.8f, 1};
constexpr rm::Colour kAmbientColour{0.2f, 0.2f, 0.2f, 1};
constexpr rm::Colour kMaterialColour{1.0f, 0.95f, 0.85f, 1};
constexpr float kFront = 1, kBack = 100, kField = 0.5f;

// Filters by benchmark argument: 0 nearest, 1 bilinear, 2 trilinear (the
// texture then has mipmaps).
raster::Filter filter_of(int64_t arg) {
  return arg == 0 ? raster::Filter::kNearest : arg == 1 ? raster::Filter::kLinear : raster::Filter::kLinearMipLinear;
}
const char* filter_name(int64_t arg) { return arg == 0 ? "nearest" : arg == 1 ? "linear" : "trilinear"; }

// Picture size, colour depth, filter and our rasterizer's thread count of
// one measurement.
struct SceneMode {
  int64_t filter = 0;
  int width = kWidth, height = kHeight;
  int bits = 32;
  int threads = 1;
  int64_t key() const { return filter + 4 * (width + 4096 * (int64_t{bits} + 64 * threads)); }
  std::string name() const {
    return std::string(filter_name(filter)) + ", " + std::to_string(width) + "x" + std::to_string(height) + "x" +
           std::to_string(bits) + ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
  }
};

const char* png_directory() { return std::getenv("VEXOR_BENCH_SCENE_PNG"); }

// ---------------------------------------------------------------- ours

struct OurScene {
  display::Surface surface;
  raster::DepthBuffer depth;
  raster::Rasterizer rasterizer;
  rm::RenderDevice device;
  rm::FramePtr root = rm::Frame::create();
  rm::FramePtr camera = rm::Frame::create(root);
  rm::FramePtr lights = rm::Frame::create(root);
  rm::FramePtr object = rm::Frame::create(root);
  rm::Viewport viewport;
  int threads = 1;

  explicit OurScene(const SceneMode& mode)
      : surface(mode.width, mode.height,
                mode.bits == 16 ? display::PixelFormat::kRgb565 : display::PixelFormat::kXrgb8888),
        depth(mode.width, mode.height),
        viewport(camera, 0, 0, mode.width, mode.height),
        threads(mode.threads) {
    rasterizer.set_target({&surface, &depth});
    device.rasterizer = &rasterizer;
    device.filter = filter_of(mode.filter);
    camera->set_position(nullptr, kEye);
    camera->set_orientation(nullptr, kLookDirection, {0, 1, 0});
    viewport.set_front(kFront);
    viewport.set_back(kBack);
    viewport.set_field(kField);
    lights->set_orientation(nullptr, kLightDirection, {0, 1, 0});
    lights->add_light(rm::make_light(rm::LightKind::kDirectional, kLightColour));
    lights->add_light(rm::make_light(rm::LightKind::kAmbient, kAmbientColour));

    const SceneGeometry& g = scene_geometry();
    auto mesh = std::make_shared<rm::Mesh>();
    mesh->reserve(g.vertices.size(), g.vertices.size(), g.indexes.size() / 3);
    for (const SceneVertex& v : g.vertices) {
      mesh->add_vertex(v.position, {v.u, v.v});
      mesh->add_normal(v.normal);
    }
    for (size_t i = 0; i + 2 < g.indexes.size(); i += 3) {
      const uint32_t corners[3] = {g.indexes[i], g.indexes[i + 1], g.indexes[i + 2]};
      mesh->add_face_indexed(corners, corners);
    }
    mesh->set_colour(kMaterialColour);
    auto texture = rm::Texture::from_pixels(kTextureSize, kTextureSize, texture_pixels());
    texture->mipmap = mode.filter == 2;
    mesh->set_texture(texture);
    mesh->quality = rm::Quality::kGouraud;
    mesh->perspective = true;  // as OpenGL always does
    object->add_visual(mesh);
  }

  void clear() {
    rasterizer.set_viewport(viewport.raster_viewport());
    rasterizer.clear_colour(kBackground);
    viewport.clear_depth(device);
  }
  void render() {
    raster::set_raster_threads(threads);
    viewport.render(*root, device);
  }
  void draw() {
    clear();
    render();
  }
};

struct OurSpeed {
  double fps = 0;           // wall clock
  double cpu_ms_per_frame = 0;
};

// Frames drawn by calling `draw` until at least `seconds` have passed, and
// the seconds taken.
struct TimedFrames {
  int frames = 0;
  double seconds = 0;
  double per_second() const { return seconds > 0 ? frames / seconds : 0; }
};
template <class Draw>
TimedFrames draw_for(double seconds, Draw&& draw) {
  const auto start = std::chrono::steady_clock::now();
  TimedFrames t;
  do {
    draw();
    ++t.frames;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (t.seconds < seconds);
  return t;
}

// Our speed in each mode (by SceneMode::key), from the latest run of BM_SceneOurs.
std::map<int64_t, OurSpeed>& our_speed() {
  static std::map<int64_t, OurSpeed> speed;
  return speed;
}

#ifdef VEXOR_HAVE_OSMESA
// Used when the llvmpipe benchmark runs without BM_SceneOurs before it.
OurSpeed measure_ours(const SceneMode& mode) {
  OurScene scene(mode);
  scene.draw();
  const std::clock_t cpu_start = std::clock();
  const TimedFrames t = draw_for(1.0, [&] { scene.draw(); });
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  return {t.per_second(), cpu_seconds * 1e3 / t.frames};
}
#endif

void BM_SceneOurs(benchmark::State& state) {
  const SceneMode mode{state.range(0)};
  OurScene scene(mode);
  scene.draw();
  if (const char* dir = png_directory()) {
    std::string error;
    display::save_png(scene.surface, std::string(dir) + "/scene_ours_" + filter_name(state.range(0)) + ".png",
                      &error);
  }
  scene.rasterizer.reset_stats();
  const std::clock_t cpu_start = std::clock();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.draw();
    benchmark::DoNotOptimize(scene.surface.row(kHeight / 2));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double frames = static_cast<double>(state.iterations());
  const double fps = seconds > 0 ? frames / seconds : 0;
  our_speed()[mode.key()] = {fps, cpu_seconds * 1e3 / frames};
  state.counters["frames_per_s"] = fps;
  state.counters["cpu_ms_per_frame"] = cpu_seconds * 1e3 / frames;
  state.counters["triangles_per_frame"] = static_cast<double>(scene_geometry().indexes.size() / 3);
  state.counters["triangles_drawn"] = static_cast<double>(scene.rasterizer.stats().triangles_drawn) / frames;
  state.counters["pixels_per_frame"] = static_cast<double>(scene.rasterizer.stats().pixels_written) / frames;
  state.SetLabel(filter_name(state.range(0)));
}
BENCHMARK(BM_SceneOurs)->ArgName("filter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- llvmpipe

#ifdef VEXOR_HAVE_OSMESA

// Row-major 4x4 of the scene library (row vectors, p * M) is exactly the
// column-major layout OpenGL loads for the same transform.
void load_matrix(const rm::Mat4& m) { glLoadMatrixf(&m.m[0][0]); }

// The child side: an OSMesa context drawing the same scene on request.
class GlScene {
 public:
  bool init(const SceneMode& mode, std::string* error) {
    const int width = mode.width, height = mode.height;
    const bool rgb565 = mode.bits == 16;
    width_ = width, height_ = height, rgb565_ = rgb565;
    context_ = OSMesaCreateContextExt(rgb565 ? OSMESA_RGB_565 : OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!context_) return *error = "OSMesaCreateContextExt failed", false;
    buffer_.assign(static_cast<size_t>(width) * height, 0);  // room for 16 or 32 bits a pixel
    if (!OSMesaMakeCurrent(context_, buffer_.data(), rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, width,
                           height))
      return *error = "OSMesaMakeCurrent failed", false;
    OSMesaPixelStore(OSMESA_Y_UP, 0);  // first row at the top, as our surfaces

    // The same camera and projection as the scene library's viewport. Its
    // depth runs 0..w in clip space; OpenGL's runs -w..w, so z becomes 2z - w.
    auto camera = rm::Frame::create();
    camera->set_position(nullptr, kEye);
    camera->set_orientation(nullptr, kLookDirection, {0, 1, 0});
    rm::Viewport viewport(camera, 0, 0, width, height);
    viewport.set_front(kFront);
    viewport.set_back(kBack);
    viewport.set_field(kField);
    rm::Mat4 projection = viewport.projection();
    for (int r = 0; r < 4; ++r) projection.m[r][2] = 2 * projection.m[r][2] - projection.m[r][3];
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    load_matrix(projection);
    glMatrixMode(GL_MODELVIEW);
    load_matrix(viewport.view());

    // Lighting as the scene library does it: emissive 0, colour * (ambient
    // + diffuse * max(0, n . l)), no specular, clamped per vertex.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[4] = {kAmbientColour.r, kAmbientColour.g, kAmbientColour.b, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const GLfloat black[4] = {0, 0, 0, 1};
    const GLfloat light[4] = {kLightColour.r, kLightColour.g, kLightColour.b, 1};
    const rm::Vec3 to_light = -rm::normalise(kLightDirection);
    const GLfloat position[4] = {to_light.x, to_light.y, to_light.z, 0};  // set under the view matrix
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    const GLfloat colour[4] = {kMaterialColour.r, kMaterialColour.g, kMaterialColour.b, kMaterialColour.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glShadeModel(GL_SMOOTH);

    // The scene library's front faces wind clockwise as the viewer sees them.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // ARGB words in memory are B, G, R, A bytes.
    const std::vector<uint32_t> texels = texture_pixels();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mode.filter == 2) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texels.data());
    const GLint filter = mode.filter == 0 ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode.filter == 2 ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);

    const SceneGeometry& g = scene_geometry();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &g.vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(SceneVertex), &g.vertices[0].normal);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), &g.vertices[0].u);

    const GLfloat clear[4] = {((kBackground >> 16) & 0xFF) / 255.0f, ((kBackground >> 8) & 0xFF) / 255.0f,
                              (kBackground & 0xFF) / 255.0f, 1};
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearDepth(1.0);
    if (glGetError() != GL_NO_ERROR) return *error = "OpenGL set-up failed", false;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    renderer_ = renderer ? reinterpret_cast<const char*>(renderer) : "?";
    return true;
  }

  void draw() {
    const SceneGeometry& g = scene_geometry();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.indexes.size()), GL_UNSIGNED_INT, g.indexes.data());
    glFinish();
  }

  void save(const std::string& path) const {
    if (rgb565_) return;
    display::Surface surface(width_, height_, display::PixelFormat::kXrgb8888);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        surface.write(x, y, buffer_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] & 0xFFFFFF);
    std::string error;
    display::save_png(surface, path, &error);
  }

  const std::string& renderer() const { return renderer_; }

  ~GlScene() {
    if (context_) OSMesaDestroyContext(context_);
  }

 private:
  OSMesaContext context_ = nullptr;
  std::vector<uint32_t> buffer_;
  int width_ = kWidth, height_ = kHeight;
  bool rgb565_ = false;
  GLuint texture_ = 0;
  std::string renderer_;
};

bool send_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool receive_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reply to set-up: status byte ('r' ready, 'e' error), then a length and text
// (the renderer's name, or the error).
bool send_reply(int fd, char status, const std::string& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  return send_all(fd, &status, 1) && send_all(fd, &length, sizeof length) && send_all(fd, text.data(), text.size());
}

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

[[noreturn]] void run_child(int fd, const SceneMode& mode, int64_t threads) {
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  int status = 0;
  {
    GlScene scene;
    std::string error;
    if (!scene.init(mode, &error)) {
      send_reply(fd, 'e', error);
      _exit(1);
    }
    for (int i = 0; i < 5; ++i) scene.draw();  // shader compilation happens here
    if (const char* dir = png_directory(); dir && mode.width == kWidth)
      scene.save(std::string(dir) + "/scene_llvmpipe_" + filter_name(mode.filter) + "_t" + std::to_string(threads) +
                 ".png");
    if (!send_reply(fd, 'r', scene.renderer())) _exit(1);
    const double cpu_start = process_cpu_seconds();
    // 'f': draw one frame, answer 'f'. 'r' and a double: draw frames for
    // that many seconds, answer with the frames drawn and the seconds taken
    // (timed here, so waking the caller is not part of it).
    char command = 0;
    while (receive_all(fd, &command, 1) && (command == 'f' || command == 'r')) {
      bool sent = false;
      if (command == 'f') {
        scene.draw();
        sent = send_all(fd, &command, 1);
      } else {
        double seconds = 0;
        if (!receive_all(fd, &seconds, sizeof seconds)) break;
        const TimedFrames t = draw_for(seconds, [&] { scene.draw(); });
        const int32_t frames = t.frames;
        sent = send_all(fd, &frames, sizeof frames) && send_all(fd, &t.seconds, sizeof t.seconds);
      }
      if (!sent) {
        status = 1;
        break;
      }
    }
    // Asked to quit: the processor time of every thread since set-up.
    const double cpu = process_cpu_seconds() - cpu_start;
    send_all(fd, &cpu, sizeof cpu);
  }
  close(fd);
  _exit(status);
}

// An llvmpipe renderer in its own process, drawing one frame per request.
class LlvmpipeProcess {
 public:
  // Forks the process and waits for its set-up; false with `error` set when
  // it could not start or set up.
  bool start(const SceneMode& mode, int64_t threads, std::string* error) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
      *error = "socketpair failed";
      return false;
    }
    child_ = fork();
    if (child_ < 0) {
      close(fds[0]);
      close(fds[1]);
      *error = "fork failed";
      return false;
    }
    if (child_ == 0) {
      close(fds[0]);
      run_child(fds[1], mode, threads);
    }
    close(fds[1]);
    fd_ = fds[0];
    char reply = 0;
    uint32_t length = 0;
    if (!receive_all(fd_, &reply, 1) || !receive_all(fd_, &length, sizeof length) || length > 4096) {
      *error = "llvmpipe process failed to start";
      return false;
    }
    text_.resize(length);
    if (!receive_all(fd_, text_.data(), length) || reply != 'r') {
      *error = "llvmpipe set-up failed: " + text_;
      return false;
    }
    return true;
  }
  // Draws one frame; false when the process stopped.
  bool frame() {
    char command = 'f';
    return send_all(fd_, &command, 1) && receive_all(fd_, &command, 1);
  }
  // Draws frames for about `seconds`; the frames per second, or -1 when the
  // process stopped. `frames` counts the frames drawn.
  double frames_for(double seconds, double* frames) {
    const char command = 'r';
    int32_t n = 0;
    double taken = 0;
    if (!send_all(fd_, &command, 1) || !send_all(fd_, &seconds, sizeof seconds) || !receive_all(fd_, &n, sizeof n) ||
        !receive_all(fd_, &taken, sizeof taken) || taken <= 0)
      return -1;
    *frames += n;
    return n / taken;
  }
  // Ends the process; the processor seconds of all its threads since
  // set-up, or -1 when it did not say.
  double finish() {
    double cpu = -1;
    if (fd_ >= 0) {
      const char quit = 'q';
      if (!send_all(fd_, &quit, 1) || !receive_all(fd_, &cpu, sizeof cpu)) cpu = -1;
      close(fd_);
      fd_ = -1;
    }
    if (child_ > 0) {
      int status = 0;
      waitpid(child_, &status, 0);
      child_ = -1;
    }
    return cpu;
  }
  // The renderer's name, or the set-up error.
  const std::string& text() const { return text_; }
  ~LlvmpipeProcess() { finish(); }

 private:
  pid_t child_ = -1;
  int fd_ = -1;
  std::string text_;
};

// Runs llvmpipe in `mode` with `threads` for the benchmark's iterations and
// sets the counters, our speed in the same mode included.
void measure_llvmpipe(benchmark::State& state, const SceneMode& mode, int64_t threads) {
  LlvmpipeProcess gl;
  std::string error;
  if (!gl.start(mode, threads, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  bool ok = true;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!gl.frame()) {
      ok = false;
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double child_cpu = gl.finish();
  if (!ok) {
    state.SkipWithError("llvmpipe process stopped");
    return;
  }
  const double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  auto found = our_speed().find(mode.key());
  const OurSpeed ours = found != our_speed().end() ? found->second : measure_ours(mode);
  state.counters["frames_per_s"] = fps;
  state.counters["ours_frames_per_s"] = ours.fps;
  state.counters["ours_over_llvmpipe"] = fps > 0 ? ours.fps / fps : 0;
  if (child_cpu >= 0 && ours.cpu_ms_per_frame > 0) {
    const double cpu_ms = child_cpu * 1e3 / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu_ms;
    // Frames per processor second, ours over llvmpipe's.
    state.counters["ours_over_llvmpipe_cpu"] = cpu_ms / ours.cpu_ms_per_frame;
  }
  state.SetLabel(mode.name() + ", " + gl.text());
}

void BM_SceneLlvmpipe(benchmark::State& state) { measure_llvmpipe(state, {state.range(0)}, state.range(1)); }

// Keeps this thread on the processor it runs on while alive (when `on`),
// then gives back the processors it had.
class SameProcessor {
 public:
  explicit SameProcessor(bool on) {
    if (!on || sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    processor_ = sched_getcpu();
    if (processor_ < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor_, &one);
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~SameProcessor() {
    if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
  }
  int processor() const { return processor_; }
  SameProcessor(const SameProcessor&) = delete;
  SameProcessor& operator=(const SameProcessor&) = delete;

 private:
  cpu_set_t before_{};
  int processor_ = -1;
  bool pinned_ = false;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// How long each renderer draws in one round of BM_SceneModes.
constexpr double kRoundSeconds = 0.15;

// Arguments: size (0 640x480, 1 1024x768), filter, bits, threads. With one
// thread llvmpipe rasterizes on the calling thread (LP_NUM_THREADS=0) and
// ours draws its batches on the calling thread; with two, llvmpipe has two
// rasterizer threads (LP_NUM_THREADS=2) and ours the calling thread and one
// pool thread.
//
// Each iteration is a round in which both renderers draw for kRoundSeconds,
// one after the other (who goes first alternates), and the round's ratio of
// frame rates is kept. On a shared machine the load from elsewhere comes and
// goes over seconds, so the two halves of a round see much the same machine;
// the median over rounds is ours_over_llvmpipe, and the lowest and highest
// round show the spread. frames_per_s and ours_frames_per_s are medians too.
void BM_SceneModes(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(3));
  const SceneMode mode{state.range(1), state.range(0) ? 1024 : 640, state.range(0) ? 768 : 480,
                       static_cast<int>(state.range(2)), threads};
  // With one thread both renderers run on the processor this one is on: the
  // processors of a virtual machine can differ in speed by half or more (a
  // busy neighbour on the host), and llvmpipe's process would otherwise be
  // free to land on another one than ours. Its process inherits the
  // affinity when forked.
  SameProcessor pin(threads == 1);
  if (threads == 1) state.counters["processor"] = pin.processor();
  // llvmpipe's speed depends on where its buffers land. Forked from a
  // process that has built and freed a scene, it reuses that freed memory
  // and ran up to twice as fast here as forked from one that has not (as in
  // the first row of a run). Every row forks it in the state it was fastest
  // in, so that rows compare alike and against llvmpipe at its best.
  { OurScene(mode).draw(); }
  LlvmpipeProcess gl;
  std::string error;
  if (!gl.start(mode, threads == 1 ? 0 : threads, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  OurScene ours(mode);
  ours.draw();

  // Our frames per second over kRoundSeconds; the processor seconds of this
  // process meanwhile go to our_cpu.
  double our_cpu = 0, our_frames = 0, gl_frames = 0;
  auto our_round = [&] {
    const double cpu = process_cpu_seconds();
    const TimedFrames t = draw_for(kRoundSeconds, [&] { ours.draw(); });
    our_cpu += process_cpu_seconds() - cpu;
    our_frames += t.frames;
    return t.per_second();
  };

  std::vector<double> ratios, gl_fps, our_fps;
  bool ok = true;
  for (auto _ : state) {
    double theirs = 0, mine = 0;
    if (ratios.size() % 2 == 0) {
      theirs = gl.frames_for(kRoundSeconds, &gl_frames);
      mine = our_round();
    } else {
      mine = our_round();
      theirs = gl.frames_for(kRoundSeconds, &gl_frames);
    }
    if (theirs <= 0) {
      ok = false;
      break;
    }
    ratios.push_back(mine / theirs);
    gl_fps.push_back(theirs);
    our_fps.push_back(mine);
  }
  const double gl_cpu = gl.finish();
  if (!ok) {
    state.SkipWithError("llvmpipe process stopped");
    return;
  }
  state.counters["frames_per_s"] = median(gl_fps);
  state.counters["ours_frames_per_s"] = median(our_fps);
  state.counters["ours_over_llvmpipe"] = median(ratios);
  state.counters["ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_highest"] = *std::max_element(ratios.begin(), ratios.end());
  if (gl_cpu >= 0 && our_cpu > 0 && gl_frames > 0)
    state.counters["ours_over_llvmpipe_cpu"] = (gl_cpu / gl_frames) / (our_cpu / our_frames);
  state.SetLabel(mode.name() + ", " + gl.text());
}

#else

void BM_SceneLlvmpipe(benchmark::State& state) { state.SkipWithError("OSMesa not installed"); }
void BM_SceneModes(benchmark::State& state) { state.SkipWithError("OSMesa not installed"); }

#endif

// Threads: LP_NUM_THREADS. 1 and 2 are rasterizer threads besides the
// calling thread (which transforms, lights and bins); 0 rasterizes on the
// calling thread itself, the closest match to our single-threaded renderer.
BENCHMARK(BM_SceneLlvmpipe)
    ->ArgNames({"filter", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Nine rounds of about 2 * kRoundSeconds each.
BENCHMARK(BM_SceneModes)
    ->ArgNames({"size", "filter", "bits", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {16, 32}, {1, 2}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- breakdown

// Our frame time by stage, in processor milliseconds: every frame is drawn once at
// each depth the rasterizer can stop at, and a stage's time is the
// difference between the depth that includes it and the one before.
//   clears: colour and depth clears;
//   vertex: walking the scene, transforming, lighting and culling;
//   clip_project: clipping and projection of the triangles kept;
//   setup: triangle set-up and edge walking;
//   spans: the pixels;
//   present: copying the finished frame into window texture memory (a
//            headless stand-in for the upload on flip).
void BM_SceneBreakdown(benchmark::State& state) {
  const SceneMode mode{state.range(1), state.range(0) ? 1024 : 640, state.range(0) ? 768 : 480,
                       static_cast<int>(state.range(2))};
  OurScene scene(mode);
  using Stages = raster::Stages;
  constexpr Stages kDepths[] = {Stages::kNoClip, Stages::kNoFill, Stages::kNoSpans, Stages::kAll};
  double render[4] = {}, clears = 0, present = 0;
  std::vector<uint8_t> window(static_cast<size_t>(scene.surface.pitch()) * static_cast<size_t>(mode.height));
  // Processor time of this thread: steadier than the wall clock on a busy machine.
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  auto since = [&](double t) { return now() - t; };
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      raster::set_measured_stages(kDepths[i]);
      double t = now();
      scene.clear();
      clears += since(t);
      t = now();
      scene.render();
      render[i] += since(t);
    }
    const double t = now();
    for (int y = 0; y < mode.height; ++y)
      std::memcpy(window.data() + static_cast<size_t>(y) * static_cast<size_t>(scene.surface.pitch()),
                  scene.surface.row(y), static_cast<size_t>(scene.surface.pitch()));
    present += since(t);
    benchmark::DoNotOptimize(window.data());
  }
  raster::set_measured_stages(Stages::kAll);
  const double frames = static_cast<double>(state.iterations());
  state.counters["clears_ms"] = clears / 4 / frames;
  state.counters["vertex_ms"] = render[0] / frames;
  state.counters["clip_project_ms"] = (render[1] - render[0]) / frames;
  state.counters["setup_ms"] = (render[2] - render[1]) / frames;
  state.counters["spans_ms"] = (render[3] - render[2]) / frames;
  state.counters["present_ms"] = present / frames;
  state.SetLabel(mode.name());
}
BENCHMARK(BM_SceneBreakdown)
    ->ArgNames({"size", "filter", "bits"})
    ->Args({0, 0, 32})
    ->Args({0, 1, 32})
    ->Args({0, 2, 16})
    ->Args({1, 0, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- span loops

// Our scene at the nearest filter with each level of span loops: one pixel
// at a time, blocks on SSE2, blocks on AVX2 (a level the processor lacks
// is reported and skipped). over_one_pixel is this row's frames per
// processor second over the one-pixel row's, both measured in this run.
void BM_SceneOursSpanLevel(benchmark::State& state) {
  using raster::detail::SpanIsa;
  static double one_pixel_cpu_ms = 0;
  const auto wanted = static_cast<SpanIsa>(state.range(0));
  const SpanIsa before = raster::detail::span_isa();
  if (raster::detail::set_span_isa(wanted) != wanted) {
    raster::detail::set_span_isa(before);
    state.SkipWithError("this processor lacks the instruction set");
    return;
  }
  OurScene scene(SceneMode{});
  scene.draw();
  const std::clock_t cpu_start = std::clock();
  for (auto _ : state) {
    scene.draw();
    benchmark::DoNotOptimize(scene.surface.row(kHeight / 2));
  }
  const double cpu_ms =
      static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC * 1e3 / static_cast<double>(state.iterations());
  raster::detail::set_span_isa(before);
  if (wanted == SpanIsa::kScalar) one_pixel_cpu_ms = cpu_ms;
  state.counters["cpu_ms_per_frame"] = cpu_ms;
  if (one_pixel_cpu_ms > 0) state.counters["over_one_pixel"] = one_pixel_cpu_ms / cpu_ms;
  static const char* const kNames[] = {"one pixel", "SSE2 blocks", "AVX2 blocks"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_SceneOursSpanLevel)->ArgName("level")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
