// The start-up road as the Java host sees it: the host class Game under a real VM loads the
// library, hands over version and identifier, creates the surface, and answers the SDK set-up;
// the version check then asks the loopback update server.
#include <gtest/gtest.h>
#include <algorithm>
#include "fixtures/JavaHost.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"

namespace {

using zortest::HttpPeer;
using zortest::JavaHost;
using zortest::JavaHostRun;

const std::string kSetup[] = {"native nativeSetVersionAndId", "native nativeInit 1280x720", "initializeThirdSDK"};

std::string versionFile(const char* version, bool maintaining = false) {
  return std::string("{\"Maintaining\": ") + (maintaining ? "true" : "false") + ", \"VerData\": [{\"Version\": \"" +
         version + "\", \"PendingVersion\": \"0.0.0\", \"State\": 0}]}";
}

class JavaHostStartUp : public ::testing::Test {
protected:
  void SetUp() override {
    // An assertion that fails in SetUp skips the test body, so no run starts without the server.
    ASSERT_TRUE(peer.started());
    host.host["version"] = "1.0.5";
    host.host["identifier"] = "device-7";
    host.settings["UpdateServerAddress"] = peer.baseAddress();
    host.settings["ClientDownloadAddress"] = "http://127.0.0.1/client.apk";
  }
  void serve(const std::string& body) { zortest::writeFile(root.file("version.ver"), body); }
  static bool has(const JavaHostRun& run, const std::string& call) {
    return std::find(run.calls.begin(), run.calls.end(), call) != run.calls.end();
  }
  // A fatal assertion leaves only the function it stands in, so the size check guards the three
  // indexed reads here but does not end the calling test.
  static void expectSetupFirst(const JavaHostRun& run) {
    ASSERT_GE(run.calls.size(), 3u) << run.log;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run.calls[i], kSetup[i]);
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "initializeThirdSDK"), 1);
  }

  // Members are built in this order and destroyed in reverse: the peer needs the root's path, and
  // the directory must outlast the peer that serves it.
  zortest::TempDir root;
  HttpPeer peer{root.path()};
  JavaHost host;
};

TEST_F(JavaHostStartUp, SdkFailureAlertsAndEndsBeforeAnyRequest) {
  host.host["sdkInit"] = "fail";
  // A version file that would pass is offered, so the empty request list shows that the check
  // never began.
  serve(versionFile("1.0.5"));
  JavaHostRun run = host.run();
  EXPECT_EQ(run.status, 0) << run.log;
  expectSetupFirst(run);
  EXPECT_EQ(run.calls.back(), "showDialogWithBlock 提示|初始化FenwiSDK失败|OK:0");
  EXPECT_TRUE(peer.requests().empty());
  EXPECT_FALSE(has(run, "end"));
  EXPECT_NE(run.log.find("process ends with exit code 0"), std::string::npos) << run.log;
}

TEST_F(JavaHostStartUp, AZeroSurfaceFailsTheLaunchVisiblyAndFramesGoOn) {
  // The frame becomes 0 x 720, so the launch fails before the SDK set-up, yet the run still gets
  // to its end.
  host.host["width"] = "0";
  JavaHostRun run = host.run();
  EXPECT_EQ(run.status, 0) << run.log;
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.calls.back(), "end");
  EXPECT_FALSE(has(run, "initializeThirdSDK"));
  EXPECT_NE(run.log.find("no design size fits the frame 0 x 720"), std::string::npos) << run.log;
}

TEST_F(JavaHostStartUp, VersionCheckAnswers) {
  struct Case {
    const char* name;
    std::string body;
    const char* press;  // position of the pressed button
    std::vector<std::string> after;  // the calls after the SDK-ready native
    // True where the run has to reach "end"; where it is false, a stray "end" stays in the list
    // and breaks the comparison.
    bool runsOn;
  } cases[] = {
      {"current version", versionFile("1.0.5"), "0", {}, true},
      {"maintenance", versionFile("1.0.5", true), "0", {"showDialogWithBlock 提示|服务器维护中，请稍后片刻|OK:0"}, false},
      {"new client, yes",
       versionFile("1.0.6"),
       "0",
       {"showDialogWithBlock 提示|客户端找到新的版本，请更新后在登陆游戏|YES:2,NO:3", "openURL http://127.0.0.1/client.apk"},
       true},
      {"new client, no",
       versionFile("1.0.6"),
       "1",
       {"showDialogWithBlock 提示|客户端找到新的版本，请更新后在登陆游戏|YES:2,NO:3"},
       false},
      {"not JSON", "<html>", "0", {"showDialogWithBlock 提示|网络链接失败|OK:0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.body);
    // Peer and host are shared by the cases, so the requests of the case before are dropped here.
    peer.clearRequests();
    // Buttons are counted from 0, so "1" presses the second one, NO:3.
    host.host["dialogPress"] = c.press;
    JavaHostRun run = host.run();
    EXPECT_EQ(run.status, 0) << run.log;
    expectSetupFirst(run);
    ASSERT_GE(run.calls.size(), 4u);
    EXPECT_EQ(run.calls[3], "native initThirdSDKSuccessed");
    // The first four calls are the same in each case and are left out; the size check above keeps
    // begin() + 4 in range.
    std::vector<std::string> after(run.calls.begin() + 4, run.calls.end());
    if (c.runsOn) {
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after.back(), "end");
      after.pop_back();
    }
    EXPECT_EQ(after, c.after);
    // Exactly one request is expected, also when the answer cannot be parsed, so a bad answer must
    // not lead to a second try.
    EXPECT_EQ(peer.requests(), std::vector<std::string>{"GET /version.ver 200"});
  }
}

}  // namespace
