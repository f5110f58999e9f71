// The update screen, the first scene the player sees: the loading artwork, a status line and a
// progress bar with a moving light. It is the delegate through which the resource update reports;
// when the update finishes it asks its owner to enter the game on the next frame.
#pragma once
#include "ResourcesManager/Bundle/BundleUpdate.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace eng {
class LabelSystemFont;
}  // namespace eng
class CProgressBar;
class GameUpdate;

// The speed as the status line shows it ("512 B/S", "2 KB/S", "1.5 M/S"), in a fixed buffer that
// the next call overwrites.
const char* GetSpeedText(double bytesPerSecond);

class CGameUpdateScene : public eng::Scene, public BundleUpdateDelegate {
public:
  static CGameUpdateScene* create(GameUpdate* owner);
  ~CGameUpdateScene() override;

  // False when the bundle cannot be opened.
  bool init() override;
  // Unloads the screen's sprite frames and animations.
  void onExit() override;
  void Startup();
  void updateProgressBar(float percent);

  void OnCheckIndexBegin() override;
  void OnCheckIndexResult(unsigned char result) override;
  void OnUpdateBegin() override;
  void OnUpdateResult(unsigned long long key, unsigned char result) override;
  void onProgress(unsigned int percent, int speed) override;
  void OnFinish() override;

  eng::LabelSystemFont* getStatusLabel() const { return m_status; }
  eng::Node* getLight() const { return m_light; }
  eng::Sprite* getLogo() const { return m_logo; }
  eng::Node* getProgressBar() const;
  BundleUpdate* getUpdater() const { return m_updater; }
  void showFailure(const char* text) { setStatus(text); }

private:
  explicit CGameUpdateScene(GameUpdate* owner) : m_owner(owner) {}
  void setStatus(const char* text);

  GameUpdate* m_owner;
  eng::Sprite* m_logo = nullptr;
  eng::LabelSystemFont* m_status = nullptr;
  CProgressBar* m_bar = nullptr;
  eng::Sprite* m_light = nullptr;
  BundleUpdate* m_updater = nullptr;  // one reference
};
