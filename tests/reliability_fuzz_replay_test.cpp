// The fuzz targets' seeds and every input that once made a reader fail,
// replayed through the same entry points with the normal compiler, so that
// CI keeps them fixed without clang (under tools/sanitize with ASan too).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fuzz/targets.cpp"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzReplay, EverySeedAndRegressionRunsThroughItsReader) {
  const fs::path fuzz = fs::path(SCALEPAD_SOURCE_DIR) / "tests/fuzz";
  for (const auto& target : fuzz_targets::kTargets) {
    size_t seeds = 0;
    for (const char* set : {"corpus", "regressions"}) {
      fs::path folder = fuzz / set / target.name;
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        std::string bytes = testing_support::ReadFile(entry.path().string());
        EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        if (std::string(set) == "corpus") ++seeds;
      }
    }
    EXPECT_GT(seeds, 0u) << target.name << " has no seed";
  }
}

}  // namespace
