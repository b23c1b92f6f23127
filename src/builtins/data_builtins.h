// The handlers of strings, arrays, screen texts, globals files, poses,
// programs and ports, for the built-in table.
#pragma once

#include "builtins/arrays.h"
#include "builtins/globals_builtins.h"
#include "builtins/ports.h"
#include "builtins/pose_stack.h"
#include "builtins/programs.h"
#include "builtins/screen_texts.h"
#include "builtins/strings.h"
