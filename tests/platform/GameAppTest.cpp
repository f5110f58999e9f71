/*
 * Checks how the Android application object picks a design size for a frame, and how it behaves
 * when the frame is unusable or the sound output fails. ChooseCandidate is tested alone as a pure
 * table; AutoAdjustView is then seen through the shared GL view, which keeps its state between
 * calls.
 */
#include <gtest/gtest.h>
#include "ResourcesManager/ResourcesManager.h"
#include "audio/PelAudioDevice.h"
#include "audio/Zor2DAudioController.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "platform/android/GameApp.h"

namespace {

// The result is an index into the candidate sizes, or -1 when width or height is zero. The
// platform matters as well as the shape: 2048x1536 gives 3 on Android without allowLargest, but 2
// on iPad unless the flag is set.
TEST(GameApp, DesignSizeCandidates) {
  struct Case {
    eng::TargetPlatform platform;
    float width, height;
    bool allowLargest;
    int chosen;
  } cases[] = {
      {eng::kTargetAndroid, 1280, 720, false, 1},   {eng::kTargetAndroid, 1920, 1080, false, 1},
      {eng::kTargetAndroid, 960, 540, false, 1},    {eng::kTargetAndroid, 480, 320, false, 0},
      {eng::kTargetAndroid, 960, 640, false, 0},    {eng::kTargetAndroid, 800, 600, false, 2},
      {eng::kTargetAndroid, 2048, 1536, false, 3},  {eng::kTargetAndroid, 1024, 600, false, 1},
      {eng::kTargetAndroid, 1280, 0, false, -1},    {eng::kTargetAndroid, 0, 0, false, -1},
      {eng::kTargetAndroid, 0, 720, false, -1},     {eng::kTargetIpad, 2048, 1536, false, 2},
      {eng::kTargetIpad, 2048, 1536, true, 3},      {eng::kTargetIpad, 1024, 768, true, 2},
      {eng::kTargetIphone, 1136, 640, false, 1},    {eng::kTargetIphone, 1280, 720, false, 0},
      {eng::kTargetLinux, 2048, 1536, true, 3},     {eng::kTargetLinux, 2048, 1536, false, 2},
      {eng::kTargetLinux, 1136, 640, false, 1},     {eng::kTargetLinux, 800, 480, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameApp::ChooseCandidate(c.platform, c.width, c.height, c.allowLargest), c.chosen)
        << c.platform << " " << c.width << "x" << c.height;
}

TEST(GameApp, AdjustSetsSchemeAndDesignSizeOrNothing) {
  GameApp app;
  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(1280, 720);
  ASSERT_TRUE(app.AutoAdjustView(false));
  EXPECT_EQ(view->getDesignResolutionSize().width, 1136);
  EXPECT_EQ(view->getDesignResolutionSize().height, 640);
  EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::ExactFit);

  // A zero frame picks nothing: the launch fails instead of laying out on a division by zero.
  view->setFrameSize(1280, 0);
  EXPECT_FALSE(app.AutoAdjustView(false));
  EXPECT_FALSE(app.didFinishLaunching());
  // The failed calls must leave the width from the first, successful adjustment untouched.
  EXPECT_EQ(view->getDesignResolutionSize().width, 1136);
}

// A sound output that cannot open leaves the game silent; its first pause and return must not
// reach a missing controller.
TEST(GameApp, BackgroundAndForegroundWithAFailedSoundDevice) {
  // The device is shared by the process, so the failing output set below would have no effect once
  // it has started.
  if (PelAudioDevice::shared()->isCreated()) GTEST_SKIP() << "the device of this process has started already";
  config::ClientSettings::set("AudioOutput", "wav:/nonexistent-dir/out.wav");
  GameApp app;
  app.didEnterBackground();
  app.willEnterForeground();
  EXPECT_FALSE(PelAudioDevice::shared()->isCreated());
  // The controller exists even without a device; it refuses to play and reports volume 0.
  ASSERT_NE(Zor2DAudioController::shared(), nullptr);
  EXPECT_FALSE(Zor2DAudioController::shared()->PlayMusic("music/theme.wav"));
  EXPECT_EQ(Zor2DAudioController::shared()->GetMusicVolume(), 0.f);
}

}  // namespace
