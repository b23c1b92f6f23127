#include "platform/raster/span_pipeline.h"

namespace vexor::raster::detail {

SpanFn select_span(const SpanKey& key) {
  const int depth = (key.depth_test ? 1 : 0) | (key.depth_write ? 2 : 0);
  const int texture = key.sampler == 0 ? 0 : key.sampler + (key.colour_key ? 4 : 0);
  const int index = span_index(depth, key.colour, texture, key.blend, key.fog);
  return key.rgb565 ? kSpans565[index] : kSpans8888[index];
}

}  // namespace vexor::raster::detail
