// The game manager: the one object through which the scripts run screens and make a logic
// handler current. A screen runs as a game scene, started or replacing what is on the stage,
// with or without a transition. The logic switch happens only at a frame boundary, in the
// manager's own frame step (scheduled at priority 0): the old handler is closed and released,
// the new one entered, then the current handler is updated (for the network logic handlers
// that is the connection's tick). It also copies the game-data database out of the resources
// and opens it.
#pragma once
#include "GameSource/GameScheme/GameScene.h"
#include "engine/Object.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/WeakRef.h"

class CGameScheme;
class CLogicHandler;
class CSqliteDatabase;
class CTimerCooldown;

class CGameManager : public eng::Object {
public:
  // The process-wide manager, created (and scheduled) on first access, never released.
  static CGameManager* shread();

  // Schedules the frame step on the director's scheduler and starts the SQLite library.
  CGameManager();
  // Unschedules, gives back the handlers it holds (without closing them) and stops SQLite.
  ~CGameManager() override;
  bool init() { return true; }

  // The screen of the description at the path (see CGameScheme::createScheme).
  void runScheme(const char* name);
  // Runs the screen as the new scene: the director starts with it when it has no scene at all
  // (not even one pending this frame), else replaces the running one. Nothing for null, for
  // the screen already current, or for a screen that cannot be put into a scene.
  void runScheme(CGameScheme* scheme);
  // The same through the transition of the type, lasting one second; a type without
  // transition leaves the stage as it is (the new scene is dropped).
  void runSchemeTransition(CGameScheme* scheme, GameSceneTransition transition);
  // The game scene last handed to the director; null before the first and once that scene
  // has been destroyed (replaced by anyone, or the director ended).
  CGameScene* getCurrRunNode() const { return m_currentScene.get(); }

  // Takes over the caller's one reference of the handler. With no handler current it is entered
  // at once; otherwise it waits for the next frame step, replacing (and releasing) a handler
  // that was waiting. Null, the current handler and the waiting one are ignored.
  void runLogic(CLogicHandler* handler);
  CLogicHandler* getCurrLogicHandle() const { return m_currentLogic; }

  // A script handler id, run whenever a game scene enters the stage; a new one gives the old
  // one back.
  void setReplaceSceneHandle(int handler) {
    if (handler != m_replaceSceneHandle.get()) m_replaceSceneHandle.set(handler);
  }
  int getReplaceSceneHandle() const { return m_replaceSceneHandle.get(); }

  void update(float dt) override;

  // Copies the resource to the cache directory as "ZorGameData.db" and opens it with the key
  // (empty or null: a plain database). The caller owns the result. Null, with no file left
  // behind, when the resource is missing, the copy fails, or the database cannot be opened or
  // read with that key.
  static CSqliteDatabase* createDatabse(const char* resourcePath, const char* key);
  // Where the copy goes.
  static const char* const DatabaseFileName;  // "ZorGameData.db"

private:
  CGameScene* sceneFor(CGameScheme* scheme);
  void becomeCurrent(CGameScene* scene);

  eng::WeakRef<CGameScene> m_currentScene;  // the director keeps it
  CLogicHandler* m_currentLogic = nullptr;  // one reference
  CLogicHandler* m_pendingLogic = nullptr;  // one reference
  bool m_switchPending = false;
  CTimerCooldown* m_cooldown = nullptr;
  eng::ScriptHandlerRef m_replaceSceneHandle;
};
