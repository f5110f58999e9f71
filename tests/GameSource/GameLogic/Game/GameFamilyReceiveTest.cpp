// Server messages of the fight, place and player families -> script callbacks through the Lua
// host, compared in full; then the same messages cut short and over-counted: no read leaves the
// payload (the sanitized build checks) and every message still makes its call.
#include <gtest/gtest.h>
#include "GameSource/GameLogic/Game/GameFamilyCases.h"
#include "androidhost/AndroidLog.h"

using namespace gametest;

namespace {

std::vector<RecvCase> allCases() {
  std::vector<RecvCase> all = instanceCases();
  std::vector<RecvCase> more = relationCases();
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

class FamilyReceiveTest : public ::testing::TestWithParam<RecvCase> {
protected:
  static void SetUpTestSuite() {
    session = new LuaSession();
    registerFamilyCallbacks(*session);
  }
  static void TearDownTestSuite() {
    delete session;
    session = nullptr;
  }
  static LuaSession* session;
};

LuaSession* FamilyReceiveTest::session = nullptr;

TEST_P(FamilyReceiveTest, CallsTheScripts) {
  expectReceived(*session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyReceiveTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RecvCase>& info) {
                           return info.param.name;
                         });

// Every frame of these families makes exactly one call, except an instance list without
// records and a guild reply whose sub-command has no reply handling.
bool makesCall(uint16_t opcode, const std::string& p) {
  auto word = [&](size_t at) {
    return p.size() >= at + 2 ? static_cast<uint8_t>(p[at]) | static_cast<uint8_t>(p[at + 1]) << 8 : 0;
  };
  if (opcode == 48) return word(5) != 0;
  if (opcode == 106) return (word(0) >= 1 && word(0) <= 17) || word(0) == 19;
  return true;
}

class FamilyRobustness : public ::testing::Test {
protected:
  void SetUp() override {
    androidhost::setLogEcho(false);
    registerFamilyCallbacks(session);
  }
  void TearDown() override { androidhost::setLogEcho(true); }

  size_t feed(const RecvCase& c, const std::string& payload) {
    session.receive(c.opcode, payload);
    return session.takeCalls().size();
  }

  LuaSession session;
};

TEST_F(FamilyRobustness, TruncatedPayloadsStillMakeTheirCalls) {
  for (const RecvCase& c : allCases())
    for (size_t n = 0; n < c.payload.size(); ++n) {
      std::string p = c.payload.substr(0, n);
      EXPECT_EQ(feed(c, p), makesCall(c.opcode, p) ? 1u : 0u) << c.name << " cut to " << n;
    }
}

TEST_F(FamilyRobustness, OverCountedPayloadsStillMakeTheirCalls) {
  for (const RecvCase& c : allCases()) {
    // Each byte raised to 0xFF in turn over-counts every count field once.
    for (size_t i = 0; i < c.payload.size(); ++i) {
      std::string p = c.payload;
      p[i] = '\xff';
      EXPECT_EQ(feed(c, p), makesCall(c.opcode, p) ? 1u : 0u) << c.name << " byte " << i;
    }
    for (size_t n : {0, 1, 2, 3, 5, 8, 13, 64, 400, 1000}) {
      std::string p(n, '\xff');
      EXPECT_EQ(feed(c, p), makesCall(c.opcode, p) ? 1u : 0u) << c.name << " ones " << n;
    }
  }
}

}  // namespace
