// Scene transitions: a scene that, for its duration, draws the scene being left and the one
// coming in together, then hands the stage to the new scene. The scenes hear the usual
// notifications: the new one's enter when the transition starts and its transition-finished
// at the end; the old one's transition-started at the start and its exit at the end. Touches
// are not dispatched meanwhile. The effects are drawn with scissor clips, so they need no
// render target: tiles or rows of the old scene vanish in turn over the new one, or the page
// of the old scene is turned aside (forward) or the new one turned in over it (backward).
#pragma once
#include <string>
#include "engine/ActionTween.h"
#include "engine/Scene.h"

namespace eng {

class TransitionScene : public Scene, public ActionTweenDelegate {
public:
  ~TransitionScene() override;
  // The scene leaving is the director's running scene at this moment (an empty one if none).
  bool initWithDuration(float seconds, Scene* inScene);

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void draw() override;
  void updateTweenAction(float value, const std::string& key) override;

  Scene* getInScene() const { return m_inScene; }
  Scene* getOutScene() const { return m_outScene; }
  float getDuration() const { return m_duration; }
  float getProgress() const { return m_progress; }  // 0 to 1
  bool isFinished() const { return m_finished; }

protected:
  // Draws both scenes at progress t.
  virtual void drawTransition(float t) = 0;
  // The scene visited with the world-space clip pushed (whole scene when there is no view).
  static void visitClipped(Scene* scene, const Rect& clip);
  void finish();

  Scene* m_inScene = nullptr;   // one reference
  Scene* m_outScene = nullptr;  // one reference
  float m_duration = 0;
  float m_progress = 0;
  bool m_finished = false;
  bool m_cleanupOutScene = false;  // the transition replaced the old scene (not pushed over it)
};

// Tiles of the old scene shrink away in a sweep across the diagonal: from the bottom-left
// corner toward the top-right one (TowardTopRight) or the other way.
class TransitionFadeTiles : public TransitionScene {
public:
  enum class Sweep { TowardTopRight, TowardBottomLeft };
  static constexpr int kColumns = 12;
  static TransitionFadeTiles* create(float seconds, Scene* scene, Sweep sweep);
  bool init(float seconds, Scene* scene, Sweep sweep);

protected:
  void drawTransition(float t) override;
  Sweep m_sweep = Sweep::TowardTopRight;
};

// Rows of the old scene thin away in turn: bottom row first (Up) or top row first (Down).
class TransitionFadeRows : public TransitionScene {
public:
  enum class Sweep { Up, Down };
  static constexpr int kRows = 12;
  static TransitionFadeRows* create(float seconds, Scene* scene, Sweep sweep);
  bool init(float seconds, Scene* scene, Sweep sweep);

protected:
  void drawTransition(float t) override;
  Sweep m_sweep = Sweep::Up;
};

// Forward: the old scene's page is turned away to the left, uncovering the new one.
// Backward: the new scene's page is turned back in from the left over the old one.
class TransitionPageTurn : public TransitionScene {
public:
  static TransitionPageTurn* create(float seconds, Scene* scene, bool backwards);
  bool init(float seconds, Scene* scene, bool backwards);
  bool isBackwards() const { return m_backwards; }

protected:
  void drawTransition(float t) override;
  bool m_backwards = false;
};

}  // namespace eng
