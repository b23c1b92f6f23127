// Span loops for 16-bit RGB565 surfaces: one per combination of states.
#include "platform/raster/span_pipeline.h"

namespace vexor::raster::detail {

const std::array<SpanFn, kSpanTableHalf> kSpans565 =
    make_span_table<true>(std::make_integer_sequence<int, kSpanTableHalf>{});

}  // namespace vexor::raster::detail
