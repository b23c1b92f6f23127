// Block span loops for 32-bit XRGB8888 surfaces built for AVX2: compiled with
// -mavx2 and only called after a processor check.
#define VEXOR_SPAN_ISA avx2
#include "platform/raster/span_blocks.h"

namespace vexor::raster::detail {

const std::array<SpanFn, kSpanTableHalf> kSpans8888Avx2 =
    avx2::make_block_table<false>(std::make_integer_sequence<int, kSpanTableHalf>{});

}  // namespace vexor::raster::detail
