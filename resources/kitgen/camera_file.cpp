// cameras/default_.03d: the camera a project gets when its own camera file
// is missing. The whole 640 x 480 screen is its viewport.
#include "kitgen.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"

namespace kitgen {

namespace {

// Field-of-view code: the lens is 2^8 = 256 pixels for a 480-pixel-high
// screen, about 86 degrees vertically.
constexpr int32_t kFieldOfViewCode = 8;
// The two camera values, as on the camera line a new project starts with.
constexpr int32_t kCameraU = 20;
constexpr int32_t kCameraV = 40;

}  // namespace

Bytes make_default_camera() {
  constexpr int32_t x1 = 0, y1 = 0, x2 = 639, y2 = 479;
  constexpr int32_t width = x2 - x1 + 1, height = y2 - y1 + 1;
  int32_t block[vexor::kCameraDataInts] = {};
  block[0] = x1;
  block[1] = y1;
  block[2] = width;
  block[3] = x2 - x1;
  block[4] = width / 2;
  block[5] = height;
  block[6] = y2 - y1;
  block[7] = height / 2;
  block[8] = x2;
  block[9] = y2;
  block[10] = y1 * vexor::kFrameScreenWidth + x1;
  block[11] = ((y2 + 1) * vexor::kFrameScreenWidth + x2 + 1) / 4;
  block[12] = -(int32_t{1} << kFieldOfViewCode);
  block[13] = kFieldOfViewCode;
  block[14] = x1 + (x2 - x1) / 2;
  block[15] = y1 + (y2 - y1) / 2;
  block[18] = kCameraU * 16;
  block[19] = kCameraV * 16;

  Bytes out;
  out.reserve(vexor::kCameraFileBytes);
  // The object record: its kind tag, nothing else; `data` is set on loading.
  put_i32(out, vexor::kind::kCamera);
  while (out.size() < 64) put_i32(out, 0);
  for (int32_t v : block) put_i32(out, v);
  return out;
}

}  // namespace kitgen
