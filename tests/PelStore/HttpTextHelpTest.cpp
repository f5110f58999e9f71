// The text fetcher against the loopback HTTP peer: reuse of the kept body, forced fetches,
// failures that fire nothing, and a handler that lets the fetcher go while it is told.
#include <gtest/gtest.h>
#include <chrono>
#include "PelStore/CHttpTextHelp.h"
#include "config/ClientSettings.h"
#include "engine/ReleasePool.h"
#include "fixtures/RecordingScriptEngine.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"

using namespace zortest;

namespace {

struct Listener : eng::Object {
  std::vector<std::string> texts;
  CHttpTextHelp* dropOnCall = nullptr;
  void got(const char* text) {
    texts.push_back(text ? text : "(null)");
    if (dropOnCall) {
      dropOnCall->release();
      dropOnCall = nullptr;
    }
  }
};

class HttpTextHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(peer.started());
    engine = RecordingScriptEngine::install();
    help = CHttpTextHelp::create((peer.baseAddress() + "/notice.json").c_str());
    help->retain();
    help->RegisterControlHandle(HttpEvent_GetText, &listener, &Listener::got);
  }
  void TearDown() override {
    if (help) help->release();
    eng::ReleasePool::current().drain();
  }
  void serve(const std::string& body) { writeFile(root.file("notice.json"), body); }
  size_t gets() const {
    size_t n = 0;
    for (const std::string& r : peer.requests()) n += r.rfind("GET /notice.json", 0) == 0;
    return n;
  }

  TempDir root;
  HttpPeer peer{root.path()};
  RecordingScriptEngine* engine = nullptr;
  Listener listener;
  CHttpTextHelp* help = nullptr;
};

TEST_F(HttpTextHelpTest, KeptBodyIsReusedUntilAForcedFetch) {
  serve("{\"content\":\"公告一\",\"other\":1}");
  ASSERT_TRUE(help->GetUrlText(false));
  ASSERT_TRUE(help->GetUrlText(false));
  EXPECT_EQ(gets(), 1u);
  EXPECT_EQ(listener.texts, (std::vector<std::string>{"公告一", "公告一"}));
  serve("{\"content\":\"second\"}");
  ASSERT_TRUE(help->GetUrlText(true));
  EXPECT_EQ(gets(), 2u);
  EXPECT_EQ(listener.texts.back(), "second");
  // A script handler hears the text too (with the control first when it asks for it).
  help->RegisterControlHandle(HttpEvent_GetText, 77, true);
  ASSERT_TRUE(help->GetUrlText(false));
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].args, (std::vector<std::string>{RecordingScriptEngine::object(help), "S:second"}));
}

TEST_F(HttpTextHelpTest, FailuresFireNothingAndKeepNoBody) {
  struct Case {
    const char* name;
    std::string body;
    std::string rule;
  } cases[] = {
      {"not found", "", "/notice.json status:404"},
      {"server error with a document", "{\"content\":\"x\"}", "/notice.json status:500"},
      {"not JSON", "<html>", ""},
      {"content not a text", "{\"content\":5}", ""},
      {"no content", "{\"text\":\"x\"}", ""},
      {"not an object", "[\"content\"]", ""},
      {"too large", "{\"content\":\"" + std::string(CHttpTextHelp::kMaxBodyBytes, 'a') + "\"}", ""},
      {"nesting past the JSON reader's stack limit", std::string(2000, '['), ""},
  };
  for (const Case& c : cases) {
    serve(c.body);
    peer.setRules(c.rule);
    EXPECT_FALSE(help->GetUrlText(true)) << c.name;
    EXPECT_TRUE(help->body().empty()) << c.name;
  }
  EXPECT_TRUE(listener.texts.empty());
  // After a failure the next unforced call fetches again.
  peer.setRules("");
  serve("{\"content\":\"ok\"}");
  const size_t before = gets();
  EXPECT_TRUE(help->GetUrlText(false));
  EXPECT_EQ(gets(), before + 1);
  help->setUrl("");
  EXPECT_FALSE(help->GetUrlText(true));
  EXPECT_EQ(gets(), before + 1);
}

// A server that stalls fails the fetch by the low-speed limit (its 30 s shortened here).
TEST_F(HttpTextHelpTest, AStallingServerFailsTheFetch) {
  config::ClientSettings::set(config::kDownloadLowSpeedTime, "1");
  serve("{\"content\":\"late\"}");
  for (const char* rule : {"silent", "trickle"}) {
    peer.setRules(std::string("/notice.json ") + rule);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(help->GetUrlText(true)) << rule;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << rule;
  }
  EXPECT_TRUE(listener.texts.empty());
}

TEST_F(HttpTextHelpTest, AHandlerThatDropsTheLastReferenceIsSafe) {
  serve("{\"content\":\"bye\"}");
  eng::ReleasePool::current().drain();  // the test's reference is now the only one
  listener.dropOnCall = help;
  CHttpTextHelp* h = help;
  help = nullptr;  // the listener releases it
  EXPECT_TRUE(h->GetUrlText(false));
  EXPECT_EQ(listener.texts, std::vector<std::string>{"bye"});
}

}  // namespace
