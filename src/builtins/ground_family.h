// The ground, volume, rebound and sight built-ins, for the built-in table.
#pragma once

#include "builtins/ground_builtins.h"
#include "builtins/rebound_builtins.h"
#include "builtins/sight_builtins.h"
#include "builtins/volume_builtins.h"
