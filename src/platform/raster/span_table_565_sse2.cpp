// Block span loops for 16-bit RGB565 surfaces built for SSE2, which every
// x86-64 processor has.
#define VEXOR_SPAN_ISA sse2
#include "platform/raster/span_blocks.h"

namespace vexor::raster::detail {

const std::array<SpanFn, kSpanTableHalf> kSpans565Sse2 =
    sse2::make_block_table<true>(std::make_integer_sequence<int, kSpanTableHalf>{});

}  // namespace vexor::raster::detail
