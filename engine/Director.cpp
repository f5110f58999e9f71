/*
 * Drives frames and moves scenes on and off the stage. The push, replace and pop calls edit the
 * stack and note a pending scene; the switch itself waits for drawScene, which ticks the
 * scheduler, runs setNextScene and then visits the running scene. The stack and the running scene
 * hold separate references, so a running scene dropped from the stack lives until its exit
 * callbacks have run. Ending is deferred in the same way: a flag is set, and the next stepFrame
 * purges instead of drawing.
 */
#include "engine/Director.h"
#include "engine/ActionManager.h"
#include "engine/GLView.h"
#include "engine/KeypadDispatcher.h"
#include "engine/MatrixStack.h"
#include "engine/ReleasePool.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "engine/Transition.h"
#include "engine/Log.h"

namespace eng {

Director* Director::shared() {
  // Never destroyed: nodes released during process exit still reach the scheduler.
  static Director* director = new Director;
  return director;
}

Director::Director()
    : m_scheduler(new Scheduler),
      m_actionManager(new ActionManager),
      m_touchDispatcher(new TouchDispatcher),
      m_keypadDispatcher(new KeypadDispatcher) {
  m_scheduler->scheduleUpdateForTarget(m_actionManager, Scheduler::kPrioritySystem, false);
}

void Director::setOpenGLView(GLView* view) {
  m_view = view;
  applyProjection();
}

Size Director::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : Size(); }

Size Director::getWinSizeInPixels() const {
  Size s = getWinSize();
  return Size(s.width * m_contentScale, s.height * m_contentScale);
}

Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : Size(); }
Point Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Point(); }
Point Director::convertToGL(const Point& p) const { return m_view ? m_view->screenToDesign(p) : p; }
Point Director::convertToUI(const Point& p) const { return m_view ? m_view->designToScreen(p) : p; }

void Director::applyProjection() {
  Size s = getWinSize();
  MatrixStack& proj = MatrixStack::projection();
  // An orthographic matrix divides by width and height, so without a view, where the size is 0 by
  // 0, the identity is loaded.
  if (s.width > 0 && s.height > 0)
    proj.load(Mat4::ortho(0, s.width, 0, s.height, -1024, 1024));
  else
    proj.loadIdentity();
}

void Director::runWithScene(Scene* scene) {
  ENG_ASSERT(scene != nullptr && m_runningScene == nullptr && m_stack.empty());
  if (!scene) return;
  if (!m_stack.empty()) {
    replaceScene(scene);
    return;
  }
  pushScene(scene);
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  // The old scene stays on the stack below and may come back, so it is not cleaned up when it
  // leaves the stage.
  m_cleanupOnSwitch = false;
  scene->retain();
  m_stack.push_back(scene);
  m_nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (m_stack.empty()) {
    pushScene(scene);
    return;
  }
  m_cleanupOnSwitch = true;
  // Retained first, because the scene may already be the top one, with the stack holding its last
  // reference.
  scene->retain();
  m_stack.back()->release();
  m_stack.back() = scene;
  m_nextScene = scene;
}

void Director::popScene() {
  if (m_stack.empty()) return;
  m_stack.back()->release();
  m_stack.pop_back();
  if (m_stack.empty()) {
    m_nextScene = nullptr;
    // Only sets the purge flag; the scene on stage stays there until the next stepFrame.
    end();
    return;
  }
  m_cleanupOnSwitch = true;
  m_nextScene = m_stack.back();
}

void Director::popToRootScene() {
  if (m_stack.size() <= 1) return;
  while (m_stack.size() > 1) {
    Scene* top = m_stack.back();
    m_stack.pop_back();
    // setNextScene cleans up only the scene that was running, so the other scenes popped here get
    // their cleanup now.
    if (top != m_runningScene) top->cleanup();
    top->release();
  }
  m_cleanupOnSwitch = true;
  m_nextScene = m_stack.back();
}

void Director::setNextScene() {
  Scene* next = m_nextScene;
  m_nextScene = nullptr;
  // Pushing and popping a scene between two frames makes the running scene pending again; it must
  // not leave and re-enter.
  if (next == m_runningScene) return;
  next->retain();
  // A transition coming in leaves the old scene running (it draws it); a finished one
  // going out has already brought its new scene on stage.
  bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
  TransitionScene* oldTransition = dynamic_cast<TransitionScene*>(m_runningScene);
  bool handedOver = oldTransition && oldTransition->isFinished() && oldTransition->getInScene() == next;
  if (Scene* old = m_runningScene) {
    m_runningScene = nullptr;
    if (!nextIsTransition) {
      old->onExitTransitionDidStart();
      old->onExit();
      if (m_cleanupOnSwitch) old->cleanup();
    }
    old->release();
  }
  m_runningScene = next;
  if (!handedOver) {
    next->onEnter();
    next->onEnterTransitionDidFinish();
  }
}

void Director::pause() { m_paused = true; }
void Director::resume() {
  m_paused = false;
  m_hasLastTick = false;  // the time spent paused is not one long frame
}

void Director::startAnimation() {
  m_animating = true;
  m_hasLastTick = false;
}

void Director::drawScene(float dt) {
  m_deltaTime = dt;
  if (!m_paused) m_scheduler->update(dt);
  // Comes after the tick, so a scene change requested by a scheduled callback takes effect in this
  // same frame.
  if (m_nextScene) setNextScene();
  Renderer::beginFrame(m_clearColor, m_view ? m_view->getViewPortRect() : Rect());
  applyProjection();
  MatrixStack::modelView().loadIdentity();
  if (m_runningScene) m_runningScene->visit();
  Renderer::endFrame();
  ++m_totalFrames;
}

void Director::stepFrame(float dt) {
  // A call made from inside a frame does nothing, so neither the scheduler nor the pool is
  // re-entered.
  if (m_inFrame) return;
  m_inFrame = true;
  if (m_purgeRequested)
    purge();
  else if (m_animating)
    drawScene(dt);
  m_inFrame = false;
  ReleasePool::current().drain();
}

void Director::mainLoop() {
  auto now = std::chrono::steady_clock::now();
  float dt = 0;
  // The first tick after a start, resume or purge has no predecessor and counts as dt 0.
  if (m_hasLastTick) dt = std::chrono::duration<float>(now - m_lastTick).count();
  m_lastTick = now;
  m_hasLastTick = true;
  stepFrame(dt < 0 ? 0 : dt);
}

void Director::purge() {
  m_purgeRequested = false;
  m_nextScene = nullptr;
  if (Scene* running = m_runningScene) {
    m_runningScene = nullptr;
    running->onExitTransitionDidStart();
    running->onExit();
    running->cleanup();
    running->release();
  }
  std::vector<Scene*> stack;
  // Swapped out so that a scene destroyed by these releases finds the stack already empty.
  stack.swap(m_stack);
  for (Scene* s : stack) s->release();
  m_scheduler->unscheduleAll();
  m_touchDispatcher->resetTouches();
  m_paused = false;
  m_animating = true;
  m_hasLastTick = false;
}

void Director::addCachePurger(std::function<void()> purger) {
  if (purger) m_cachePurgers.push_back(std::move(purger));
}

void Director::purgeCachedData() {
  // Frames first: they hold textures that become unused with them.
  SpriteFrameCache::shared()->removeUnusedSpriteFrames();
  TextureCache::shared()->removeUnusedTextures();
  // A purger may register another; only those present when the purge began run.
  size_t n = m_cachePurgers.size();
  for (size_t i = 0; i < n; ++i) {
    // Called through a copy: a purger that registers another may make the vector reallocate and
    // destroy the function being run.
    std::function<void()> purger = m_cachePurgers[i];
    purger();
  }
}

}  // namespace eng
