/*
 * Implements the shadow built-ins on the scene. Two set the planar-shadow plane, one hangs
 * rm::Shadow visuals for that plane on a part's meshes, and the rest manage volume shadows. A
 * volume add turns an occluder part's world triangles into plane groups stored in the scene's
 * ShadowPlaneList. Create then gives each mesh of a receiver part its own frame in the shadow
 * scene, aligned to the receiver and holding one clipped copy of the mesh per group. Update
 * realigns those frames, delete detaches them, and factor and set change depth offset, multi-layer
 * mode and the shared shadow material; builds charge the brain's byte budget first.
 */
#include "present/shadow_builtins.h"

#include <algorithm>
#include <vector>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "fixed/units.h"
#include "platform/rm/visuals.h"
#include "present/clipped_copy.h"
#include "present/colour_builtins.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "present/shadow_volume.h"
#include "world/references.h"

namespace vexor {

namespace {

// Each normal component keeps its low ten bits, 0 to 1023, read as 1024ths.
constexpr int32_t kNormalMask = 0x3FF;
constexpr float kNormalUnit = 1024;
constexpr float kMaterialUnit = 1000;
// Bounds of the accepted depth offset, in thousandths.
constexpr int32_t kDepthMin = 1, kDepthMax = 1000;

float metres(int32_t position) { return static_cast<float>(position) / kPositionPerMetre; }

// The frame and object of an element's current object, or nulls.
SceneObject* scene_object(int32_t ref) {
  // nullptr when the reference names no element or the element's current frame is not a valid
  // object reference.
  const ElementRecord* e = element_arg(ref);
  if (!e || !valid_object_ref(e->current_frame)) return nullptr;
  return &scene().objects[object_index(e->current_frame)];
}

rm::Frame* current_part(int32_t ref) { return element_arg(ref) ? part_frame(ref, part_paths().current) : nullptr; }

// Shadow builds charge a triangle's bytes for each face they take through a
// plane (or set up for one), so their cost follows mesh and group sizes.
bool charge_faces(const rm::Mesh& mesh, size_t planes) {
  // A 100-face mesh against 3 planes charges 300 triangles' worth; a plane count of 0 still
  // charges one per face. Callers stop building on false.
  return brain_charge_bytes(uint64_t{mesh.face_count()} * std::max<size_t>(planes, 1) * sizeof(Triangle));
}

// Only visuals holding a non-null mesh are taken; other visual kinds are skipped.
std::vector<rm::MeshPtr> meshes_of(const rm::Frame& f) {
  std::vector<rm::MeshPtr> out;
  for (const rm::Visual& v : f.visuals())
    if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&v); m && *m) out.push_back(*m);
  return out;
}

// Adds one shadow visual per mesh, then recurses into children; a refused charge returns from this
// frame before its children, while the caller's other children are still visited.
void add_planar_shadows(rm::Frame& f, const rm::LightPtr& light) {
  // Each shadow copies the plane's point and normal, so later plane changes only reach shadows
  // added afterwards.
  const PlanarShadowPlane& plane = scene().planar_shadow;
  for (const rm::MeshPtr& m : meshes_of(f)) {
    if (!charge_faces(*m, 1)) return;
    auto shadow = std::make_shared<rm::Shadow>();
    shadow->mesh = m;
    shadow->light = light;
    shadow->plane_point = plane.point;
    shadow->plane_normal = plane.normal;
    f.add_visual(shadow);
  }
  for (const rm::FramePtr& child : f.children()) add_planar_shadows(*child, light);
}

// A shadow frame stands where its receiver stands, turned as it is.
void align(const VolumeShadow& v) {
  const rm::Frame* main = scene().main_scene.get();
  v.frame->set_position(nullptr, v.receiver->position(main));
  rm::Vec3 direction, up;
  v.receiver->orientation(main, direction, up);
  v.frame->set_orientation(nullptr, direction, up);
}

// A group's planes in a shadow frame's space, turned to keep the shadowed side.
std::vector<rm::ClippedVisual::Plane> planes_in(const rm::Frame& frame, const ShadowPlaneGroup& group) {
  std::vector<rm::ClippedVisual::Plane> out;
  for (const ShadowPlane& p : group) {
    const rm::Vec3 point = frame.inverse_transform(p.point);
    // Transforming point and point + normal and subtracting carries the normal without the frame's
    // translation.
    const rm::Vec3 normal = frame.inverse_transform(p.point + p.normal) - point;
    // Negated so that the clipped copy keeps the shadowed side of each plane.
    out.push_back({point, -normal});
  }
  return out;
}

}  // namespace

VEXOR_BUILTIN(builtin_shadow_location_set) {
  // Positions arrive in position units and are stored in metres.
  scene().planar_shadow.point = {metres(a1), metres(a2), metres(a3)};
  return 0;
}

VEXOR_BUILTIN(builtin_shadow_orientation_set) {
  // 512 reads as 0.5, and so does 1536, whose bit above the mask is dropped.
  scene().planar_shadow.normal = {static_cast<float>(a1 & kNormalMask) / kNormalUnit,
                                  static_cast<float>(a2 & kNormalMask) / kNormalUnit,
                                  static_cast<float>(a3 & kNormalMask) / kNormalUnit};
  return 0;
}

VEXOR_BUILTIN(builtin_shadow_add) {
  rm::Frame* part = current_part(a1);
  const SceneObject* light = scene_object(a2);
  // The light element's scene object must carry a light; otherwise nothing is added.
  if (part && light && light->light) add_planar_shadows(*part, light->light);
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_volume_add) {
  rm::Frame* part = current_part(a1);
  const SceneObject* light = scene_object(a3);
  if (!part || !light || !light->frame) return 0;
  // Only the mesh of the current visual is used, and its faces are charged once before groups are
  // built.
  const rm::MeshPtr mesh = part_mesh(*part, part_paths().current.visual);
  if (!mesh || !charge_faces(*mesh, 1)) return 0;
  ShadowLight from;
  // The light's position and facing are taken in main-scene space; a2 picks the mode passed to
  // shadow_volume_groups.
  from.position = light->frame->position(scene().main_scene.get());
  rm::Vec3 up;
  light->frame->orientation(scene().main_scene.get(), from.direction, up);
  // Groups that no longer fit are left out whole; the list keeps its end mark.
  for (const ShadowPlaneGroup& g : shadow_volume_groups(world_triangles(*part, *mesh), a2, from))
    if (!scene().shadow_planes.add(g)) break;
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_volume_reset) {
  scene().shadow_planes.clear();
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_create) {
  Scene& s = scene();
  rm::Frame* part = current_part(a1);
  if (!part || !s.shadow_scene) return 0;
  // Taken once, so every mesh of this receiver is clipped against the same groups; with 8 planes
  // in all, a 50-face mesh charges 400 triangles.
  const std::vector<ShadowPlaneGroup> groups = s.shadow_planes.groups();
  size_t planes = 0;
  for (const ShadowPlaneGroup& g : groups) planes += g.size();
  for (const rm::MeshPtr& mesh : meshes_of(*part)) {
    // A refused charge stops here; meshes handled before keep their frames.
    if (!charge_faces(*mesh, planes)) return 0;
    // The receiver is held as a shared pointer so that update can match shadow frames to it by
    // address.
    VolumeShadow v{rm::Frame::create(s.shadow_scene), part->shared_from_this()};
    align(v);
    // Every shadow frame gets the scene's shadow material, which set later updates on all of them.
    v.frame->material_override = s.shadow_material;
    for (const ShadowPlaneGroup& g : groups) v.frame->add_visual(clipped_copy(mesh, planes_in(*v.frame, g)));
    s.volume_shadows.push_back(std::move(v));
  }
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_update) {
  const ElementRecord* e = element_arg(a1);
  // Only an element with every bit of kDrawnMask set is realigned.
  if (!e || (e->flags & flag::kDrawnMask) != flag::kDrawnMask) return 0;
  const rm::Frame* part = current_part(a1);
  for (const VolumeShadow& v : scene().volume_shadows)
    if (part && v.frame && v.receiver.get() == part) align(v);
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_delete) {
  Scene& s = scene();
  for (VolumeShadow& v : s.volume_shadows)
    if (v.frame && v.frame->parent()) v.frame->parent()->remove_child(v.frame);
  s.volume_shadows.clear();
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_factor) {
  SceneModes& modes = scene().modes;
  // The multi-layer flag is set on every call, but the depth only when a1 is 1 to 1000: 250 gives
  // 0.25, and other values keep the previous offset.
  modes.shadow_multi_layer = a2 != 0;
  if (a1 >= kDepthMin && a1 <= kDepthMax) modes.shadow_depth_offset = static_cast<float>(a1) / kMaterialUnit;
  return 0;
}

VEXOR_BUILTIN(builtin_v_shadow_set) {
  Scene& s = scene();
  // The five arguments go to material_override_set, which updates the shared material.
  material_override_set(s.shadow_material, a1, a2, a3, a4, a5);
  // Shadows made before take the change too.
  for (const VolumeShadow& v : s.volume_shadows)
    if (v.frame) v.frame->material_override = s.shadow_material;
  return 0;
}

}  // namespace vexor
