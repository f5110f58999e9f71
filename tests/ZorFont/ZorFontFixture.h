// Tests of the second font engine: DejaVu Sans and the WenQuanYi collection from memory, and a
// writable directory of the test's own (the engine writes "font.png" into it).
#pragma once
#include <memory>
#include "fixtures/EngineFixture.h"
#include "fixtures/TempDir.h"
#include "tests/pelFont/FontFixture.h"

namespace zorfonttest {

class Fixture : public enginetest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    writable.reset(new zortest::ScopedWritableDir);
    fonttest::installFontResources();
  }
  void TearDown() override {
    zortest::MemoryResources::uninstall();
    writable.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<zortest::ScopedWritableDir> writable;
};

}  // namespace zorfonttest
