// The shared sample corpus of real-world files (3DS, X, PCX, BMP, WAV, AVI)
// lives outside the repository. Tests find it through $VEXOR_CORPUS, else in
// ../shared/corpus beside the checkout. Without it, the tests that read it
// are skipped with a message saying how to point at it; under CI=true a
// missing corpus fails them, so CI never skips them silently.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vexor::test {

// The corpus folder (no trailing `/`), or empty when there is none.
const std::string& corpus_folder();

// The path of a corpus file, e.g. corpus_path("x/sphere.x").
std::string corpus_path(const std::string& relative);

// Why the corpus cannot be used, or nothing when it is there.
std::optional<std::string> corpus_missing();

// True when a missing corpus is an error rather than a reason to skip.
bool corpus_required();

}  // namespace vexor::test

// First statement of a test that reads the corpus.
#define VEXOR_NEEDS_CORPUS()                                              \
  do {                                                                    \
    if (auto why_missing = ::vexor::test::corpus_missing()) {             \
      if (::vexor::test::corpus_required()) FAIL() << *why_missing;       \
      GTEST_SKIP() << *why_missing;                                       \
    }                                                                     \
  } while (0)
