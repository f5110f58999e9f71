// The connection logic against the loopback peer: a logic object whose last reference is
// dropped by one of its own callbacks stays alive until its tick has finished.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include "GameSource/GameLogic/NetworkLogic.h"
#include "fixtures/LoginPeer.h"

namespace {

class SelfReleasing : public CNetworkLogic {
public:
  static int destroyed;
  static bool inTick;
  int frames = 0;

  SelfReleasing() : CNetworkLogic(Logic_Login) {}
  ~SelfReleasing() override {
    ++destroyed;
    EXPECT_FALSE(inTick) << "destroyed while its own tick was still running";
  }
  void Tick(float dt) override {
    inTick = true;
    CNetworkLogic::Tick(dt);
    inTick = false;
  }
  void OnNetworkConnectResult(emConnectRet result) override {
    if (result == ConnectResult_Connected) KeyHeaderCipher();
  }
  void OnNetworkRecv(CNetPacket&) override {
    if (++frames == 1) release();  // the script lets go of the object from its reply handler
  }
};
int SelfReleasing::destroyed = 0;
bool SelfReleasing::inTick = false;

using NetworkLogic = zortest::LoginPeerTest;

TEST_F(NetworkLogic, ReleasedByItsOwnCallbackOutlivesTheTick) {
  auto* logic = new SelfReleasing;  // the script's only reference
  ASSERT_TRUE(logic->Connect("127.0.0.1", peerPort(), 0));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (logic->GetState() == NetState_Connecting && std::chrono::steady_clock::now() < deadline) {
    logic->update(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(logic->GetState(), NetState_Connected);

  CNetPacket command(1111, 200);
  command << std::string("frames 20:4,21:4,22:4");
  ASSERT_TRUE(logic->SendPacket(command));
  logic->update(0.016f);  // the command leaves
  // The three frames come in one write, so the tick that cuts the first goes on to the others
  // after that frame's callback has dropped the last reference.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  while (SelfReleasing::destroyed == 0 && std::chrono::steady_clock::now() < deadline) {
    logic->update(0.016f);
    if (SelfReleasing::destroyed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(SelfReleasing::destroyed, 1);
}

}  // namespace
