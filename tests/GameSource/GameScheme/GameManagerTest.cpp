// The game manager's logic half: the handler switch at the frame boundary, the ownership it
// takes over, scripts that switch again from inside the switch, and the database copy.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "GameSource/GameLogic/LogicHandler.h"
#include "GameSource/GameScheme/GameManager.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "fixtures/CipherDatabase.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/TempDir.h"
#include "sqlite/SqliteDatabase.h"
#include "support/FileSystem.h"

namespace {

using Journal = std::vector<std::string>;

// Writes "enter A", "close A", "update A", "gone A" to the journal; a hook may act from inside.
class RecordingLogic : public CLogicHandler {
public:
  RecordingLogic(std::string name, Journal& journal) : CLogicHandler(Logic_Update), m_name(std::move(name)), m_journal(journal) {}
  ~RecordingLogic() override { m_journal.push_back("gone " + m_name); }
  void OnEnter() override { note("enter", onEnter); }
  void OnClose() override { note("close", onClose); }
  void update(float) override { note("update", onUpdate); }

  std::function<void()> onEnter, onClose, onUpdate;

private:
  void note(const char* what, const std::function<void()>& hook) {
    m_journal.push_back(std::string(what) + " " + m_name);
    if (hook) hook();
  }
  std::string m_name;
  Journal& m_journal;
};

class GameManagerSwitch : public ::testing::Test {
public:  // the cases' arrangements reach in
  void SetUp() override { manager = new CGameManager(); }
  void TearDown() override {
    if (manager) manager->release();
  }
  // A new handler with the one reference its factory would hand the caller.
  RecordingLogic* make(const char* name) {
    auto* logic = new RecordingLogic(name, journal);
    handlers[name] = logic;
    return logic;
  }
  // The journal since the last call.
  Journal take() {
    Journal out;
    out.swap(journal);
    return out;
  }

  CGameManager* manager = nullptr;
  Journal journal;
  std::map<std::string, RecordingLogic*> handlers;
};

TEST_F(GameManagerSwitch, TheFirstHandlerIsEnteredAtOnceAndThenOnlyUpdated) {
  RecordingLogic* a = make("A");
  manager->runLogic(a);
  EXPECT_EQ(take(), (Journal{"enter A"}));
  EXPECT_EQ(manager->getCurrLogicHandle(), a);
  manager->update(0.016f);
  manager->update(0.016f);
  EXPECT_EQ(take(), (Journal{"update A", "update A"}));
  EXPECT_EQ(a->retainCount(), 1u);  // the caller's reference, now the manager's
  manager->runLogic(nullptr);
  manager->runLogic(a);  // already current
  manager->update(0.016f);
  EXPECT_EQ(take(), (Journal{"update A"}));
}

TEST_F(GameManagerSwitch, ASecondSwitchBeforeTheFrameReleasesTheFirstWithoutEnteringIt) {
  manager->runLogic(make("A"));
  take();
  manager->runLogic(make("B"));
  manager->runLogic(make("C"));
  EXPECT_EQ(take(), (Journal{"gone B"}));
  manager->runLogic(handlers["C"]);  // already waiting: nothing, and no second take-over
  EXPECT_EQ(manager->getCurrLogicHandle(), handlers["A"]);
  manager->update(0.016f);
  EXPECT_EQ(take(), (Journal{"close A", "gone A", "enter C", "update C"}));
  EXPECT_EQ(manager->getCurrLogicHandle(), handlers["C"]);
  EXPECT_EQ(handlers["C"]->retainCount(), 1u);
  manager->release();
  manager = nullptr;
  EXPECT_EQ(take(), (Journal{"gone C"}));  // given back, not closed
}

TEST_F(GameManagerSwitch, TheFrameStepRunsFromTheDirectorsScheduler) {
  manager->runLogic(make("A"));
  manager->runLogic(make("B"));
  take();
  eng::Director::shared()->getScheduler()->update(0.016f);
  EXPECT_EQ(take(), (Journal{"close A", "gone A", "enter B", "update B"}));
}

// Scripts may call runLogic from the callbacks the switch makes.
TEST_F(GameManagerSwitch, SwitchingFromInsideTheSwitch) {
  struct Case {
    const char* name;
    std::function<void(GameManagerSwitch&)> arrange;  // with A current and B waiting
    Journal frame1, frame2;
  };
  const Case cases[] = {
      {"OnClose of the old asks for D: D replaces B",
       [](GameManagerSwitch& t) { t.handlers["A"]->onClose = [&t] { t.manager->runLogic(t.make("D")); }; },
       {"close A", "gone B", "gone A", "enter D", "update D"},
       {"update D"}},
      {"OnClose of the old asks for itself and for B: nothing changes",
       [](GameManagerSwitch& t) {
         t.handlers["A"]->onClose = [&t] {
           t.manager->runLogic(t.handlers["A"]);
           t.manager->runLogic(t.handlers["B"]);
         };
       },
       {"close A", "gone A", "enter B", "update B"},
       {"update B"}},
      {"OnEnter of the new asks for D: D waits for the next frame",
       [](GameManagerSwitch& t) { t.handlers["B"]->onEnter = [&t] { t.manager->runLogic(t.make("D")); }; },
       {"close A", "gone A", "enter B", "update B"},
       {"close B", "gone B", "enter D", "update D"}},
      {"update of the new asks for itself: ignored",
       [](GameManagerSwitch& t) { t.handlers["B"]->onUpdate = [&t] { t.manager->runLogic(t.handlers["B"]); }; },
       {"close A", "gone A", "enter B", "update B"},
       {"update B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->runLogic(make("A"));
    manager->runLogic(make("B"));
    c.arrange(*this);
    take();
    manager->update(0.016f);
    EXPECT_EQ(take(), c.frame1);
    manager->update(0.016f);
    EXPECT_EQ(take(), c.frame2);
    manager->release();
    manager = new CGameManager();
    take();
  }
}

// The bundle's database: a real enciphered file made by the codec's own command line.
class GameDatabase : public ::testing::Test {
protected:
  static constexpr const char* kKey = "x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'";

  void SetUp() override {
    static const std::string bytes = zortest::cipherDatabaseBytes(
        kKey,
        "CREATE TABLE hero(id INTEGER PRIMARY KEY, name TEXT);\n"
        "INSERT INTO hero VALUES (1, 'Ayla'), (2, 'Bram');\n"
        "CREATE TABLE art(data BLOB);\n"
        "INSERT INTO art VALUES (randomblob(20000));");
    ASSERT_FALSE(bytes.empty());
    resources = zortest::MemoryResources::install();
    resources->files["data/zorgamedata.db"] = bytes;
  }
  void TearDown() override { zortest::MemoryResources::uninstall(); }
  static std::string target() { return GetCachePath() + "ZorGameData.db"; }
  static bool targetExists() { return FileInfo(target().c_str()).IsExists(); }

  zortest::ScopedWritableDir writable;  // no Cache/ directory yet, as at the first start
  zortest::MemoryResources* resources = nullptr;
};

TEST_F(GameDatabase, TheCopyIsTheResourceByteForByteAndOpensWithItsKey) {
  CSqliteDatabase* db = CGameManager::createDatabse("Data/ZorGameData.db", kKey);
  ASSERT_NE(db, nullptr) << CSqliteDatabase::GetLastError();
  EXPECT_EQ(zortest::readFile(target()), resources->files["data/zorgamedata.db"]);
  EXPECT_EQ(db->ExecuteScalar("SELECT count(*) FROM hero"), 2);
  db->Close();
}

TEST_F(GameDatabase, FailuresGiveNullAndLeaveNoFile) {
  struct Case {
    const char* name;
    const char* resource;
    const char* key;
  } cases[] = {
      {"missing resource", "Data/Nothing.db", kKey},
      {"wrong key", "Data/ZorGameData.db", "x'00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF'"},
      {"no key for an enciphered file", "Data/ZorGameData.db", ""},
      {"null resource path", nullptr, kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zortest::writeFile(target(), "an old copy");
    EXPECT_EQ(CGameManager::createDatabse(c.resource, c.key), nullptr);
    EXPECT_FALSE(targetExists());
  }
}

TEST_F(GameDatabase, ACopyCutShortGivesNullAndNoFile) {
  // Writes past the file-size limit fail as on a full disk, for root too.
  ASSERT_GT(resources->files["data/zorgamedata.db"].size(), 16384u);
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 8192;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  CSqliteDatabase* db = CGameManager::createDatabse("Data/ZorGameData.db", kKey);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(db, nullptr);
  EXPECT_FALSE(targetExists());
}

TEST_F(GameDatabase, AnUnwritableCacheDirectoryGivesNull) {
  // A file where the directory should be stops root as well as anyone else.
  zortest::writeFile(writable.path() + "Cache", "not a directory");
  EXPECT_EQ(CGameManager::createDatabse("Data/ZorGameData.db", kKey), nullptr);
  EXPECT_FALSE(targetExists());
}

}  // namespace
