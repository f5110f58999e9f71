// The library's application: the composition root of start-up. When the engine reports that
// launching finished it fits the design resolution to the screen, fills the message-name table,
// creates the font service and the update screen, and asks the host to set up the channel SDK;
// the host's answer runs the version check (GameJni.cpp).
#pragma once
#include "engine/Application.h"

struct DesignSizeCandidate {
  float width;
  float height;
  float ratio;  // stored, not computed: 2 and 3 share one, their width distance decides
};

class GameApp : public eng::Application {
public:
  static constexpr int kCandidateCount = 4;
  static const DesignSizeCandidate kCandidates[kCandidateCount];

  GameApp();
  ~GameApp() override;

  bool didFinishLaunching() override;
  void didEnterBackground() override;
  void willEnterForeground() override;

  // Picks the design resolution and the resource scheme; false (nothing changed) when no
  // candidate fits, as for a frame of zero height.
  bool AutoAdjustView(bool allowLargest);
  // The candidate for a frame on a platform, or -1.
  static int ChooseCandidate(eng::TargetPlatform platform, float width, float height, bool allowLargest);

  // The version check's result turned into the next step: the resource update, or an alert
  // and the end of the process, or the question whether to fetch the new client.
  static void OnCheckApplicationCallback(int result);
};
