// The store: catalogue, the channel payment through the host, the gateway's trade orders and
// reports against the loopback HTTP peer, and the script callback of every outcome.
#include <gtest/gtest.h>
#include <json/writer.h>
#include <chrono>
#include <memory>
#include <thread>
#include "PelStore/StoreManager.h"
#include "PelStore/StoreParam.h"
#include "engine/Director.h"
#include "engine/ReleasePool.h"
#include "engine/Scheduler.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/RecordingScriptEngine.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"

using namespace zortest;

namespace {

// Gateway replies are handed over from the scheduler, so their outcomes reach the store and the
// script only while a test calls this.
void frame() { eng::Director::shared()->getScheduler()->update(1.f / 60); }

class StoreManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(peer.started());
    host.install();
    engine = RecordingScriptEngine::install();
    store = StoreManager::create();
    store->RegisterResultHandle(handler);
  }
  // Some tests have already released the store by now, so StoreManager::release() must also accept
  // that there is none.
  void TearDown() override {
    StoreManager::release();
    RecordingHost::uninstall();
    eng::ReleasePool::current().drain();
  }
  // The parameter set dies when this returns, so the store must take what it needs during Startup.
  // The three ids differ so that a swapped server, account or user id shows up in the checks. A
  // newly made store has no products, so it needs this call again.
  bool start(int type) {
    std::unique_ptr<StoreParam> p(StoreParam::create());
    p->AddParam("GatewayUrl", (peer.baseAddress() + "/gw").c_str());
    p->AddParamInt("StoreType", type);
    const bool ok = store->Startup(p.get());
    store->SetUserInfo(11, 22, 33);
    store->AddProduct(7, "first", "second", "third", 6);
    return ok;
  }
  void answer(const std::string& body) { writeFile(root.file("gw"), body); }
  // Frames until the script heard `count` outcomes or the gateway is idle with nothing pending.
  void frameUntilCalls(size_t count) {
    // Waits on the call count alone and gives up after 2000 rounds of 5 ms, about 10 s, without
    // failing; the caller's own checks must catch a timeout.
    for (int i = 0; i < 2000 && calls().size() < count; ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void frameUntilIdle() {
    // A reply handled in a frame can make the store send a report, which raises the count again,
    // so this waits for the whole chain. shared() is read anew each round because a handler may
    // release the store during the frame.
    for (int i = 0; i < 2000 && StoreManager::shared() && StoreManager::shared()->gateway()->pendingCount() > 0; ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The script callback's calls, their arguments joined: "10,nil".
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const ScriptCall& c : engine->calls) {
      if (c.handler != handler) continue;
      std::string line;
      // Arguments are recorded with a type tag, so "S:T-9" becomes "T-9". Without a colon, find
      // gives npos, adding 1 wraps to 0, and the whole text is kept.
      for (const std::string& a : c.args) line += (line.empty() ? "" : ",") + a.substr(a.find(':') + 1);
      out.push_back(line);
    }
    return out;
  }

  TempDir root;
  // Built from root.path(), so root must stay declared before it; the peer then also goes before
  // its directory does.
  HttpPeer peer{root.path()};
  RecordingHost host;
  RecordingScriptEngine* engine = nullptr;
  const int handler = 41;
  StoreManager* store = nullptr;
};

TEST_F(StoreManagerTest, CatalogueAndIds) {
  ASSERT_TRUE(start(StoreType_AndroidThird));
  store->AddProduct(7, "other", "", "", 1);
  ASSERT_NE(store->GetStoreProduct(7), nullptr);
  // Adding id 7 a second time keeps the first product instead of replacing it.
  EXPECT_EQ(store->GetStoreProduct(7)->text1, "first");
  EXPECT_EQ(store->GetStoreProduct(8), nullptr);
  EXPECT_FALSE(store->RequestBuyProduct(8));
  EXPECT_EQ(store->GetServerID(), 11u);
  EXPECT_EQ(store->GetAccountID(), 22u);
  EXPECT_EQ(store->GetUserID(), 33u);
  EXPECT_EQ(StoreManager::shared(), store);
  EXPECT_TRUE(host.payments.empty());
  EXPECT_TRUE(peer.postBodies().empty());
}

TEST_F(StoreManagerTest, ChannelPaymentGoesToTheHostAndReportsNothingToTheGateway) {
  ASSERT_TRUE(start(StoreType_AndroidThird));
  store->setUserName("玩家");
  ASSERT_TRUE(store->RequestBuyProduct(7));
  ASSERT_EQ(host.payments.size(), 1u);
  // The host gets the server id, user name, third text, first text and price; the second text is
  // not passed on.
  EXPECT_EQ(host.payments[0], "11 玩家 third first 6");
  EXPECT_TRUE(eng::Director::shared()->isPaused());
  eng::Director::shared()->resume();
  // The result is given straight to the store, and the script hears it before any frame runs.
  store->OnPaymentResult(TransactioResult_ChannelSuccess, nullptr, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], "10,nil");
  frameUntilIdle();
  EXPECT_TRUE(peer.postBodies().empty());
}

TEST_F(StoreManagerTest, GatewayTradeOrderRefusedAndGranted) {
  ASSERT_TRUE(start(StoreType_Quenta));
  answer("{\"action\":1,\"status\":3}");
  // The peer answers every post alike: even a report answered as a refused order is no
  // reason to report again.
  ASSERT_TRUE(store->RequestBuyProduct(7));
  // The refused order gives the script outcome 9, and the store then posts that outcome as a
  // report with an empty trade number.
  frameUntilCalls(1);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], "9,nil");
  frameUntilIdle();
  const std::vector<std::string> bodies = peer.postBodies();
  ASSERT_GE(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], "{\"AccountID\":22,\"Product\":7,\"ServerID\":11,\"Type\":2,\"UserID\":33,\"action\":0}\n");
  EXPECT_EQ(bodies[1], "{\"action\":4,\"state\":9,\"tradeno\":\"\"}\n");
  // Granted: the trade number reaches the controller (the null controller pays nothing).
  answer("{\"action\":1,\"status\":0,\"tradeno\":\"T-9\"}");
  ASSERT_TRUE(store->RequestBuyProduct(7));
  frameUntilIdle();
  // A granted order alone tells the script nothing, so the count stays at 1 until a payment result
  // comes in.
  EXPECT_EQ(calls().size(), 1u);
  store->OnPaymentResult(TransactioResult_PaymentCancelled, nullptr, "T-9");
  EXPECT_EQ(calls().back(), "3,T-9");
  frameUntilIdle();
  EXPECT_EQ(peer.postBodies().back(), "{\"action\":4,\"state\":3,\"tradeno\":\"T-9\"}\n");
}

TEST_F(StoreManagerTest, ADeadGatewayIsReportedOnceNotForEver) {
  ASSERT_TRUE(start(StoreType_Tarvo));
  peer.setRules("/gw status:500");
  answer("not json");
  ASSERT_TRUE(store->RequestBuyProduct(7));
  frameUntilIdle();
  // These extra frames give a wrongly repeated report time to show up as a second call or a third
  // post.
  for (int i = 0; i < 30; ++i) frame();
  // The failed order reaches the script once; the failed report of it is not reported again.
  EXPECT_EQ(calls(), std::vector<std::string>{"9,nil"});
  // One post is the order, the other the report of its failure.
  EXPECT_EQ(peer.postBodies().size(), 2u);
  EXPECT_EQ(store->gateway()->pendingCount(), 0);
}

TEST_F(StoreManagerTest, WrongTypesInRepliesAreFailuresNotCrashes) {
  ASSERT_TRUE(start(StoreType_Quenta));
  // Each reply is well-formed JSON, so it passes the worker's parser and the wrong or absent
  // fields are left for the store to handle.
  const char* replies[] = {"[1,2]", "{\"action\":\"1\"}", "{\"action\":1,\"status\":\"0\"}",
                           "{\"action\":1,\"status\":0,\"tradeno\":5}", "{\"GWR\":\"x\"}", "{\"action\":1}"};
  for (const char* reply : replies) {
    answer(reply);
    ASSERT_TRUE(store->RequestBuyProduct(7)) << reply;
    // Drains the order and any report it caused, so that the next reply is not mixed with this
    // one's traffic.
    frameUntilIdle();
  }
  SUCCEED();
}

TEST_F(StoreManagerTest, AHandlerThatReleasesTheStoreDuringItsCallIsSafe) {
  ASSERT_TRUE(start(StoreType_Quenta));
  // Runs inside the script call, so the store is released while its own method is still on the
  // stack.
  engine->onFunction = [](int) { StoreManager::release(); };
  answer("{\"action\":1,\"status\":1}");
  ASSERT_TRUE(store->RequestBuyProduct(7));
  for (int i = 0; i < 2000 && StoreManager::shared(); ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(StoreManager::shared(), nullptr);
  // A scheduler entry left behind by the released store or its gateway would be run by these
  // frames.
  for (int i = 0; i < 10; ++i) frame();
  // Made again, the store and its gateway work as new.
  engine->onFunction = nullptr;
  store = StoreManager::create();
  store->RegisterResultHandle(handler);
  ASSERT_TRUE(start(StoreType_Quenta));
  answer("{\"action\":1,\"status\":2}");
  // The engine outlives the store and still holds the first run's call, so only the increase is
  // compared.
  const size_t before = calls().size();
  ASSERT_TRUE(store->RequestBuyProduct(7));
  frameUntilCalls(before + 1);
  EXPECT_EQ(calls().size(), before + 1);
}

// Payment reports still queued when the store goes reach the gateway all the same.
TEST_F(StoreManagerTest, ReportsQueuedWhenTheStoreIsReleasedStillReachTheGateway) {
  ASSERT_TRUE(start(StoreType_Quenta));
  answer("{}");
  for (const char* trade : {"T-1", "T-2", "T-3"})
    store->OnPaymentResult(TransactioResult_PaymentCancelled, nullptr, trade);
  // No frame has run since the reports were sent, so their delivery cannot depend on the scheduler
  // or on the store.
  StoreManager::release();
  const std::string report = "{\"action\":4,\"state\":3,\"tradeno\":\"T-";
  EXPECT_EQ(peer.awaitPostBodies(3),
            (std::vector<std::string>{report + "1\"}\n", report + "2\"}\n", report + "3\"}\n"}));
}

TEST_F(StoreManagerTest, ReplacingTheResultHandlerGivesTheOldOneBack) {
  store->RegisterResultHandle(42);
  // Only the replaced handler, 41, is given back; 42 stays registered.
  EXPECT_EQ(engine->removedHandlers, std::vector<int>{handler});
}

}  // namespace
