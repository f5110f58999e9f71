/*
 * Covers the static platform layer: version and identifier texts, login calls passed to a host,
 * and advertising pings sent over HTTP. A recording host supplies the answers and logs call names
 * in order, which shows when a cached value spares a call. The pings run against a local server,
 * with threads and sockets counted through /proc. The layer's state is static, so the ping tests
 * clear the identifier when they finish.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include "config/ClientSettings.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"
#include "platform/android/OperationPlatform.h"

namespace {

TEST(OperationPlatform, TypeIsTheThirdPartyAndroidChannel) { EXPECT_EQ(OperationPlatform::type(), 5); }

// A part before the third is written only when a dot follows it, so 2.13 gives just 2 and 3 gives
// nothing. Parts beyond the third are ignored, and an empty or non-numeric part reads as 0. Values
// keep their low byte: 300 - 256 = 44, and a number too large to represent ends as 0xFF.
TEST(OperationPlatform, VersionBytes) {
  struct Case {
    const char* version;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"1.2.3", {1, 2, 3}},     {"1.0.5", {1, 0, 5}},   {"2.13", {2}},
      {"3", {}},                {"", {}},               {"1.2.300", {1, 2, 44}},
      {"1.2.3.4", {1, 2, 3}},   {"1..7", {1, 0, 7}},    {"x.2.3b", {0, 2, 3}},
      {"1.2.99999999999999999999", {1, 2, 0xFF}},
  };
  for (const Case& c : cases) {
    OperationPlatform::SetVersion(c.version);
    // Starts with old content to show that GetVersion replaces the vector, even when the result is
    // empty.
    std::vector<uint8_t> bytes{9, 9};
    OperationPlatform::GetVersion(bytes);
    EXPECT_EQ(bytes, c.bytes) << c.version;
  }
}

TEST(OperationPlatform, KeepsVersionAndIdentifierTexts) {
  OperationPlatform::SetVersion("4.5.6");
  OperationPlatform::SetIdentifier("00:11:22");
  EXPECT_EQ(OperationPlatform::GetVersion(), "4.5.6");
  EXPECT_EQ(OperationPlatform::GetIdentifier(), "00:11:22");
  OperationPlatform::SetIdentifier(nullptr);
  EXPECT_EQ(OperationPlatform::GetIdentifier(), "");
}

}  // namespace

#include "fixtures/RecordingHost.h"
#include "engine/Director.h"

namespace {

class OperationPlatformHost : public ::testing::Test {
protected:
  void SetUp() override { host.install(); }
  // Several of the calls pause the shared director, which would otherwise stay paused for later
  // tests.
  void TearDown() override {
    zortest::RecordingHost::uninstall();
    eng::Director::shared()->resume();
  }
  zortest::RecordingHost host;
};

// The second GetLoginUin is answered from the cache, so the host sees one call. Switching the
// account drops both cached values. The new host texts hold no session, and because an empty
// answer is not cached, GetSession appears twice in the log.
TEST_F(OperationPlatformHost, LoginCachesUntilSwitchOrLogout) {
  host.texts = {{"getLoginUinThirdSDK", "uin-1"}, {"getSessionThirdSDK", "s-1"}};
  EXPECT_EQ(OperationPlatform::GetLoginUin(), "uin-1");
  EXPECT_EQ(OperationPlatform::GetLoginUin(), "uin-1");
  EXPECT_EQ(OperationPlatform::GetSession(), "s-1");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"getLoginUinThirdSDK", "getSessionThirdSDK"}));

  host.calls.clear();
  host.texts = {{"getLoginUinThirdSDK", "uin-2"}};
  OperationPlatform::SwitchAccount();
  EXPECT_TRUE(eng::Director::shared()->isPaused());
  EXPECT_EQ(OperationPlatform::GetLoginUin(), "uin-2");
  // An empty answer is asked again next time.
  EXPECT_EQ(OperationPlatform::GetSession(), "");
  EXPECT_EQ(OperationPlatform::GetSession(), "");
  OperationPlatform::Logout();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"switchAccountThirdSDK", "getLoginUinThirdSDK", "getSessionThirdSDK",
                                                  "getSessionThirdSDK", "logoutThirdSDK"}));
}

TEST_F(OperationPlatformHost, SdkCallsReachTheHost) {
  host.yes = {"isLoginedThirdSDK"};
  EXPECT_TRUE(OperationPlatform::IsLogined());
  OperationPlatform::sendServerID(1024);
  OperationPlatform::OnPause();
  // Clears the pause caused by OnPause, so that the check after initialize proves that initialize
  // pauses by itself.
  eng::Director::shared()->resume();
  EXPECT_FALSE(OperationPlatform::initialize());
  EXPECT_TRUE(eng::Director::shared()->isPaused());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"isLoginedThirdSDK", "sendServerIDThirdSDK 1024", "onPauseThirdSDK",
                                                  "initializeThirdSDK"}));
  zortest::RecordingHost::uninstall();
  EXPECT_FALSE(OperationPlatform::IsLogined());  // no host: the defaults
  EXPECT_EQ(OperationPlatform::GetSession(), "");
}

// An empty result means that there is nothing to send. That is the answer for a missing
// identifier, a null or empty URL, and one that is too long.
TEST(OperationPlatform, AdvertisingPingAddress) {
  struct Case {
    const char* name;
    const char* identifier;
    const char* url;
    std::string address;
  } cases[] = {
      {"sent", "dev-1", "http://127.0.0.1/ad", "http://127.0.0.1/ad?mac=dev-1&appid=0&step=3"},
      {"no identifier yet", "", "http://127.0.0.1/ad", ""},
      {"empty address", "dev-1", "", ""},
      {"no address", "dev-1", nullptr, ""},
      {"past 255 characters", "dev-1", nullptr, ""},
  };
  // 17 characters of prefix plus 240 make 257, past the limit even before the query is added. The
  // string must outlive the loop, as the case keeps a pointer into it.
  const std::string longUrl = "http://127.0.0.1/" + std::string(240, 'a');
  cases[4].url = longUrl.c_str();
  for (const Case& c : cases) {
    OperationPlatform::SetIdentifier(c.identifier);
    EXPECT_EQ(OperationPlatform::AdIdentifierAddress(c.url, 3), c.address) << c.name;
  }
  OperationPlatform::SetIdentifier("");
}

// Entries of a /proc/self directory whose link or name passes the filter.
size_t countEntries(const char* dir, const char* linkPrefix) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!linkPrefix) {
      ++n;
      continue;
    }
    // Entries can vanish while the directory is being read. With an error code the call returns an
    // empty path instead of throwing, and that never matches the prefix.
    std::error_code ec;
    n += std::filesystem::read_symlink(entry.path(), ec).string().rfind(linkPrefix, 0) == 0;
  }
  return n;
}
size_t threads() { return countEntries("/proc/self/task", nullptr); }
size_t sockets() { return countEntries("/proc/self/fd", "socket:"); }

// Pings to a server that stalls them hold one worker and its sockets, not a thread each; the
// stalled one gives up by the low-speed limit (its 30 s shortened here), the few waiting go out
// after it and the rest were dropped.
TEST(OperationPlatform, PingsToAStallingServerShareOneWorker) {
  zortest::TempDir root;
  zortest::HttpPeer peer(root.path());
  ASSERT_TRUE(peer.started());
  config::ClientSettings::set(config::kDownloadLowSpeedTime, "1");
  peer.setRules("/ad silent");
  OperationPlatform::SetIdentifier("dev-1");
  // Taken after the server has started, so that what it already holds is part of the baseline.
  const size_t threadsBefore = threads(), socketsBefore = sockets();
  const std::string url = peer.baseAddress() + "/ad";
  for (int step = 0; step < 20; ++step) OperationPlatform::SendAdIdentifier(url.c_str(), step);
  // Waits up to 5 seconds for the first ping to arrive and stall; the pause after it gives surplus
  // threads time to show up in the counts.
  for (int i = 0; i < 1000 && peer.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(threads(), threadsBefore + 1);
  EXPECT_LE(sockets(), socketsBefore + 3);
  peer.setRules("");
  // Of the 20 pings, 8 arrive and 12 are dropped. The wait lasts up to 10 seconds, and the pause
  // after it would reveal a ninth request and lets the sockets close before they are counted.
  for (int i = 0; i < 1000 && peer.requests().size() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(peer.requests().size(), 8u);
  EXPECT_EQ(sockets(), socketsBefore);
  OperationPlatform::SetIdentifier("");
}

}  // namespace
