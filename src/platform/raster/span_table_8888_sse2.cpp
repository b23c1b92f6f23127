// Block span loops for 32-bit XRGB8888 surfaces built for SSE2, which every
// x86-64 processor has.
#define VEXOR_SPAN_ISA sse2
#include "platform/raster/span_blocks.h"

namespace vexor::raster::detail {

const std::array<SpanFn, kSpanTableHalf> kSpans8888Sse2 =
    sse2::make_block_table<false>(std::make_integer_sequence<int, kSpanTableHalf>{});

}  // namespace vexor::raster::detail
