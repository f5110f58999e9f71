/*
 * Runs the application's start-up and its moves to and from the background. Launching fits the
 * view first, then creates the services, and the version check's result arrives in
 * OnCheckApplicationCallback, which starts the resource update or ends the process. That callback
 * is reached either from the asynchronous check started here or from the host's SDK answer in
 * GameJni.cpp.
 */
#include "platform/android/GameApp.h"
#include <cmath>
#include "GameSource/ZorAlert.h"
#include "Network/Network.h"
#include "Network/OpcodeTable.h"
#include "PelMemory/PelMemoryAllocator.h"
#include "ResourcesManager/ResourcesManager.h"
#include "audio/Zor2DAudioController.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "pelFont/PelFontAgent.h"
#include "platform/android/OperationPlatform.h"
#include "platform/android/ProcessEnd.h"
#include "support/Log.h"
#include "update/GameUpdate.h"

// The index is also the scheme number given to ResourcesManager, and ChooseCandidate names rows by
// literal index, so the order must not change.
const DesignSizeCandidate GameApp::kCandidates[kCandidateCount] = {
    {960, 640, 1.5f},
    {1136, 640, 1.775f},
    {1024, 768, 1.3333334f},
    {2048, 1536, 1.3333334f},
};

GameApp::GameApp() {
  PelMemoryAllocator::Init(3);
  CNetwork::Init();
}

GameApp::~GameApp() { CNetwork::Shutdown(); }

int GameApp::ChooseCandidate(eng::TargetPlatform platform, float w, float h, bool allowLargest) {
  // A frame without area (or not a number) has no aspect ratio worth fitting.
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return -1;
  auto equals = [w, h](int i) { return kCandidates[i].width == w && kCandidates[i].height == h; };
  switch (platform) {
    case eng::kTargetIphone:
      return equals(1) && !equals(0) ? 1 : 0;
    case eng::kTargetIpad:
      if (equals(2)) return 2;
      return allowLargest && equals(3) ? 3 : 2;
    case eng::kTargetAndroid: {
      const float r = w / h;
      // A ratio more than 100 away from all candidates leaves chosen at -1, as for a 10000 x 10
      // frame.
      float best = 100.0f;
      int chosen = -1;
      for (int i = 0; i < kCandidateCount; ++i) {
        const float d = std::fabs(r - kCandidates[i].ratio);
        if (d < best) {
          chosen = i;
          // Rows 2 and 3 store the same ratio, so their distances compare exactly equal. For 2048
          // x 1536, row 2 is 1024 off in width and row 3 is 0 off, so 3 wins; allowLargest plays
          // no part on this platform.
          best = d;
        } else if (d == best && chosen >= 0 &&
                   std::fabs(kCandidates[chosen].width - w) > std::fabs(kCandidates[i].width - w)) {
          chosen = i;
        }
      }
      return chosen;
    }
    default:
      if (allowLargest && h >= 1536) return 3;
      if (h >= 768) return 2;
      return w >= 1136 ? 1 : 0;
  }
}

bool GameApp::AutoAdjustView(bool allowLargest) {
  eng::GLView* view = eng::GLView::shared();
  // The director keeps the view even if no candidate fits, and nativeInit takes a view that is set
  // as the sign not to launch again.
  eng::Director::shared()->setOpenGLView(view);
  const eng::Size frame = view->getFrameSize();
  const int index = ChooseCandidate(getTargetPlatform(), frame.width, frame.height, allowLargest);
  if (index < 0) {
    Dov::XLogError("no design size fits the frame %g x %g", frame.width, frame.height);
    return false;
  }
  ResourcesManager::SetScheme(index);
  view->setDesignResolutionSize(kCandidates[index].width, kCandidates[index].height, eng::ResolutionPolicy::ExactFit);
  return true;
}

bool GameApp::didFinishLaunching() {
  // This comes first because it selects the resource scheme, and a failure ends the launch before
  // any service is created.
  if (!AutoAdjustView(false)) return false;
  OpcodeTable::Init();
  PelFontAgent::shared();
  GameUpdate::shared()->InitUpdateResource();
  // When this is false no check starts here, yet the launch still succeeds. initThirdSDKSuccessed
  // later runs InitUpdateInfo and the check itself, passing the result to the same callback.
  if (OperationPlatform::initialize()) {
    GameUpdate::InitUpdateInfo();
    GameUpdate::shared()->AsyncCheckUpdateApplication(OnCheckApplicationCallback);
  }
  return true;
}

void GameApp::didEnterBackground() {
  eng::Director::shared()->stopAnimation();
  OperationPlatform::OnPause();
  Zor2DAudioController::shared()->StopMusic();
}

void GameApp::willEnterForeground() {
  eng::Director::shared()->startAnimation();
  Zor2DAudioController::shared()->ReStartMusic();
}

void GameApp::OnCheckApplicationCallback(int result) {
  switch (result) {
    case AppCheckResult_Ok:
      GameUpdate::shared()->StartUpdateResource();
      return;
    case AppCheckResult_NetworkError:
      ZorAlert::Show(ALERT_INFOMATION, ALERT_BUTTON_OK, "提示", "网络链接失败");
      ZorEndProcess(0);
      return;
    case AppCheckResult_Maintenance:
      ZorAlert::Show(ALERT_INFOMATION, ALERT_BUTTON_OK, "提示", "服务器维护中，请稍后片刻");
      ZorEndProcess(0);
      return;
    case AppCheckResult_NewClientRequired:
      // The dialog answers the pressed button's id; anything but YES (a NO, a dialog that could
      // not be shown) quits.
      if (ZorAlert::Show(ALERT_INFOMATION, ALERT_BUTTON_YESNO, "提示", "客户端找到新的版本，请更新后在登陆游戏") ==
          BUTTONID_YES) {
        // The resource update is not started on this path, since the client itself is to be
        // replaced.
        GameUpdate::UpdateApplication();
        return;
      }
      ZorEndProcess(0);
      return;
    // Any other result is ignored: no update starts and the process keeps running.
    default:
      return;
  }
}
