/*
 * Puts screens on the director's stage, hands control from one logic handler to the next, and
 * unpacks the game database. Both scene paths go through sceneFor, putOnStage and becomeCurrent,
 * in that order, and stop before the stage is touched when there is nothing to show. Handlers move
 * from the waiting slot to the current one in update, and each slot owns one reference. Handler
 * callbacks may call back into the manager, so slots and flags are set before such a call and an
 * extra reference is held during it.
 */
#include "GameSource/GameScheme/GameManager.h"
#include <string>
#include "GameSource/GameLogic/LogicHandler.h"
#include "GameSource/GameScheme/GameScheme.h"
#include "GameUI/RunningNode.h"
#include "GameUI/ZorDragControl.h"
#include "GameSource/GameScheme/TimerCooldown.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "sqlite/SqliteDatabase.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/Log.h"

const char* const CGameManager::DatabaseFileName = "ZorGameData.db";

CGameManager* CGameManager::shread() {
  // The function given to setRunningNodeSource calls shread() itself, so it must not run until
  // this initialisation has finished; entering it again from inside is undefined.
  static CGameManager* instance = [] {
    CGameManager* manager = new CGameManager();
    manager->init();
    // Windows shown "in the screen" go onto the game scene now running.
    zorui::setRunningNodeSource([]() -> eng::Node* { return CGameManager::shread()->getCurrRunNode(); });
    return manager;
  }();
  return instance;
}

CGameManager::CGameManager() {
  m_cooldown = CTimerCooldown::shread();
  CSqliteDatabase::Initialize();
  eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
}

CGameManager::~CGameManager() {
  eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  CLogicHandler* current = m_currentLogic;
  CLogicHandler* pending = m_pendingLogic;
  // Both slots are emptied before the releases, so code run by a handler's destruction finds no
  // dangling pointer here. SQLite stops last, after those handlers have been let go.
  m_currentLogic = m_pendingLogic = nullptr;
  if (pending) pending->release();
  if (current) current->release();
  CSqliteDatabase::Shutdown();
}

void CGameManager::runScheme(const char* name) { runScheme(CGameScheme::createScheme(name)); }

CGameScene* CGameManager::sceneFor(CGameScheme* scheme) {
  if (!scheme) return nullptr;
  CGameScene* current = m_currentScene.get();
  // Null means "nothing to do" to both callers, for a missing scheme as well as for the one
  // already shown.
  if (current && current->getScheme() == scheme) return nullptr;
  // Purging before the new scene is created keeps the purge away from what that scene loads.
  eng::Director::shared()->purgeCachedData();
  return CGameScene::create(scheme);
}

// Starting needs an empty stage: the director switches scenes only at the next frame, so a
// scene handed to it this frame counts as well as the running one.
static void putOnStage(eng::Scene* scene) {
  eng::Director* director = eng::Director::shared();
  if (director->getSceneCount() == 0 && !director->getRunningScene())
    director->runWithScene(scene);
  else
    director->replaceScene(scene);
}

void CGameManager::becomeCurrent(CGameScene* scene) {
  m_currentScene = scene;
  CZorDragManager::shread()->setMainScene(scene);
}

void CGameManager::runScheme(CGameScheme* scheme) {
  CGameScene* scene = sceneFor(scheme);
  if (!scene) return;
  putOnStage(scene);
  becomeCurrent(scene);
}

void CGameManager::runSchemeTransition(CGameScheme* scheme, GameSceneTransition transition) {
  CGameScene* scene = sceneFor(scheme);
  if (!scene) return;
  eng::TransitionScene* wrapped = createTransition(transition, 1.0f, scene);
  // Leaving here keeps both the stage and m_currentScene as they were.
  if (!wrapped) return;
  putOnStage(wrapped);
  // The inner scene is recorded, not the transition around it, since sceneFor later compares its
  // scheme.
  becomeCurrent(scene);
}

void CGameManager::runLogic(CLogicHandler* handler) {
  if (!handler || handler == m_currentLogic || handler == m_pendingLogic) return;
  if (m_currentLogic) {
    // With A current, posting B and then C releases B, and only C is entered at the next update.
    // Slot and flag are set before the release, so code that it triggers sees C waiting.
    CLogicHandler* replaced = m_pendingLogic;
    m_pendingLogic = handler;
    m_switchPending = true;
    if (replaced) replaced->release();  // never entered, so never closed
    return;
  }
  // The slot is filled before OnEnter, so a runLogic call from inside OnEnter queues its handler
  // instead of entering it on top of this one.
  m_currentLogic = handler;
  eng::Retained keep(handler);
  handler->OnEnter();
}

void CGameManager::update(float dt) {
  if (m_switchPending) {
    // The old handler stays current while it closes, so a runLogic from OnClose only replaces
    // the waiting handler; the waiting one is taken out of its slot before it is entered.
    if (CLogicHandler* old = m_currentLogic) {
      {
        // The extra reference keeps the handler alive until OnClose has returned, even if a script
        // drops its own meanwhile.
        eng::Retained keep(old);
        old->OnClose();
      }
      m_currentLogic = nullptr;
      old->release();
    }
    CLogicHandler* next = m_pendingLogic;
    m_pendingLogic = nullptr;
    // Cleared before OnEnter: a switch asked for there sets it again and is carried out in the
    // next frame.
    m_switchPending = false;
    m_currentLogic = next;
    if (next) {
      eng::Retained keep(next);
      next->OnEnter();
    }
  }
  // The slot is read afresh, so a handler entered above gets its first update in the same frame.
  if (CLogicHandler* current = m_currentLogic) {
    eng::Retained keep(current);
    current->update(dt);
  }
  // Cooldowns advance even when no handler is current.
  m_cooldown->updateTimer();
}

namespace {

// The resource's bytes into a new file; false (and no file) when any of it fails.
bool copyResource(ResourceStream* stream, const std::string& path) {
  const void* bytes = stream->data();
  const unsigned size = stream->getSize();
  // Null data with size zero is accepted and gives an empty file; only missing bytes of a
  // non-empty resource are an error.
  if (!bytes && size > 0) {
    Dov::XLogError("game database: the resource %s cannot be read", stream->getPath().c_str());
    return false;
  }
  File* file = File::create(path.c_str(), File::OpenMode_Write, 0x8000);
  if (!file) {
    Dov::XLogError("game database: cannot create %s", path.c_str());
    return false;
  }
  const bool written = size == 0 || file->FileWrite(bytes, size) == size;
  // The file is closed even after a failed write, and the result of closing counts too, because
  // buffered data may fail only then. Removal comes after the close.
  const bool closed = file->Close();
  file->release();
  if (written && closed) return true;
  Dov::XLogError("game database: writing %s failed", path.c_str());
  FileSystem::RemoveFile(path.c_str());
  return false;
}

}  // namespace

CSqliteDatabase* CGameManager::createDatabse(const char* resourcePath, const char* key) {
  const std::string directory = GetCachePath();
  const std::string path = directory + DatabaseFileName;
  // The old copy goes first, so a failure further down cannot leave a previous database to be
  // taken for the new one.
  FileSystem::RemoveFile(path.c_str());

  ResourceStream* stream = resourcePath ? ResourcesManager::LoadFile(resourcePath) : nullptr;
  if (!stream) return nullptr;
  // Releases the stream on each return below.
  CResourceRelease streamOwner(stream);
  if (!FileSystem::CreateDirectory(directory.c_str(), true)) {
    Dov::XLogError("game database: cannot create the directory %s", directory.c_str());
    return nullptr;
  }
  if (!copyResource(stream, path)) return nullptr;

  CSqliteDatabase* database = CSqliteDatabase::Create(path.c_str(), key, CSqliteDatabase::kDefaultOpenFlags);
  // A wrong key opens without complaint; only reading a page shows it.
  CSqliteRecordSet* probe = database ? database->Execute("SELECT count(*) FROM sqlite_master") : nullptr;
  if (probe) {
    // The probe only has to succeed; its count is not read. It is released before the database
    // passes to the caller.
    probe->Release();
    return database;
  }
  // The error text is fetched before Close, which could replace it.
  Dov::XLogError("game database: %s cannot be opened with the key given: %s", path.c_str(),
                 CSqliteDatabase::GetLastError());
  if (database) database->Close();
  FileSystem::RemoveFile(path.c_str());
  return nullptr;
}
