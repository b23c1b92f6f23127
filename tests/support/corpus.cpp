/*
 * Finds the shared sample corpus once and caches it: a non-empty VEXOR_CORPUS wins, else a corpus
 * folder beside the checkout, and an empty string means none was found. corpus_missing turns that
 * empty result into a reason to skip, and corpus_required is true only when CI is exactly "true".
 */
#include "support/corpus.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace vexor::test {

namespace {

std::string find_corpus() {
  namespace fs = std::filesystem;
  // A set variable that names no folder gives an empty result instead of falling back to the
  // folder beside the checkout.
  if (const char* env = std::getenv("VEXOR_CORPUS"); env && *env)
    return fs::is_directory(env) ? std::string(env) : std::string();
  const std::string beside = std::string(VEXOR_SOURCE_DIR) + "/../shared/corpus";
  return fs::is_directory(beside) ? beside : std::string();
}

}  // namespace

const std::string& corpus_folder() {
  static const std::string folder = find_corpus();
  return folder;
}

std::string corpus_path(const std::string& relative) { return corpus_folder() + "/" + relative; }

std::optional<std::string> corpus_missing() {
  if (!corpus_folder().empty()) return std::nullopt;
  const char* env = std::getenv("VEXOR_CORPUS");
  std::string why = env && *env ? "VEXOR_CORPUS names no folder: " + std::string(env)
                                : "no sample corpus: ../shared/corpus is not beside the checkout";
  return why + " (set VEXOR_CORPUS to the folder of the shared corpus to run this test)";
}

bool corpus_required() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace vexor::test
