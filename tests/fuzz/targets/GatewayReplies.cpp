// A payment gateway's reply body: read by the gateway's own parser and handed to the store, as
// the gateway's worker and the frame step do with what the server sent.
#include <memory>
#include "PelStore/GatewayWork.h"
#include "PelStore/StoreManager.h"
#include "engine/ReleasePool.h"
#include "fixtures/RecordingScriptEngine.h"
#include "fuzz/FuzzTarget.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      R"({"action":1,"status":0,"tradeno":"T20261227"})",
      R"({"action":1,"status":"0","tradeno":7})",
      R"({"action":"1","status":[0]})",
      R"({"GWR":1,"action":0})",
      R"({"GWR":"x"})",
      R"([1,2,{"action":2}])",
      R"({"action":4,"status":0})",
      R"({"action":1e40,"status":-1e40})",
      "not json",
  };
}

void one(const uint8_t* data, size_t size) {
  zortest::RecordingScriptEngine::install();
  std::unique_ptr<Json::Value> reply(GatewayWork::parseReply(std::string(reinterpret_cast<const char*>(data), size)));
  StoreManager* store = StoreManager::create();
  store->RegisterResultHandle(7);
  store->AddProduct(0, "gems", "60 gems", "", 6.0);
  if (reply) store->OnResult(*reply);
  StoreManager::release();
  eng::ReleasePool::current().drain();
  eng::ScriptEngineManager::shared()->removeScriptEngine();
}

}  // namespace

ZOR_FUZZ_TARGET(GatewayReplies, seeds, one)
