// The game manager: the one object through which the scripts make a logic handler current. The
// switch happens only at a frame boundary, in the manager's own frame step (scheduled at
// priority 0): the old handler is closed and released, the new one entered, then the current
// handler is updated (for the network logic handlers that is the connection's tick). It also
// copies the game-data database out of the resources and opens it.
//
// The scene half (running screens as game scenes, the replace-scene handle's use) comes with
// the screens; the handle is only kept here.
#pragma once
#include "engine/Object.h"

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

  // Takes over the caller's one reference of the handler. With no handler current it is entered
  // at once; otherwise it waits for the next frame step, replacing (and releasing) a handler
  // that was waiting. Null, the current handler and the waiting one are ignored.
  void runLogic(CLogicHandler* handler);
  CLogicHandler* getCurrLogicHandle() const { return m_currentLogic; }

  // A script handler id; replacing it does not give the old one back.
  void setReplaceSceneHandle(int handler) { m_replaceSceneHandle = handler; }
  int getReplaceSceneHandle() const { return m_replaceSceneHandle; }

  void update(float dt) override;

  // Copies the resource to the cache directory as "ZorGameData.db" and opens it with the key
  // (empty or null: a plain database). The caller owns the result. Null, with no file left
  // behind, when the resource is missing, the copy fails, or the database cannot be opened or
  // read with that key.
  static CSqliteDatabase* createDatabse(const char* resourcePath, const char* key);
  // Where the copy goes.
  static const char* const DatabaseFileName;  // "ZorGameData.db"

private:
  CLogicHandler* m_currentLogic = nullptr;  // one reference
  CLogicHandler* m_pendingLogic = nullptr;  // one reference
  bool m_switchPending = false;
  CTimerCooldown* m_cooldown = nullptr;
  int m_replaceSceneHandle = 0;
};
