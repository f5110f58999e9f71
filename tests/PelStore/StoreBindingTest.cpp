// The store, its parameters and the text fetcher reached from Lua through the bindings.
#include <gtest/gtest.h>
#include <tolua++.h>
#include "PelStore/StoreManager.h"
#include "PelStore/StoreParam.h"
#include "engine/Director.h"
#include "engine/ReleasePool.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/SpyLuaEngine.h"

namespace {

class StoreBinding : public zortest::SpyLuaEngineTest {};

TEST_F(StoreBinding, ScriptsConfigureTheStoreAndHearItsOutcome) {
  zortest::RecordingHost host;
  host.install();
  EXPECT_EQ(luatest::run(L, R"(
    param = StoreParam:create()
    local p = param
    p:AddParam("GatewayUrl", "http://127.0.0.1:9/gw")
    p:AddParamInt("StoreType", 5)
    p:AddParamDouble("Price", 6)
    price = p:GetParam("Price")
    missing = p:GetParamInt("Nothing")
    local s = StoreManager:create()
    started = s:Startup(p)
    s:SetUserInfo(3, 4, 5)
    s:setUserName("name")
    s:AddProduct(7, "a", "b", "c", 1.5)
    s:RegisterResultHandle(function(state, trade) heard = state .. " " .. trade end)
    bought = s:RequestBuyProduct(7)
    unknown = s:RequestBuyProduct(8)
  )"), "");
  // AddParamDouble stores 6 as the text 6.000000, a key that was never set reads as 0, and product
  // 8 was never added, so buying it gives false.
  EXPECT_EQ(luatest::eval(L, "{price, missing, started, bought, unknown}"), "{1=6.000000,2=0,3=true,4=true,5=false}");
  // Server id 3 plus user id 5 makes 8; the account id 4 in between would change the sum if the
  // arguments were mixed up.
  EXPECT_EQ(luatest::eval(L, "StoreManager:shared():GetServerID() + StoreManager:shared():GetUserID()"), "8");
  ASSERT_EQ(host.payments.size(), 1u);
  EXPECT_EQ(host.payments[0], "3 name c a 1.5");
  // The script joins trade with "..", which Lua refuses for a nil value, so a null trade number
  // has to arrive as the text "nil".
  StoreManager::shared()->OnPaymentResult(TransactioResult_PaymentCancelled, nullptr, nullptr);
  EXPECT_EQ(luatest::eval(L, "heard"), "3 nil");
  EXPECT_EQ(luatest::run(L, "StoreManager:release()"), "");
  EXPECT_EQ(luatest::eval(L, "StoreManager:shared()"), "nil");
  EXPECT_EQ(luatest::eval(L, "CHttpTextHelp:create(''):GetUrlText()"), "false");
  EXPECT_EQ(luatest::eval(L, "CHttpTextHelp.new"), "nil");
  // Scripts have no way to free a parameter set (the store keeps nothing of it): the test does.
  lua_getglobal(L, "param");
  // The script left param global so that it can be found here. Its userdata still points at the
  // freed object, so no later script may use it.
  delete static_cast<StoreParam*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  zortest::RecordingHost::uninstall();
  // A channel purchase pauses the director, which is shared, so the pause would carry over into
  // later tests.
  eng::Director::shared()->resume();
}

}  // namespace
