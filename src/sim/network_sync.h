// The element update's share of a network game: before an element's brain
// runs its synchronised fields are remembered; afterwards an element this
// machine owns publishes them to the outgoing snapshot, and an element
// another machine drives is put back and moved by what was received for it.
#pragma once

#include <cstdint>

#include "core/element_record.h"

namespace vexor {

// The fields of an element as they were before its brain ran.
struct RememberedFields {
  int32_t position[3] = {};
  int32_t velocity[3] = {};
  int32_t rotation[3] = {};
  int32_t spin[3] = {};
  int32_t flags = 0;
  int32_t current_frame = 0;
};

RememberedFields network_remember(const ElementRecord& e);

// Publishes (owned here) or applies (driven elsewhere) element i.
void network_publish_or_apply(int i, ElementRecord& e, const RememberedFields& before);

// Tells the network state about the project just loaded: the elements'
// synchronisation flags, the shared-variable table, the session key; the
// receive slots start empty.
void network_project_loaded();

// Before the first synchronised frame: every shared global another machine
// owns starts from its local value until a value arrives.
void network_seed_shared_values();

// The shortest signed turn from angle a to angle b.
int32_t shortest_turn(int32_t a, int32_t b);

}  // namespace vexor
