#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/raster/span_pipeline.h"

namespace vexor::raster::detail {
namespace {

// Whether the loops of a set were built (VEXOR_SPAN_BLOCKS) and this
// processor runs them. The one-pixel loops are always there.
bool available(SpanIsa isa) {
  switch (isa) {
    case SpanIsa::kScalar: return true;
#ifdef VEXOR_SPANS_SSE2
    case SpanIsa::kSse2: return true;
#endif
#ifdef VEXOR_SPANS_AVX2
    case SpanIsa::kAvx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

// The widest set at or below the one asked for.
SpanIsa clamp_isa(SpanIsa isa) {
  while (isa != SpanIsa::kScalar && !available(isa)) isa = static_cast<SpanIsa>(static_cast<int>(isa) - 1);
  return isa;
}

SpanIsa widest_supported() { return clamp_isa(SpanIsa::kAvx2); }

// The SSE2 blocks split every eight-lane multiply in two and lose to the
// one-pixel loops on the short spans of real scenes, so without AVX2 the
// one-pixel loops draw unless asked otherwise.
SpanIsa default_isa() { return widest_supported() == SpanIsa::kAvx2 ? SpanIsa::kAvx2 : SpanIsa::kScalar; }

SpanIsa from_environment() {
  const char* v = std::getenv("VEXOR_SIMD");
  if (!v) return default_isa();
  if (std::strcmp(v, "scalar") == 0) return SpanIsa::kScalar;
  if (std::strcmp(v, "sse2") == 0) return SpanIsa::kSse2;
  if (std::strcmp(v, "avx2") == 0) return widest_supported();
  return default_isa();
}

std::atomic<SpanIsa>& current() {
  static std::atomic<SpanIsa> isa{from_environment()};
  return isa;
}

}  // namespace

SpanIsa span_isa() { return current().load(std::memory_order_relaxed); }

SpanIsa set_span_isa(SpanIsa isa) {
  const SpanIsa taken = clamp_isa(isa);
  current().store(taken, std::memory_order_relaxed);
  return taken;
}

SpanFn select_span(const SpanKey& key) {
  const int depth = (key.depth_test ? 1 : 0) | (key.depth_write ? 2 : 0);
  const int texture = key.sampler == 0 ? 0 : key.sampler + (key.colour_key ? 4 : 0);
  const int index = span_index(depth, key.colour, texture, key.blend, key.fog);
  switch (span_isa()) {
#ifdef VEXOR_SPANS_SSE2
    case SpanIsa::kSse2: return key.rgb565 ? kSpans565Sse2[index] : kSpans8888Sse2[index];
#endif
#ifdef VEXOR_SPANS_AVX2
    case SpanIsa::kAvx2: return key.rgb565 ? kSpans565Avx2[index] : kSpans8888Avx2[index];
#endif
    default: break;
  }
  return key.rgb565 ? kSpans565[index] : kSpans8888[index];
}

}  // namespace vexor::raster::detail
