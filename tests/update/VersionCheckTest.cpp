// The client version check over the loopback update server, and what start-up does with each
// result: which dialog the host was asked for (texts, button ids), the download address, the end.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include "GameSource/ZorAlert.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"
#include "platform/android/GameApp.h"
#include "platform/android/OperationPlatform.h"
#include "platform/android/ProcessEnd.h"
#include "update/GameUpdate.h"

namespace {

// Exit codes collected in place of real process ends. It is global because the hook is a plain
// function, which cannot capture the fixture.
std::vector<int> g_ends;
void recordEnd(int code) { g_ends.push_back(code); }

// The arguments are pasted in as raw JSON, so a text has to bring its own quotes. That lets a case
// put the number 105 where a version text belongs.
std::string entry(const char* version, const char* pending, const char* state) {
  return std::string("{\"Version\": ") + version + ", \"PendingVersion\": " + pending + ", \"State\": " + state + "}";
}
std::string body(const std::string& maintaining, const std::string& firstEntry) {
  return "{\"Maintaining\": " + maintaining + ", \"VerData\": [" + firstEntry + "]}";
}

class VersionCheck : public ::testing::Test {
protected:
  // The server must be up before its address is stored, and InitUpdateInfo comes after the
  // settings it is to use. The client is version 1.0.5, which the version cases are built around.
  // The process-end hook keeps a test alive when start-up decides to quit.
  void SetUp() override {
    ASSERT_TRUE(peer.started());
    config::ClientSettings::set(config::kUpdateServerAddress, peer.baseAddress());
    config::ClientSettings::set(config::kClientDownloadAddress, "http://127.0.0.1/client.apk");
    GameUpdate::InitUpdateInfo();
    OperationPlatform::SetVersion("1.0.5");
    OperationPlatform::SetPending(false);
    host.install();
    g_ends.clear();
    ZorSetProcessEndForTests(recordEnd);
  }
  // A null hook takes the recorder out again, so later tests do not write into g_ends.
  void TearDown() override {
    ZorSetProcessEndForTests(nullptr);
    zortest::RecordingHost::uninstall();
  }
  void serve(const std::string& text) { zortest::writeFile(root.file("version.ver"), text); }

  // Must be declared before peer, which is built from its path; being destroyed in reverse order,
  // the server also goes before its folder.
  zortest::TempDir root;
  zortest::HttpPeer peer{root.path()};
  zortest::RecordingHost host;
};

// Maintenance wins over any version. Otherwise a Version equal to 1.0.5 is accepted as not
// pending, and a PendingVersion equal to it is accepted as pending only with State 1. Other
// well-formed answers ask for a new client, even when the client is the older side of neither. A
// wrong type, a missing version, a bad status or an oversized body counts as a network error.
TEST_F(VersionCheck, ResultsOverTheLoopbackServer) {
  const std::string ok = entry("\"1.0.5\"", "\"1.1.0\"", "0");
  struct Case {
    const char* name;
    std::string body;
    const char* rule;  // the server's rule for /version.ver ("" serves the file)
    int result;
    bool pending;
  } cases[] = {
      {"current", body("false", ok), "", AppCheckResult_Ok, false},
      {"maintenance even when current", body("true", ok), "", AppCheckResult_Maintenance, false},
      {"pending version accepted with state", body("false", entry("\"1.0.4\"", "\"1.0.5\"", "1")), "",
       AppCheckResult_Ok, true},
      {"pending version ignored without state", body("false", entry("\"1.0.4\"", "\"1.0.5\"", "0")), "",
       AppCheckResult_NewClientRequired, false},
      {"state absent counts as 0", "{\"VerData\": [{\"Version\": \"1.0.4\", \"PendingVersion\": \"1.0.5\"}]}", "",
       AppCheckResult_NewClientRequired, false},
      {"newer client", body("false", entry("\"1.0.6\"", "\"1.1.0\"", "1")), "", AppCheckResult_NewClientRequired,
       false},
      {"404 with a valid body", body("false", ok), "status:404", AppCheckResult_NetworkError, false},
      {"not JSON", "<html>maintenance</html>", "", AppCheckResult_NetworkError, false},
      {"root is an array", "[1, 2]", "", AppCheckResult_NetworkError, false},
      {"VerData is an object", "{\"VerData\": {\"Version\": \"1.0.5\"}}", "", AppCheckResult_NetworkError, false},
      {"VerData empty", "{\"VerData\": []}", "", AppCheckResult_NetworkError, false},
      {"entry is a number", "{\"VerData\": [7]}", "", AppCheckResult_NetworkError, false},
      {"Version is a number", body("false", entry("105", "\"1.1.0\"", "0")), "", AppCheckResult_NetworkError, false},
      {"PendingVersion missing", "{\"VerData\": [{\"Version\": \"1.0.5\"}]}", "", AppCheckResult_NetworkError, false},
      {"Maintaining is a text", body("\"yes\"", ok), "", AppCheckResult_NetworkError, false},
      {"State is a text", body("false", entry("\"1.0.4\"", "\"1.0.5\"", "\"1\"")), "", AppCheckResult_NetworkError,
       false},
      {"body past the cap", std::string(GameUpdate::kMaxVersionBody + 1, ' ') + body("false", ok), "",
       AppCheckResult_NetworkError, false},
      {"nesting past the JSON reader's stack limit", std::string(2000, '['), "", AppCheckResult_NetworkError, false},
  };
  for (const Case& c : cases) {
    serve(c.body);
    // An empty rule clears the one from the case before. For the 404 case the line becomes
    // "/version.ver status:404".
    peer.setRules(std::string(c.rule).empty() ? "" : std::string("/version.ver ") + c.rule + "\n");
    // Starting from the opposite value makes both outcomes visible: an Ok result has to overwrite
    // it, and any other has to leave it alone. "current" starts at true and must end at false.
    OperationPlatform::SetPending(!c.pending);  // written only for result 0
    EXPECT_EQ(GameUpdate::CheckUpdateApplication(), c.result) << c.name;
    if (c.result == AppCheckResult_Ok) EXPECT_EQ(OperationPlatform::IsPending(), c.pending) << c.name;
    else EXPECT_EQ(OperationPlatform::IsPending(), !c.pending) << c.name;
  }
  // Exactly one request per case, so a failed check is not tried again.
  EXPECT_EQ(peer.requests().size(), sizeof cases / sizeof cases[0]);
  EXPECT_EQ(peer.requests().front(), "GET /version.ver 200");
}

TEST_F(VersionCheck, ServerDownIsANetworkError) {
  // Relies on nothing listening at this loopback port. InitUpdateInfo runs again because SetUp has
  // already run it with the working server's address.
  config::ClientSettings::set(config::kUpdateServerAddress, "http://127.0.0.1:9");
  GameUpdate::InitUpdateInfo();
  EXPECT_EQ(GameUpdate::CheckUpdateApplication(), AppCheckResult_NetworkError);
}

// A server that accepts and then sends nothing, or one byte every two seconds, fails the check
// by the low-speed limit (its 30 s shortened here) instead of holding start-up for ever.
TEST_F(VersionCheck, AStallingServerIsANetworkError) {
  config::ClientSettings::set(config::kDownloadLowSpeedTime, "1");
  serve(body("false", entry("\"1.0.5\"", "\"1.1.0\"", "0")));
  // "silent" covers a server that sends no data at all; "trickle" covers one that keeps sending,
  // which a timeout on idle time alone might never end.
  for (const char* rule : {"silent", "trickle"}) {
    peer.setRules(std::string("/version.ver ") + rule + "\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GameUpdate::CheckUpdateApplication(), AppCheckResult_NetworkError) << rule;
    // Eight seconds leaves room for a slow machine but is well under the usual 30, so the test
    // passes only if the shortened limit is used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << rule;
  }
}

// Each result leads to one dialog, and its answer decides between opening the download address and
// ending the process. Only YES opens the address, and then the process is left running.
TEST_F(VersionCheck, StartUpActsOnEachResult) {
  struct Case {
    const char* name;
    int result;
    int answer;  // the host's blocking dialog answers this button id
    std::vector<std::string> labels;
    const char* message;
    std::vector<std::string> calls;
    bool ends;
  } cases[] = {
      {"network error", AppCheckResult_NetworkError, BUTTONID_OK, {"OK"}, "网络链接失败", {}, true},
      {"maintenance", AppCheckResult_Maintenance, BUTTONID_OK, {"OK"}, "服务器维护中，请稍后片刻", {}, true},
      {"new client, yes", AppCheckResult_NewClientRequired, BUTTONID_YES, {"YES", "NO"},
       "客户端找到新的版本，请更新后在登陆游戏", {"openURL http://127.0.0.1/client.apk"}, false},
      {"new client, no", AppCheckResult_NewClientRequired, BUTTONID_NO, {"YES", "NO"},
       "客户端找到新的版本，请更新后在登陆游戏", {}, true},
      // A host that answers 0 (what a missing method gave) is no YES.
      {"new client, answer 0", AppCheckResult_NewClientRequired, 0, {"YES", "NO"},
       "客户端找到新的版本，请更新后在登陆游戏", {}, true},
  };
  for (const Case& c : cases) {
    // The recorders are shared by all rounds, so what an earlier case left must be cleared before
    // counting.
    host.dialogs.clear();
    host.calls.clear();
    g_ends.clear();
    // Set before the callback, because the dialog blocks and its answer is used within the same
    // call.
    host.answer = c.answer;
    GameApp::OnCheckApplicationCallback(c.result);
    ASSERT_EQ(host.dialogs.size(), 1u) << c.name;
    EXPECT_EQ(host.dialogs[0].title, "提示") << c.name;
    EXPECT_EQ(host.dialogs[0].message, c.message) << c.name;
    EXPECT_EQ(host.dialogs[0].labels, c.labels) << c.name;
    EXPECT_EQ(host.calls, c.calls) << c.name;
    // An end means exactly one call with code 0; otherwise there must be none.
    EXPECT_EQ(g_ends, c.ends ? std::vector<int>{0} : std::vector<int>{}) << c.name;
  }
  host.dialogs.clear();
  g_ends.clear();
  // A result outside the known ones is ignored: no dialog and no end.
  GameApp::OnCheckApplicationCallback(7);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_TRUE(g_ends.empty());
}

TEST_F(VersionCheck, AsynchronousResultArrivesInALaterFrameOnce) {
  serve(body("true", entry("\"1.0.5\"", "\"1.1.0\"", "0")));
  // Static, so the lambda can reach it without a capture. It is cleared because a repeated run in
  // the same process would find the old results.
  static std::vector<int> results;
  results.clear();
  GameUpdate::shared()->AsyncCheckUpdateApplication([](int result) { results.push_back(result); });
  // The per-frame update, as each frame runs it.
  for (int i = 0; i < 500 && results.empty(); ++i) {
    // The callback is delivered from update(), so waiting alone would never bring it. Up to 500
    // rounds of 10 ms give the check about five seconds.
    GameUpdate::shared()->update(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Further updates after the first delivery would expose a result handed out twice.
  for (int i = 0; i < 3; ++i) GameUpdate::shared()->update(1.0f / 60);
  EXPECT_EQ(results, std::vector<int>{AppCheckResult_Maintenance});
}

}  // namespace
