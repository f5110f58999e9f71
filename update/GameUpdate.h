// The client version check and the game entry. Before any resource is updated the client asks
// the update server ("<update base>/version.ver") whether its version may still play; the check
// runs blocking or on a thread of its own. GameUpdate is also the per-frame object that hands
// the asynchronous result to the main thread and enters the game after the resource update.
#pragma once
#include <atomic>
#include <string>
#include "engine/Object.h"

class CGameUpdateScene;

enum AppCheckResult {
  AppCheckResult_Ok = 0,
  AppCheckResult_NetworkError = 1,  // transfer, status, body, or no entry for the platform
  AppCheckResult_NewClientRequired = 2,
  AppCheckResult_Maintenance = 3,
};

class GameUpdate : public eng::Object {
public:
  typedef void (*CheckCallback)(int result);
  struct UpdateInfo {
    std::string updateUrl;    // the update server's base address (also the resource update's)
    std::string downloadUrl;  // where the new client is downloaded
  };
  static constexpr size_t kMaxVersionBody = 64 * 1024;

  static GameUpdate* shared();

  // From the settings UpdateServerAddress and ClientDownloadAddress.
  static void InitUpdateInfo();
  static std::string GetUpdateUrl();
  static int CheckUpdateApplication();
  // The result of a version file's body for the local version (the check after the transfer).
  static int ClassifyVersionBody(const std::string& body, const std::string& localVersion);
  void AsyncCheckUpdateApplication(CheckCallback callback);
  static void UpdateApplication();

  void InitUpdateResource();
  void StartUpdateResource();
  void enterGame() { m_enterGame = true; }
  // The update screen tells it goes; nothing else points at it then.
  void sceneGone(CGameUpdateScene* scene);
  CGameUpdateScene* getUpdateScene() const { return m_scene; }

  void update(float dt) override;

private:
  GameUpdate();
  ~GameUpdate() override;
  static void* AsyncCheckUpdateApplicationHandle(void* instance);
  void EnterGame();

  bool m_enterGame = false;
  CheckCallback m_callback = nullptr;
  CGameUpdateScene* m_scene = nullptr;
  std::atomic<bool> m_checkDone{false};
  std::atomic<bool> m_checkRunning{false};
  int m_checkResult = 0;
};

class GameUpdateHelper {
public:
  // Asks the host to open the address; null is sent as "".
  static void OpenURL(const char* url);
  static std::string getAppVersion();
  static std::string getAppBuild();
};
