// WAV sounds: RIFF chunks, PCM and IMA ADPCM decoding.
#include "fuzz_support.h"
#include "platform/formats/wav_reader.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WavSound w = read_wav({data, size});
  if (w.status == WavStatus::kOk) {
    fuzz::check(w.channels == 1 || w.channels == 2, "a decoded sound is mono or stereo");
    fuzz::check(w.rate >= kWavMinRate && w.rate <= kWavMaxRate, "a decoded rate is in range");
    fuzz::check(!w.samples.empty() && w.samples.size() % static_cast<size_t>(w.channels) == 0,
                "a decoded sound holds whole frames");
    // Each data byte gives at most two samples (4-bit ADPCM) plus the
    // block headers' samples, never more.
    fuzz::check(w.samples.size() <= 2 * size + 2, "no more samples than the data can hold");
  } else {
    fuzz::check(w.samples.empty() && w.channels == 0, "a refused sound holds nothing");
  }
  return 0;
}
