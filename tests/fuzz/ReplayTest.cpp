// Every fuzz target's seeds and kept findings, run in the normal builds (and so under the
// sanitizers): a fault the fuzzer once found stays found.
#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include "fixtures/TempDir.h"
#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(ZOR_TEST_SOURCE_DIR) / "fuzz" / "regressions";

void runOne(const zorfuzz::Target& target, const std::string& input) {
  target.one(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzReplay, SeedsRunClean) {
  ASSERT_FALSE(zorfuzz::targets().empty());
  for (const zorfuzz::Target& target : zorfuzz::targets()) {
    SCOPED_TRACE(target.name);
    zorfuzz::Seeds seeds = target.seeds();
    EXPECT_FALSE(seeds.empty());
    for (const std::string& seed : seeds) runOne(target, seed);
  }
}

TEST(FuzzReplay, KeptFindingsRunClean) {
  std::set<std::string> names;
  for (const zorfuzz::Target& target : zorfuzz::targets()) {
    names.insert(target.name);
    fs::path dir = kRegressions / target.name;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      runOne(target, zortest::readFile(entry.path().string()));
    }
  }
  // A folder whose name matches no target would never be replayed.
  if (!fs::is_directory(kRegressions)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRegressions)) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(names.count(entry.path().filename().string())) << entry.path();
  }
}

}  // namespace
