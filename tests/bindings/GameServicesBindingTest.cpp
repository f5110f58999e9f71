// The game manager, the user configuration, alerts and notifications as the scripts reach them.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <lua.hpp>
#include <tolua++.h>
#include "GameSource/GameLogic/LogicHandler.h"
#include "GameSource/GameScheme/GameManager.h"
#include "GameSource/GameUserConfig.h"
#include "config/ClientSettings.h"
#include "engine/ReleasePool.h"
#include "fixtures/CipherDatabase.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/SpyLuaEngine.h"
#include "fixtures/TempDir.h"
#include "sqlite/SqliteDatabase.h"
#include "support/FileSystem.h"

namespace {

using GameServicesBinding = zortest::SpyLuaEngineTest;

// Runs script snippets against the bound game services and checks the outcome from both the script
// and the C++ side. Each snippet runs in the fixture's Lua state, where luatest::run gives an
// empty string on success and the error text otherwise; values a snippet leaves in globals are
// read back with luatest::eval. The manager, the installed host and resources, and the client
// settings are shared by the whole process, so tests undo what they set there before they end.
TEST_F(GameServicesBinding, TheManagerTakesOverTheScriptsLogicObject) {
  CGameManager* manager = CGameManager::shread();
  ASSERT_EQ(luatest::run(L,
                         "manager = CGameManager:shread()\n"
                         "manager:runLogic(CLoginLogic:create())\n"
                         "current = manager:getCurrLogicHandle()\n"
                         "manager:setReplaceSceneHandle(function() end)"),
            "");
  CLogicHandler* current = manager->getCurrLogicHandle();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(luatest::eval(L, "current:getType()"), "1");  // Logic_Login, with its own methods
  EXPECT_EQ(luatest::eval(L, "current.Connect ~= nil"), "true");
  // The script's value does not count as an owner: the manager holds the single reference, so
  // switching logic destroys the object.
  EXPECT_EQ(current->retainCount(), 1u);
  EXPECT_GT(manager->getReplaceSceneHandle(), 0);
  // Zero means no handler, so this takes the script function off the shared manager.
  manager->setReplaceSceneHandle(0);

  // Switched away at the next frame, the login object goes and the script's value goes stale.
  manager->runLogic(new CLogicHandler(Logic_Update));
  manager->update(0.016f);
  // The stale value must raise a script error rather than reach the destroyed object.
  EXPECT_NE(luatest::run(L, "current:getType()").find("invalid 'self'"), std::string::npos);
}

TEST_F(GameServicesBinding, TheDatabaseCopyIsCalledOnTheClassTable) {
  zortest::ScopedWritableDir writable;
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  // The key is in lower case while the scripts ask for Data/ZorGameData.db, so the lookup has to
  // ignore case.
  resources->files["data/zorgamedata.db"] = zortest::cipherDatabaseBytes(
      "secret", "CREATE TABLE city(id INTEGER); INSERT INTO city VALUES (1), (2), (3);");
  ASSERT_FALSE(resources->files["data/zorgamedata.db"].empty());
  // A missing database is an ordinary result, nil, and not a script error.
  EXPECT_EQ(luatest::eval(L, "CGameManager:createDatabse('Data/None.db', '')"), "nil");
  // Called with a dot, the path lands in the place of the class table, and the binding rejects the
  // call with an error naming the method.
  EXPECT_NE(luatest::run(L, "CGameManager.createDatabse('Data/ZorGameData.db', 'secret')").find("createDatabse"),
            std::string::npos);
  // The database stays local and is closed by the snippet; `cities` is a global so that it can be
  // read afterwards.
  ASSERT_EQ(luatest::run(L,
                         "local db = CGameManager:createDatabse('Data/ZorGameData.db', 'secret')\n"
                         "cities = db:ExecuteScalar('SELECT count(*) FROM city')\n"
                         "db:Close()"),
            "");
  EXPECT_EQ(luatest::eval(L, "cities"), "3");
  zortest::MemoryResources::uninstall();
}

TEST_F(GameServicesBinding, UserConfigurationThroughTheScripts) {
  zortest::ScopedWritableDir writable;
  ASSERT_EQ(luatest::run(L,
                         "local c = CGameUserConfig:shared()\n"
                         "c:loadConfig('ScriptConfig.xml')\n"
                         "c:setInt('Sound', 'volume', 70)\n"
                         "c:setBoolen('Sound', 'muted', true)\n"
                         "c:setDouble('Sound', 'balance', 0.25)\n"
                         "c:setText('Account', 'name', 'hero')\n"
                         "volume = c:getInt('Sound', 'volume', 80)\n"
                         "missing = c:getInt('Sound', 'pitch', 80)\n"
                         "muted = c:getBoolen('Sound', 'muted')\n"
                         "balance = c:getDouble('Sound', 'balance', 1.0)\n"
                         "name = c:getText('Account', 'name')\n"
                         "none = c:getText('Account', 'nothing')"),
            "");
  // The pitch was never set, so its default of 80 comes back, while the stored volume of 70 wins
  // over the same default. The sixth entry is absent because a missing text is nil.
  EXPECT_EQ(luatest::eval(L, "{volume, missing, muted, balance, name, none}"), "{1=70,2=80,3=true,4=0.25,5=hero}");
  // A second object reads the file afresh, which shows that the setters wrote it without a
  // separate save call. The default of 0 would reveal a lost value.
  CGameUserConfig reread;
  reread.loadConfig("ScriptConfig.xml");
  EXPECT_EQ(reread.getInt("Sound", "volume", 0), 70);
}

TEST_F(GameServicesBinding, AlertsAndNotificationsThroughTheScripts) {
  zortest::RecordingHost host;
  host.install();
  // The standard buttons take their labels from the device language, so it is fixed to get OK and
  // Cancel.
  config::ClientSettings::set(config::kDeviceLanguage, "en");
  // The host gives this answer to each dialog, which is why both Show calls return 3.
  host.answer = 3;
  // Adding the same button id twice is refused the second time, and button 7 is removed before the
  // alert is shown, so only Stay reaches the host.
  ASSERT_EQ(luatest::run(L,
                         "local a = ZorAlert:create(ALERT_WARNING, 'Leave?', 'The battle is lost.')\n"
                         "added = a:AddButton(BUTTONID_NO, 'Stay')\n"
                         "again = a:AddButton(BUTTONID_NO, 'Stay')\n"
                         "a:AddButton(7, 'Later', ALERT_BUTTON_ESCAPE)\n"
                         "a:RemoveButton(7)\n"
                         "has = a:HasButton(7)\n"
                         "pressed = ZorAlert:Show(a)\n"
                         "standard = ZorAlert:Show(ALERT_ERROR, ALERT_BUTTON_OKCANCEL, 'T', 'M')\n"
                         "ZorNotificationCenter:addNotify(4, 'Troops', 'ready', 600)\n"
                         "ZorNotificationCenter:cancelNotify(4)\n"
                         "ZorNotificationCenter:clearAll()"),
            "");
  EXPECT_EQ(luatest::eval(L, "{added, again, has, pressed, standard}"), "{1=true,2=false,3=false,4=3,5=3}");
  ASSERT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(host.dialogs[0].labels, (std::vector<std::string>{"Stay"}));
  EXPECT_EQ(host.dialogs[1].labels, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"add 4 Troops|ready 600", "cancel 4", "clear"}));
  // A host that cannot show a dialog makes the alert answer -1, which no longer depends on the
  // prepared answer of 3.
  host.hasDialog = false;
  EXPECT_EQ(luatest::eval(L, "ZorAlert:SimpleShow('T', 'M')"), "-1");
  zortest::RecordingHost::uninstall();
  config::ClientSettings::unset(config::kDeviceLanguage);
}

}  // namespace
