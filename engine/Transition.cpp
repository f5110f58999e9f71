#include "engine/Transition.h"
#include <algorithm>
#include <cmath>
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/TouchDispatcher.h"

namespace eng {

namespace {
float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }
// Each piece vanishes over half the transition; the pieces start one after the other
// along the sweep, so the first is gone half-way and the last one at the end.
float remaining(float t, float key) { return 1 - clamp01(2 * t - key); }
}  // namespace

TransitionScene::~TransitionScene() {
  if (m_inScene) m_inScene->release();
  if (m_outScene) m_outScene->release();
}

bool TransitionScene::initWithDuration(float seconds, Scene* inScene) {
  if (!inScene || !Scene::init()) return false;
  Scene* out = Director::shared()->getRunningScene();
  if (out == inScene) return false;  // a scene cannot hand over to itself
  if (!out) out = Scene::create();
  m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  m_inScene = inScene;
  m_inScene->retain();
  m_outScene = out;
  m_outScene->retain();
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  m_cleanupOutScene = Director::shared()->isSendCleanupToScene();
  Director::shared()->getTouchDispatcher()->setDispatchEvents(false);
  m_outScene->onExitTransitionDidStart();
  m_inScene->onEnter();
  m_progress = 0;
  runAction(Sequence::create({ActionTween::create(m_duration, "progress", 0, 1),
                              CallFunc::create(this, method(&TransitionScene::finish))}));
}

void TransitionScene::updateTweenAction(float value, const std::string& key) {
  if (key == "progress") m_progress = clamp01(value);
}

void TransitionScene::finish() {
  if (m_finished) return;
  m_finished = true;
  m_progress = 1;
  // The stage passes at the next scene switch; the transition's exit ends the old scene.
  Director::shared()->replaceScene(m_inScene);
}

void TransitionScene::onExit() {
  Retained keep(this);
  Scene::onExit();
  Director::shared()->getTouchDispatcher()->setDispatchEvents(true);
  if (m_outScene->isRunning()) m_outScene->onExit();
  // Ended early (the director went away): the new scene leaves the stage too.
  if (!m_finished) {
    if (m_inScene->isRunning()) m_inScene->onExit();
    return;
  }
  m_inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  // A pushed-over scene keeps its actions and schedules for when it comes back.
  if (m_cleanupOutScene) m_outScene->cleanup();
}

void TransitionScene::draw() {
  drawTransition(m_progress);
}

void TransitionScene::visitClipped(Scene* scene, const Rect& clip) {
  GLView* view = Director::shared()->getOpenGLView();
  if (view) view->pushScissorInPoints(clip);
  scene->visit();
  if (view) view->popScissor();
}

// ---- tiles

TransitionFadeTiles* TransitionFadeTiles::create(float seconds, Scene* scene, Sweep sweep) {
  return createWith<TransitionFadeTiles>(seconds, scene, sweep);
}

bool TransitionFadeTiles::init(float seconds, Scene* scene, Sweep sweep) {
  m_sweep = sweep;
  return initWithDuration(seconds, scene);
}

void TransitionFadeTiles::drawTransition(float t) {
  m_inScene->visit();
  if (t >= 1) return;
  Size win = m_contentSize;
  if (!(win.width > 0 && win.height > 0)) return;
  int columns = kColumns;
  int rows = std::max(1, static_cast<int>(std::ceil(kColumns * win.height / win.width)));
  float w = win.width / columns, h = win.height / rows;
  float span = static_cast<float>(columns + rows - 2);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      float key = span > 0 ? (i + j) / span : 0;
      if (m_sweep == Sweep::TowardBottomLeft) key = 1 - key;
      float r = remaining(t, key);
      if (r <= 0) continue;
      // The tile shrinks about its centre.
      float cx = (i + 0.5f) * w, cy = (j + 0.5f) * h;
      visitClipped(m_outScene, Rect(cx - w * r / 2, cy - h * r / 2, w * r, h * r));
    }
  }
}

// ---- rows

TransitionFadeRows* TransitionFadeRows::create(float seconds, Scene* scene, Sweep sweep) {
  return createWith<TransitionFadeRows>(seconds, scene, sweep);
}

bool TransitionFadeRows::init(float seconds, Scene* scene, Sweep sweep) {
  m_sweep = sweep;
  return initWithDuration(seconds, scene);
}

void TransitionFadeRows::drawTransition(float t) {
  m_inScene->visit();
  if (t >= 1) return;
  Size win = m_contentSize;
  float h = win.height / kRows;
  for (int j = 0; j < kRows; ++j) {
    float key = static_cast<float>(j) / (kRows - 1);
    if (m_sweep == Sweep::Down) key = 1 - key;
    float r = remaining(t, key);
    if (r <= 0) continue;
    float cy = (j + 0.5f) * h;
    visitClipped(m_outScene, Rect(0, cy - h * r / 2, win.width, h * r));
  }
}

// ---- page turn

TransitionPageTurn* TransitionPageTurn::create(float seconds, Scene* scene, bool backwards) {
  return createWith<TransitionPageTurn>(seconds, scene, backwards);
}

bool TransitionPageTurn::init(float seconds, Scene* scene, bool backwards) {
  m_backwards = backwards;
  return initWithDuration(seconds, scene);
}

void TransitionPageTurn::drawTransition(float t) {
  Size win = m_contentSize;
  // The page edge runs from the right side to the left one; the page's back shows as a
  // band beside it, widest half-way.
  float edge = m_backwards ? win.width * t : win.width * (1 - t);
  float band = std::min(edge, win.width - edge) / 2;
  Scene* under = m_backwards ? m_outScene : m_inScene;
  Scene* page = m_backwards ? m_inScene : m_outScene;
  under->visit();
  if (t >= 1 && !m_backwards) return;
  visitClipped(page, Rect(0, 0, edge, win.height));
  if (band > 0) Renderer::drawSolidRect(Rect(edge, 0, band, win.height), Color4B(224, 224, 224, 255), false);
}

}  // namespace eng
