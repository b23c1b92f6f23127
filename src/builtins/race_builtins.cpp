#include "builtins/race_builtins.h"

#include <algorithm>
#include <cmath>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"
#include "world/race_tables.h"

namespace vexor {

using namespace motion;

namespace {

// Stored coordinates are position units shifted right by 9.
constexpr int kStoredShift = 9;

// The band of a line running along +`along` from its first end with length
// `length` (>= 0): the offset along it within the line's ends, the offset
// across it within the radius. Both comparisons are unsigned, so an offset
// before the first end is out.
bool in_band(int32_t along, int32_t length, int32_t across, int32_t radius) {
  return static_cast<uint32_t>(along) <= static_cast<uint32_t>(length) &&
         abs64(across) <= int64_t{static_cast<uint32_t>(radius)};
}

// The checkpoint of number k, or null outside the table.
const Checkpoint* checkpoint_at(int32_t k) {
  return k >= 0 && k < kMaxCheckpoints ? &checkpoint_table().entries[k] : nullptr;
}

int racer_count() { return std::clamp(racer_table().count, 0, kMaxRacers); }

// The racer entry of an element reference, or null.
Racer* racer_of(int32_t ref) {
  RacerTable& t = racer_table();
  for (int i = 0; i < racer_count(); ++i)
    if (t.entries[i].element == ref) return &t.entries[i];
  return nullptr;
}

// Sets one value of a racer's entry: 0, or -1 when the element is no racer.
int32_t racer_set(int32_t ref, int32_t Racer::*field, int32_t v) {
  Racer* r = racer_of(ref);
  if (!r) return -1;
  r->*field = v;
  return 0;
}

// Distance of an element from the centre of checkpoint `c` (null: 0), in
// steps of 512 thousandths, rounded to nearest.
int64_t distance_to_centre(const ElementRecord& e, const Checkpoint* c) {
  if (!c) return 0;
  const int32_t cx = add32(c->x1, c->x2) >> 1, cz = add32(c->z1, c->z2) >> 1;
  const double dx = sub32(cx, e.position_x >> kStoredShift) >> kStoredShift;
  const double dz = sub32(cz, e.position_z >> kStoredShift) >> kStoredShift;
  return static_cast<int64_t>(std::nearbyint(std::sqrt(dx * dx + dz * dz)));
}

// True while `e` stands in checkpoint k's crossing band: within its radius
// of the ground line, between the line's ends and inside the height band.
// Checkpoint numbers outside the table are never crossed.
bool checkpoint_crossed(const ElementRecord& e, int32_t k) {
  const Checkpoint* c = checkpoint_at(k);
  if (!c) return false;
  const int32_t h = e.position_y >> kStoredShift;
  if (h > c->y_max || h < c->y_min) return false;

  const int32_t radius = shl32(e.radius, kStoredShift);
  int32_t x1 = shl32(c->x1, kStoredShift), z1 = shl32(c->z1, kStoredShift);
  int32_t dx = sub32(shl32(c->x2, kStoredShift), x1), dz = sub32(shl32(c->z2, kStoredShift), z1);
  if (dx == 0 && dz == 0) return false;
  // Lines along an axis are measured from their lower end.
  if (dx == 0) {
    if (dz < 0) {
      z1 = add32(z1, dz);
      dz = neg32(dz);
    }
    return in_band(sub32(e.position_z, z1), dz, sub32(e.position_x, x1), radius);
  }
  if (dz == 0) {
    if (dx < 0) {
      x1 = add32(x1, dx);
      dx = neg32(dx);
    }
    return in_band(sub32(e.position_x, x1), dx, sub32(e.position_z, z1), radius);
  }
  // Any other line is turned onto +x about its first end, at thousandths
  // resolution, and the element's offset from that end with it.
  const int32_t a = wrap_angle(neg32(axis_angle(dx >> kStoredShift, dz >> kStoredShift)));
  int32_t length = dx >> kStoredShift, off_line = dz >> kStoredShift;
  rotate_pair(length, off_line, a);
  int32_t along = sub32(e.position_x, x1) >> kStoredShift, across = sub32(e.position_z, z1) >> kStoredShift;
  rotate_pair(along, across, a);
  return in_band(shl32(along, kStoredShift), shl32(length, kStoredShift), shl32(across, kStoredShift), radius);
}

}  // namespace

void race_update() {
  const int32_t checkpoints = checkpoint_table().count;
  RacerTable& t = racer_table();
  for (int i = 0; i < racer_count(); ++i) {
    Racer& r = t.entries[i];
    const ElementRecord* e = element_arg(r.element);
    if (!e || !checkpoint_crossed(*e, r.next_checkpoint)) continue;
    r.next_checkpoint = add32(r.next_checkpoint, 1);
    if (r.next_checkpoint >= checkpoints) {
      r.next_checkpoint = 0;
      r.lap = add32(r.lap, 1);
    }
  }
}

VEXOR_BUILTIN(builtin_checkpoint_add) {
  CheckpointTable& t = checkpoint_table();
  if (t.count < 0 || t.count >= kMaxCheckpoints) return 0;
  Checkpoint& c = t.entries[t.count++];
  // The height band stays as it is: unlimited since the last reset.
  c.x1 = a1 >> kStoredShift;
  c.z1 = a2 >> kStoredShift;
  c.x2 = a3 >> kStoredShift;
  c.z2 = a4 >> kStoredShift;
  return 0;
}

VEXOR_BUILTIN(builtin_checkpoint_height_set) {
  CheckpointTable& t = checkpoint_table();
  if (t.count <= 0 || t.count > kMaxCheckpoints) return 0;
  Checkpoint& c = t.entries[t.count - 1];
  c.y_max = a1 >> kStoredShift;
  c.y_min = a2 >> kStoredShift;
  return 0;
}

VEXOR_BUILTIN(builtin_checkpoint_reset) {
  checkpoints_clear();
  return 0;
}

VEXOR_BUILTIN(builtin_checkpoint) {
  const ElementRecord* e = element_arg(a1);
  return e && checkpoint_crossed(*e, a2) ? -1 : 0;
}

VEXOR_BUILTIN(builtin_race_on) {
  RacerTable& t = racer_table();
  if (!element_arg(a1) || racer_of(a1) || racer_count() >= kMaxRacers) return a1;
  t.entries[racer_count()] = Racer{a1, 0, 0, 0};
  t.count = racer_count() + 1;
  return 0;
}

VEXOR_BUILTIN(builtin_race_off) {
  RacerTable& t = racer_table();
  Racer* r = racer_of(a1);
  if (!r) return 0;
  // The last entry fills the gap, so racers change order.
  Racer& last = t.entries[racer_count() - 1];
  *r = last;
  last = Racer{};
  t.count = racer_count() - 1;
  return 0;
}

VEXOR_BUILTIN(builtin_race_lap) {
  const Racer* r = racer_of(a1);
  if (!r) return -1;
  // A racer that has not crossed the start line yet is on lap -1.
  return r->next_checkpoint == 0 ? sub32(r->lap, 1) : r->lap;
}

VEXOR_BUILTIN(builtin_race_lap_set) { return racer_set(a1, &Racer::lap, a2); }

VEXOR_BUILTIN(builtin_race_next_checkpoint) {
  const Racer* r = racer_of(a1);
  return r ? r->next_checkpoint : -1;
}

VEXOR_BUILTIN(builtin_race_next_checkpoint_set) { return racer_set(a1, &Racer::next_checkpoint, a2); }

VEXOR_BUILTIN(builtin_race_position) {
  const Racer* r = racer_of(a1);
  const ElementRecord* e = element_arg(a1);
  if (!r || !e) return -1;
  const Checkpoint* centre = checkpoint_at(r->next_checkpoint);
  const int64_t d = distance_to_centre(*e, centre);
  int32_t rank = 1;
  const RacerTable& t = racer_table();
  for (int i = 0; i < racer_count(); ++i) {
    const Racer& o = t.entries[i];
    const ElementRecord* oe = element_arg(o.element);
    if (&o == r || !oe) continue;
    const bool ahead = o.lap > r->lap || (o.lap == r->lap && o.next_checkpoint > r->next_checkpoint) ||
                       (o.lap == r->lap && o.next_checkpoint == r->next_checkpoint &&
                        distance_to_centre(*oe, centre) < d);
    if (ahead) ++rank;
  }
  return rank;
}

}  // namespace vexor
