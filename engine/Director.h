// The director runs the game: it holds the view, the scene stack and the engine services
// (scheduler, action manager), and drives frames. One frame is: the scheduler's tick (unless
// paused; actions run inside it), the switch to a pending scene, the visit of the running
// scene, then the drain of the main thread's release pool. stepFrame(dt) runs one frame with
// a given dt (tests, the desktop host); mainLoop() measures dt with the clock.
#pragma once
#include <chrono>
#include <functional>
#include <vector>
#include "engine/Color.h"
#include "engine/Geometry.h"

namespace eng {

class ActionManager;
class GLView;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;

class Director {
public:
  static Director* shared();

  GLView* getOpenGLView() const { return m_view; }
  void setOpenGLView(GLView* view);
  // The design size in points (0 by 0 without a view).
  Size getWinSize() const;
  Size getWinSizeInPixels() const;
  Size getVisibleSize() const;
  Point getVisibleOrigin() const;
  // Screen coordinates (pixels, y down) to drawing coordinates (points, y up) and back.
  Point convertToGL(const Point& screen) const;
  Point convertToUI(const Point& gl) const;
  float getContentScaleFactor() const { return m_contentScale; }
  void setContentScaleFactor(float scale) { m_contentScale = scale > 0 ? scale : 1; }

  Scheduler* getScheduler() const { return m_scheduler; }
  ActionManager* getActionManager() const { return m_actionManager; }
  TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher; }
  KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher; }

  // Scene changes take effect at the next frame, after the scheduler's tick; until then
  // getRunningScene() still answers the old scene (null before the first).
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();  // popping the last scene ends the director
  void popToRootScene();
  Scene* getRunningScene() const { return m_runningScene; }
  unsigned getSceneCount() const { return static_cast<unsigned>(m_stack.size()); }
  // Whether the scene being switched away from is cleaned up (replace and pop, not push).
  bool isSendCleanupToScene() const { return m_cleanupOnSwitch; }

  // Paused: frames are still drawn but the scheduler (and so every action) stands still.
  void pause();
  void resume();
  bool isPaused() const { return m_paused; }
  // Stopped: frames draw nothing and tick nothing; only the release pool is drained.
  void stopAnimation() { m_animating = false; }
  void startAnimation();
  bool isAnimating() const { return m_animating; }
  void setAnimationInterval(double seconds) { m_interval = seconds; }
  double getAnimationInterval() const { return m_interval; }
  void setClearColor(const Color4F& color) { m_clearColor = color; }

  void stepFrame(float dt);
  void mainLoop();
  float getDeltaTime() const { return m_deltaTime; }
  unsigned getTotalFrames() const { return m_totalFrames; }

  // Ends the run at the next frame: every scene leaves the stage and is released.
  void end() { m_purgeRequested = true; }
  // The same at once; never from inside a frame.
  void purge();

  // Drops the cached drawing data nothing else uses: sprite frames, then textures, then what
  // the other caches (animations, fonts) registered, in the order they were added.
  void addCachePurger(std::function<void()> purger);
  void purgeCachedData();

private:
  Director();
  void drawScene(float dt);
  void setNextScene();
  void applyProjection();

  GLView* m_view = nullptr;
  Scheduler* m_scheduler;
  ActionManager* m_actionManager;
  TouchDispatcher* m_touchDispatcher;
  KeypadDispatcher* m_keypadDispatcher;
  std::vector<std::function<void()>> m_cachePurgers;
  std::vector<Scene*> m_stack;  // one reference each
  Scene* m_runningScene = nullptr;  // one reference
  Scene* m_nextScene = nullptr;     // owned by the stack
  bool m_cleanupOnSwitch = false;
  bool m_paused = false;
  bool m_animating = true;
  bool m_purgeRequested = false;
  bool m_inFrame = false;
  float m_contentScale = 1;
  double m_interval = 1.0 / 60;
  float m_deltaTime = 0;
  unsigned m_totalFrames = 0;
  Color4F m_clearColor{0, 0, 0, 1};
  bool m_hasLastTick = false;
  std::chrono::steady_clock::time_point m_lastTick;
};

}  // namespace eng
