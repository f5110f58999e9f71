// Every message of the table cut short at every length, with each byte in turn raised to 0xFF
// (every count and length field over-counted), and as runs of 0xFF: no read leaves the payload
// (the sanitized build checks), and a message the scripts wait for still makes its call.
#include <gtest/gtest.h>
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include "androidhost/AndroidLog.h"

using namespace gametest;

namespace {

class Robustness : public ::testing::Test {
protected:
  void SetUp() override {
    installTestSecrets();
    androidhost::setLogEcho(false);
  }
  void TearDown() override { androidhost::setLogEcho(true); }

  // Feeds the payload; the calls it made.
  size_t feed(const RecvCase& c, const std::string& payload) {
    session.receive(c.opcode, payload);
    return session.takeCalls().size();
  }

  LuaSession session;
};

TEST_F(Robustness, TruncatedPayloadsStillMakeTheirCalls) {
  for (const RecvCase& c : receiveCases()) {
    for (size_t n = 0; n < c.payload.size(); ++n) {
      size_t calls = feed(c, c.payload.substr(0, n));
      if (c.calls.empty()) {
        EXPECT_EQ(calls, 0u) << c.name;
      } else {
        EXPECT_GE(calls, 1u) << c.name << " cut to " << n;
      }
    }
  }
}

TEST_F(Robustness, OverCountedPayloadsStillMakeTheirCalls) {
  for (const RecvCase& c : receiveCases()) {
    for (size_t i = 0; i < c.payload.size(); ++i) {
      std::string p = c.payload;
      p[i] = '\xff';
      size_t calls = feed(c, p);
      if (!c.calls.empty()) {
        EXPECT_GE(calls, 1u) << c.name << " byte " << i;
      }
    }
    for (size_t n : {0, 1, 2, 3, 5, 8, 13, 64, 311, 700}) {
      size_t calls = feed(c, std::string(n, '\xff'));
      if (!c.calls.empty()) {
        EXPECT_GE(calls, 1u) << c.name << " ones " << n;
      }
    }
  }
}

TEST_F(Robustness, EveryOpcodeSurvivesHostilePayloads) {
  for (int op = 0; op <= 160; ++op) {
    for (size_t n : {0, 1, 4, 7, 100, 1000}) {
      session.receive(static_cast<uint16_t>(op), std::string(n, '\xff'));
      session.receive(static_cast<uint16_t>(op), std::string(n, '\0'));
    }
  }
  session.takeCalls();
}

}  // namespace
