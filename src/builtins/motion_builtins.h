// The motion built-ins, for the built-in table: forces and damping, speed
// and integration, steering and orientation, following and motion values.
#pragma once

#include "builtins/motion_following.h"
#include "builtins/motion_forces.h"
#include "builtins/motion_integration.h"
#include "builtins/motion_steering.h"
#include "builtins/motion_values.h"
