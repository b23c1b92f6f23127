// Span loops for 32-bit XRGB8888 surfaces: one per combination of states.
#include "platform/raster/span_pipeline.h"

namespace vexor::raster::detail {

const std::array<SpanFn, kSpanTableHalf> kSpans8888 =
    make_span_table<false>(std::make_integer_sequence<int, kSpanTableHalf>{});

}  // namespace vexor::raster::detail
