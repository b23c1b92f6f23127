// How compiled brains reach built-ins. Brain code passes arguments in EAX, EBX,
// ECX, EDX, ESI (in that order), keeps the running element's record address in
// EDI and takes the result in EAX. A generated stub per built-in moves those
// registers into an ordinary C++ call of this shape, keeps the stack aligned,
// preserves EDI and returns the handler's result in EAX.
#pragma once

#include <cstdint>

namespace vexor {

// a1..a5 are the brain's argument registers; `self` is the running element's
// record address (EDI). Unused arguments carry whatever the registers held.
using BuiltinHandler = int32_t (*)(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                   int32_t self);

// Declares or defines a handler; every parameter may go unused.
#define VEXOR_BUILTIN(name)                                                               \
  int32_t name([[maybe_unused]] int32_t a1, [[maybe_unused]] int32_t a2,                  \
               [[maybe_unused]] int32_t a3, [[maybe_unused]] int32_t a4,                  \
               [[maybe_unused]] int32_t a5, [[maybe_unused]] int32_t self)

}  // namespace vexor
