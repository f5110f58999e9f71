/*
 * Decides from a version file on the server whether this client may play, and later switches from
 * the update screen to the game. InitUpdateInfo() has to run first, since the checks take their
 * address from it. A check runs on the caller's thread or on a detached one; the second kind hands
 * its result over through atomic flags that update() polls every frame. InitUpdateResource() shows
 * the screen and StartUpdateResource() starts its updater. When that finishes, enterGame() sets a
 * flag and the next update() runs EnterGame().
 */
#include "update/GameUpdate.h"
#include "update/CGameUpdateScene.h"
#include <pthread.h>
#include "Network/HttpText.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "androidhost/HostCalls.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/ScriptEngineInterface.h"
#include "platform/android/OperationPlatform.h"
#include "support/JsonRead.h"
#include "support/Log.h"

namespace {

// Empty until InitUpdateInfo() fills it; a check before that would ask for a bare "/version.ver"
// without a host. The check thread reads it too, so it should not be rewritten while a check runs.
GameUpdate::UpdateInfo s_updateInfo;

// The "VerData" entry of a platform type; -1 for a type without one.
int entryIndexOf(int platformType) {
  // The numbers are positions in the server's array, so their order is part of the reply format.
  // Three platform types share entry 0.
  switch (platformType) {
    case OperationPlatform_Apple:
    case OperationPlatform_JB_Quenta:
    case OperationPlatform_AndroidThird:
      return 0;
    case OperationPlatform_JB_Tarvo:
      return 1;
    case OperationPlatform_Android:
      return 2;
    default:
      return -1;
  }
}

// Logs the reason and returns the result code, so a parse step can fail in one statement. To the
// caller an unreadable reply looks the same as a failed transfer.
int malformed(const char* why) {
  Dov::XLogError("version check: %s", why);
  return AppCheckResult_NetworkError;
}

}  // namespace

GameUpdate* GameUpdate::shared() {
  // Lives until the process ends; the scheduler keeps its per-frame update.
  static GameUpdate* instance = new GameUpdate();
  return instance;
}

// Registering here means that the first shared() call starts the per-frame update; without it
// neither a check result nor enterGame() would be acted on.
GameUpdate::GameUpdate() { eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false); }

GameUpdate::~GameUpdate() { eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this); }

void GameUpdate::InitUpdateInfo() {
  s_updateInfo.updateUrl = config::ClientSettings::get(config::kUpdateServerAddress);
  s_updateInfo.downloadUrl = config::ClientSettings::get(config::kClientDownloadAddress);
}

std::string GameUpdate::GetUpdateUrl() { return s_updateInfo.updateUrl; }

// Preview builds compare the whole body with the local version byte for byte; other builds read
// JSON. A missing or wrongly typed field counts as a network error, not as an outdated client, so
// a broken reply does not send the player to a download.
int GameUpdate::ClassifyVersionBody(const std::string& body, const std::string& localVersion) {
  if (OperationPlatform::IsPreview() || OperationPlatform::IsPreviewInternal())
    return body == localVersion ? AppCheckResult_Ok : AppCheckResult_NewClientRequired;

  Json::Value root;
  if (!jsonread::parse(body, root)) return malformed("the reply is not JSON");

  const int index = entryIndexOf(OperationPlatform::type());
  if (index < 0) return malformed("no entry for the platform type");
  // The array must reach the platform's own position: index 2 needs at least three entries, even
  // if the first two are of no interest here.
  const Json::Value* entries = jsonread::member(root, "VerData");
  if (!entries || !entries->isArray() || entries->size() <= static_cast<Json::ArrayIndex>(index))
    return malformed("\"VerData\" has no entry for the platform");
  const Json::Value& entry = (*entries)[static_cast<Json::ArrayIndex>(index)];
  const std::optional<std::string> version = jsonread::asString(entry, "Version");
  const std::optional<std::string> pending = jsonread::asString(entry, "PendingVersion");
  if (!version || !pending) return malformed("the entry lacks \"Version\" or \"PendingVersion\" as texts");

  // Tested before the versions are compared, so during maintenance an up-to-date client is held
  // back too. A missing field means no maintenance.
  const Json::Value* maintaining = jsonread::member(root, "Maintaining");
  if (maintaining && !maintaining->isBool()) return malformed("\"Maintaining\" is not a bool");
  if (maintaining && maintaining->asBool()) return AppCheckResult_Maintenance;

  // A missing "State" counts as 0, which switches the pending version off.
  int64_t state = 0;
  if (jsonread::member(entry, "State")) {
    std::optional<int64_t> value = jsonread::asInt(entry, "State");
    if (!value) return malformed("\"State\" is not an integer");
    state = *value;
  }
  if (*version == localVersion) {
    OperationPlatform::SetPending(false);
    return AppCheckResult_Ok;
  }
  // Lets in a client that already has the coming version. With "Version" 1.2, "PendingVersion" 1.3
  // and "State" 1, a local 1.3 is accepted and marked pending; with "State" 0 it would need a new
  // client.
  if (state != 0 && *pending == localVersion) {
    OperationPlatform::SetPending(true);
    return AppCheckResult_Ok;
  }
  return AppCheckResult_NewClientRequired;
}

// Blocks until the transfer ends, so on the main thread it stalls the frames. Only a complete
// reply with status 200 and at most 65536 bytes is classified.
int GameUpdate::CheckUpdateApplication() {
  const bool preview = OperationPlatform::IsPreview() || OperationPlatform::IsPreviewInternal();
  httptext::Request request;
  request.url = GetUpdateUrl() + (preview ? "/appversion.ver" : "/version.ver");
  request.connectTimeoutSeconds = 30;
  request.maxReplyBytes = kMaxVersionBody;
  const httptext::Reply reply = httptext::perform(request);
  if (!reply.transferred || reply.tooLarge || reply.status != 200) {
    Dov::XLogError("version check: transfer failed (status %ld%s)", reply.status, reply.tooLarge ? ", body too large" : "");
    return AppCheckResult_NetworkError;
  }
  return ClassifyVersionBody(reply.body, GameUpdateHelper::getAppBuild());
}

void* GameUpdate::AsyncCheckUpdateApplicationHandle(void* instance) {
  GameUpdate* self = static_cast<GameUpdate*>(instance);
  // The result is written before the release store, and update() reads it after the acquire load,
  // so the plain int needs no lock.
  self->m_checkResult = CheckUpdateApplication();
  self->m_checkDone.store(true, std::memory_order_release);
  return nullptr;
}

void GameUpdate::AsyncCheckUpdateApplication(CheckCallback callback) {
  // One check at a time: a second one would race the first for the result.
  if (m_checkRunning.exchange(true)) return;
  // Cleared before the thread exists; clearing it afterwards could wipe out the signal of a check
  // that finished quickly.
  m_checkDone.store(false);
  m_callback = callback;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, AsyncCheckUpdateApplicationHandle, this) != 0) {
    // A failed start is reported like a failed check: the next update() passes the network error
    // to the callback, so the caller has one path to handle.
    m_checkRunning.store(false);
    m_checkResult = AppCheckResult_NetworkError;
    m_checkDone.store(true, std::memory_order_release);
    return;
  }
  // Nobody joins the thread; m_checkDone is the only sign that it has finished.
  pthread_detach(thread);
}

void GameUpdate::UpdateApplication() { GameUpdateHelper::OpenURL(s_updateInfo.downloadUrl.c_str()); }

void GameUpdate::update(float) {
  if (m_checkDone.load(std::memory_order_acquire)) {
    // Both flags are reset before the callback runs, so the callback may start another check at
    // once, for example as a retry.
    m_checkDone.store(false);
    m_checkRunning.store(false);
    if (m_callback) m_callback(m_checkResult);
  }
  if (!m_enterGame) return;
  // Reset before the attempt, so a failed entry is not repeated every frame; it takes another
  // enterGame() call.
  m_enterGame = false;
  EnterGame();
}

void GameUpdateHelper::OpenURL(const char* url) { openURLJNI(url ? url : ""); }

std::string GameUpdateHelper::getAppVersion() { return OperationPlatform::GetVersion(); }

// Returns the same text as getAppVersion(); this is the value the version check compares with the
// server's.
std::string GameUpdateHelper::getAppBuild() { return OperationPlatform::GetVersion(); }

void GameUpdate::EnterGame() {
  ResourcesManagerBundle* bundle = ResourcesManagerBundle::create(true);
  if (!bundle) {
    // Keep the back-end that works (the bundle without its overlay) rather than none.
    Dov::XLogError("game entry: the bundle with the download overlay cannot be opened");
    if (m_scene) m_scene->showFailure("资源包打开失败");
    return;
  }
  // Replaces the manager the update screen installed, and must come before the script, which is
  // then loaded from the bundle with the downloaded files.
  ResourcesManager::SetResourcesManager(bundle);
  PelLuaEngine* engine = PelLuaEngine::defaultEngine();
  eng::ScriptEngineManager::shared()->setScriptEngine(engine);
  // A script failure is only logged; the platform startup below still runs.
  if (engine->executeScriptWithResource("Script/GameMain.lua") != 0)
    Dov::XLogError("game entry: Script/GameMain.lua did not run");
  OperationPlatform::startup();
}

void GameUpdate::InitUpdateResource() {
  // m_scene is a plain pointer without a reference; the scene's destructor clears it through
  // sceneGone().
  m_scene = CGameUpdateScene::create(this);
  if (!m_scene) {
    Dov::XLogError("update screen: not created; the game cannot start");
    return;
  }
  eng::Director::shared()->runWithScene(m_scene);
}

void GameUpdate::StartUpdateResource() {
  if (m_scene) m_scene->Startup();
  else Dov::XLogError("resource update: no update screen");
}

void GameUpdate::sceneGone(CGameUpdateScene* scene) {
  // The comparison matters because a scene that failed in init() also reports here, before it was
  // ever stored in m_scene.
  if (m_scene == scene) m_scene = nullptr;
}
