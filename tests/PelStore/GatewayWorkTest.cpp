// The gateway worker against the loopback HTTP peer: bodies as sent, one reply per frame in
// order, the local error replies, a stalled gateway, and objects made and dropped mid-transfer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>
#include <json/writer.h>
#include <chrono>
#include <thread>
#include "PelStore/GatewayWork.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "engine/ReleasePool.h"
#include "engine/Scheduler.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"

using namespace zortest;

namespace {

struct Recorder : GatewayWorkDelegate {
  std::vector<Json::Value> replies;
  void OnResult(const Json::Value& reply) override { replies.push_back(reply); }
};

void frame() { eng::Director::shared()->getScheduler()->update(1.f / 60); }

// Frames until `count` replies arrived (at most ~10 s); the frames a reply took each.
bool frameUntil(Recorder& r, size_t count) {
  for (int i = 0; i < 2000 && r.replies.size() < count; ++i) {
    frame();
    if (r.replies.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return r.replies.size() >= count;
}

int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

class GatewayWorkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(peer.started());
    gateway = new GatewayWork();
    gateway->Init(&recorder, (peer.baseAddress() + "/gw").c_str());
  }
  void TearDown() override {
    if (gateway) gateway->release();
    eng::ReleasePool::current().drain();
  }
  void answer(const std::string& body) { writeFile(root.file("gw"), body); }
  Json::Value request(int action) {
    Json::Value v(Json::objectValue);
    v["action"] = action;
    v["Name"] = "x";
    return v;
  }
  TempDir root;
  HttpPeer peer{root.path()};
  Recorder recorder;
  GatewayWork* gateway = nullptr;
};

TEST_F(GatewayWorkTest, RepliesArriveOnePerFrameInOrder) {
  answer("{\"action\":1,\"status\":0,\"tradeno\":\"T1\"}");
  ASSERT_TRUE(gateway->SendRequest(request(0)));
  ASSERT_TRUE(gateway->SendRequest(request(2)));
  EXPECT_EQ(gateway->pendingCount(), 2);
  // Wait until both replies are queued, then each frame hands over one.
  for (int i = 0; i < 1000 && peer.requests().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  frame();
  ASSERT_EQ(recorder.replies.size(), 1u);
  frame();
  ASSERT_EQ(recorder.replies.size(), 2u);
  EXPECT_EQ(recorder.replies[0]["tradeno"].asString(), "T1");
  EXPECT_EQ(gateway->pendingCount(), 0);
  frame();
  EXPECT_EQ(recorder.replies.size(), 2u);
  // The bodies, byte for byte: compact, keys in byte order, a line feed at the end.
  const std::vector<std::string> bodies = peer.postBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], "{\"Name\":\"x\",\"action\":0}\n");
  EXPECT_EQ(bodies[1], "{\"Name\":\"x\",\"action\":2}\n");
}

TEST_F(GatewayWorkTest, FailuresBecomeLocalReplies) {
  struct Case {
    const char* name;
    std::string body;
    std::string rule;
    bool unreachable;
    std::string expected;
  } cases[] = {
      {"server refused in JSON", "{\"GWR\":0,\"status\":3}", "/gw status:500", false, "{\"GWR\":0,\"status\":3}"},
      {"not JSON", "<html>", "", false, "{\"GWR\":3}"},
      {"empty body", "", "", false, "{\"GWR\":3}"},
      {"too large", "[" + std::string(GatewayWork::kMaxReplyBytes, ' ') + "1]", "", false, "{\"GWR\":3}"},
      {"nesting past the JSON reader's stack limit", std::string(2000, '['), "", false, "{\"GWR\":3}"},
      {"unreachable", "{}", "", true, "{\"GWR\":1,\"action\":4}"},
  };
  for (const Case& c : cases) {
    answer(c.body);
    peer.setRules(c.rule);
    recorder.replies.clear();
    if (c.unreachable) gateway->Init(&recorder, ("http://127.0.0.1:" + std::to_string(closedPort()) + "/gw").c_str());
    ASSERT_TRUE(gateway->SendRequest(request(4)));
    ASSERT_TRUE(frameUntil(recorder, 1)) << c.name;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    EXPECT_EQ(Json::writeString(b, recorder.replies[0]), c.expected) << c.name;
  }
}

TEST_F(GatewayWorkTest, AStalledGatewayNeitherSlowsFramesNorHoldsItsOwner) {
  answer(std::string(4096, ' ') + "{}");
  peer.setRules("/gw stall");
  ASSERT_TRUE(gateway->SendRequest(request(0)));
  for (int i = 0; i < 1000 && peer.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(recorder.replies.empty());
  // Dropping the gateway mid-transfer stops its worker promptly; a new one works at once.
  const auto dropped = std::chrono::steady_clock::now();
  gateway->release();
  gateway = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(5));
  peer.setRules("");
  answer("{\"ok\":1}");
  gateway = new GatewayWork();
  gateway->Init(&recorder, (peer.baseAddress() + "/gw").c_str());
  ASSERT_TRUE(gateway->SendRequest(request(0)));
  ASSERT_TRUE(frameUntil(recorder, 1));
  EXPECT_EQ(recorder.replies[0]["ok"].asInt(), 1);
}

// One second below 1000 bytes a second fails a transfer: the posted body, counted in the speed
// for a few seconds, passes the shipping 4 bytes a second.
void shortenStalls() {
  config::ClientSettings::set(config::kDownloadLowSpeedLimit, "1000");
  config::ClientSettings::set(config::kDownloadLowSpeedTime, "1");
}

// A gateway that accepts and then sends nothing, or one byte every two seconds, gives the
// network-error reply by the low-speed limit (its 30 s shortened here), not a worker held for ever.
TEST_F(GatewayWorkTest, AStallingGatewayGivesANetworkErrorReply) {
  shortenStalls();
  answer("{\"ok\":1}");
  for (const char* rule : {"silent", "trickle"}) {
    peer.setRules(std::string("/gw ") + rule);
    recorder.replies.clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(gateway->SendRequest(request(5)));
    ASSERT_TRUE(frameUntil(recorder, 1)) << rule;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << rule;
    EXPECT_EQ(recorder.replies[0]["GWR"], 1) << rule;
    EXPECT_EQ(recorder.replies[0]["action"], 5) << rule;
  }
}

// Requests sent before the release are carried out after it, in order, by the worker alone;
// the release does not wait, even while the gateway stalls the first of them.
TEST_F(GatewayWorkTest, RequestsSentBeforeTheReleaseStillReachTheGateway) {
  shortenStalls();
  answer("{}");
  peer.setRules("/gw silent");
  for (int action : {1, 2, 3}) ASSERT_TRUE(gateway->SendRequest(request(action)));
  for (int i = 0; i < 1000 && peer.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  peer.setRules("");
  const auto start = std::chrono::steady_clock::now();
  gateway->release();
  gateway = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(peer.awaitPostBodies(3), (std::vector<std::string>{"{\"Name\":\"x\",\"action\":1}\n",
                                                              "{\"Name\":\"x\",\"action\":2}\n",
                                                              "{\"Name\":\"x\",\"action\":3}\n"}));
}

}  // namespace
