// Server messages -> script callbacks: each row is a frame handed to the session as the
// connection hands it, and the calls the scripts receive through the Lua host, in order and with
// nested tables compared in full.
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include "GameSource/GameLogic/Game/GameRecordsFixtures.h"

using namespace gametest;

namespace {

class ReceiveTest : public ::testing::TestWithParam<RecvCase> {
protected:
  static void SetUpTestSuite() {
    installTestSecrets();
    session = new LuaSession();
  }
  static void TearDownTestSuite() {
    delete session;
    session = nullptr;
  }
  static LuaSession* session;
};

LuaSession* ReceiveTest::session = nullptr;

TEST_P(ReceiveTest, CallsTheScripts) {
  expectReceived(*session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Messages, ReceiveTest, ::testing::ValuesIn(receiveCases()),
                         [](const ::testing::TestParamInfo<RecvCase>& info) {
                           return info.param.name;
                         });

// The role record: its creation time is decimal-coded and becomes seconds (local time; the
// test runs in UTC), and the record asks for the hero list before the callback runs (checked
// over a real connection in the session tests).
struct CreateTimeCase {
  const char* name;
  uint64_t coded;
  int64_t seconds;
};

class RoleCreateTimeTest : public ::testing::TestWithParam<CreateTimeCase> {};

TEST_P(RoleCreateTimeTest, BecomesSeconds) {
  const char* tz = std::getenv("TZ");
  std::string saved = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  LuaSession session;
  Rec role = roleRecord(1, GetParam().coded);
  role.entries.emplace_back("CreateTime", N(GetParam().seconds));
  session.receive(17, role.bytes.str());
  EXPECT_EQ(session.takeCalls(),
            std::vector<std::string>{Call("GSRoleUserInfoReult", {role.dict()})});
  if (tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

INSTANTIATE_TEST_SUITE_P(
    Role, RoleCreateTimeTest,
    ::testing::Values(CreateTimeCase{"Dec2013", 131220153045ULL, 1387553445},
                      // month -1 and day 0 roll back to 30 November 1999
                      CreateTimeCase{"Zero", 0, 943920000},
                      // past 2038: the whole time is kept, not its low 32 bits
                      CreateTimeCase{"Dec2040", 401231235959ULL, 2240611199LL}),
    [](const ::testing::TestParamInfo<CreateTimeCase>& info) { return info.param.name; });

TEST(RoleRecord, LargeWordArrivesNegative) {
  LuaSession session;
  Rec role = roleRecord(1, 0);
  std::string bytes = role.bytes.str();
  for (int i = 0; i < 4; ++i) bytes[216 + i] = '\xff';  // "Money"
  session.receive(17, bytes);
  std::vector<std::string> calls = session.takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(",Money=-1,"), std::string::npos) << calls[0];
}

}  // namespace
